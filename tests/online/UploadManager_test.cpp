// The upload manager against the real reference service on 127.0.0.1: a
// verified account signs in, the details are answered as the dialog would,
// the "rendering" puts a real upload video where the manager wants it, and
// the service's own records say what arrived.

#include "support/ServiceProcess.h"
#include "support/TestApp.h"
#include "support/UploadProxy.h"

#include "online/SignIn.h"
#include "online/VnConnectPort.h"
#include "online/upload/TUploadMX.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// The macro must expand to a string literal, because it is joined to the rest of the path by
// literal concatenation inside QStringLiteral.
const QString cSample = QStringLiteral(VANTOREL_SOURCE_DIR "/resources/sample/sample.cpf");

// A file that cannot be opened reads as an empty array, the same as a file without content.
QByteArray ReadAll(const QString &rFile) {
  QFile file(rFile);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the person (or a test's script) answers.
class tScriptC final : public IUploadHostC, public IMessageBox {
public:
  // The credentials for the sign-in. The user must already be registered and verified at the
  // service that the share runs on, or the sign-in fails.
  QString fUser, fPassword;
  bool fOverwrite = false;
  std::optional<tUploadDetailsR> fDetails; // nothing: "Cancel"
  // What the manager asked.
  QStringList fOffered;
  // Counts the details dialogs, so that a test can tell a replacement (0) from a new upload (1).
  int fDialogs = 0;
  QStringList fMessages; // "caption|text"

  // Signs in with the scripted credentials and narrows the answer to yes or no: only
  // eVerifiedAccount counts as yes, so an account that exists but is not verified is refused like
  // a wrong password. rDone is captured by value because the check may report after this function
  // has returned.
  void EnsureUploadSignIn(tSignInC &rSignIn, std::function<void(bool)> rDone) override {
    rSignIn.CheckAccount(false, fUser, fPassword, &rSignIn,
                         [rDone](tAccountCheckE rCheck) { rDone(rCheck == eVerifiedAccount); });
  }
  void AskDetails(const QStringList &rCategories,
                  std::function<void(std::optional<tUploadDetailsR>)> rDone) override {
    ++fDialogs;
    fOffered = rCategories;
    // The category name goes into a copy, so fDetails stays as the test set it and can serve
    // several shares. With index 3 and the offered list Travel, Family, Humor, Music the name
    // becomes "Music"; an index past the end gives an empty name, and a negative one leaves the
    // name alone.
    std::optional<tUploadDetailsR> details = fDetails;
    if (details && details->fCategoryIndex >= 0)
      details->fCategoryName = rCategories.value(details->fCategoryIndex);
    // The answer comes before AskDetails returns, so the manager's continuation runs inside its
    // own call.
    rDone(details);
  }
  // A text without a caption is stored with a leading "|", which keeps the form of the entries
  // that Ask makes.
  void ShowMessage(const QString &rText) override { fMessages << "|" + rText; }
  tMessageAnswerE Ask(const QString &rCaption, const QString &rText, tMessageIconE,
                      tMessageButtonsE rButtons) override {
    fMessages << rCaption + "|" + rText;
    // Only a yes/no question depends on fOverwrite; a message with other buttons is simply
    // acknowledged with OK.
    if (rButtons == tMessageButtonsE::eYesNo)
      return fOverwrite ? tMessageAnswerE::eYes : tMessageAnswerE::eNo;
    return tMessageAnswerE::eOk;
  }
};

// One share to its end.
struct tOutcomeR {
  // Set by the Finished handler; Share waits for it, and fResult keeps its -1 until then.
  bool fEnded = false;
  int fResult = -1;
  QString fError;
  // Counted rather than flagged, so a signal that arrives twice shows up as 2.
  int fReady = 0, fServerErrors = 0;
  QList<int> fKinds;  // of the progress reports
  QStringList fTexts; // of the upload reports
  qint64 fLastTotal = 0, fLastPosition = 0;
};

// Holds what the shares have in common: one running service, one rendered video, and Share, which
// plays the renderer's part and gathers the manager's signals into a tOutcomeR. The tests then
// compare that outcome with the service's database, read directly and not through the manager.
class UploadManagerTest : public ::testing::Test {
protected:
  static tServiceProcessC &Service() {
    // Started on first use and shared by the tests, so its database keeps the records of earlier
    // shares. Tests therefore make their own users and never stop this process.
    static tServiceProcessC *service = [] {
      auto *s = new tServiceProcessC(false);
      // The order matters: the tests expect Travel at position 0, Humor at 2 and Music at 3.
      for (const char *name : {"Travel", "Family", "Humor", "Music"})
        s->Admin({"add-category", "video", name});
      return s;
    }();
    return *service;
  }

  static QString Video() {
    static QTemporaryDir home;
    static QString video;
    // A null path means that no rendering was tried yet. The program runs once and later tests
    // reuse its file, which lives as long as the static temporary directory.
    if (video.isNull()) {
      video = home.filePath("rendered.wmv");
      // The child process gets the system's environment with these two variables pointed into the
      // temporary directory; the test's own environment is not changed.
      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
      environment.insert("VANTOREL_HOME", home.filePath("home"));
      environment.insert("VANTOREL_SETTINGS", home.filePath("settings.ini"));
      const tRunR render = RunProgram(
          CliProgram(),
          {"render", cSample, "-o", video, "--profile", "upload", "--range", "0", "2000"}, {},
          environment);
      if (render.fStatus != 0)
        video = "";
    }
    return video;
  }

  // Ten hexadecimal digits of a random UUID keep names apart in the shared database, which
  // VideoCount relies on since it selects by display name. The account must be registered before
  // it can be verified, and without the verification the script's sign-in would answer no.
  static QString NewUser(tServiceProcessC &rService) {
    const QString name = "up" + QUuid::createUuid().toString(QUuid::Id128).left(10);
    GetVnConnectPort(false, rService.Endpoint())->Register(name + "@example.org", name, "pw-1234");
    rService.Admin({"verify", name});
    return name;
  }

  // A column of the service's record of rVidId.
  static QString Record(tServiceProcessC &rService, const QString &rVidId, const QString &rColumn) {
    // rColumn is inserted as an SQL expression, not just a name, so a caller can join several
    // columns with || and compare them in one go. The query needs the sqlite3 program; an id
    // without a record gives an empty string, and trimming removes the line end that the program
    // prints.
    const tRunR query = RunProgram(
        "sqlite3", {rService.DataFolder() + "/vnconnect.sqlite",
                    QString("SELECT %1 FROM videos WHERE vidid = '%2'").arg(rColumn, rVidId)});
    return QString::fromUtf8(query.fOut).trimmed();
  }
  static int VideoCount(tServiceProcessC &rService, const QString &rUser) {
    // Counts across all of the user's videos, so a replacement that wrongly made a new record
    // would show as one more.
    const tRunR query = RunProgram(
        "sqlite3", {rService.DataFolder() + "/vnconnect.sqlite",
                    QString("SELECT COUNT(*) FROM videos v JOIN users u ON u.id = v.user_id "
                            "WHERE u.display_name = '%1'")
                        .arg(rUser)});
    return QString::fromUtf8(query.fOut).trimmed().toInt();
  }

  void SetUp() override { ASSERT_FALSE(Video().isEmpty()) << "the sample video was not rendered"; }

  // Runs a share on rEndpoint; rBeforePost runs once the "rendering" has
  // written the file, before the manager posts it; rOnUpload on every
  // upload report.
  tOutcomeR Share(TUploadMX &rManager, const QString &rEndpoint,
                  const std::function<void()> &rBeforePost = {},
                  const std::function<void()> &rOnUpload = {}) {
    // The handlers below refer to this local and stay connected to the manager after the return,
    // so each share needs a manager of its own. They are connected before Execute because the
    // script answers some questions at once.
    tOutcomeR outcome;
    tSignInC signIn(nullptr, QUrl(rEndpoint));
    rManager.LocalFile = fDir.filePath("upload.wmv");
    QObject::connect(&rManager, &TUploadMX::Ready, &rManager, [&] {
      ++outcome.fReady;
      // QFile::copy does not overwrite. A file that an earlier share of the same test left under
      // this name has to go first, or the copy would fail.
      QFile::remove(rManager.LocalFile);
      QFile::copy(Video(), rManager.LocalFile);
      // Reports the rendering as complete, as the last step before the post.
      rManager.OnRenderProgress(10, 10);
      if (rBeforePost)
        rBeforePost();
      rManager.PostAndUpload();
    });
    QObject::connect(&rManager, &TUploadMX::Progress, &rManager,
                     [&](int rKind, qint64 rTotal, qint64 rPosition, const QString &rText) {
                       outcome.fKinds << rKind;
                       outcome.fLastTotal = rTotal;
                       outcome.fLastPosition = rPosition;
                       // Only the upload's reports carry a text to collect, and only they trigger
                       // rOnUpload, so a Stop from there falls into the upload and not into the
                       // rendering.
                       if (rKind == 1) {
                         outcome.fTexts << rText;
                         if (rOnUpload)
                           rOnUpload();
                       }
                     });
    QObject::connect(&rManager, &TUploadMX::ServerError, &rManager,
                     [&] { ++outcome.fServerErrors; });
    QObject::connect(&rManager, &TUploadMX::Finished, &rManager,
                     [&](int rResult, const QString &rError) {
                       outcome.fEnded = true;
                       outcome.fResult = rResult;
                       outcome.fError = rError;
                     });
    rManager.Execute(signIn);
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value. After a minute without Finished the outcome is returned with fEnded still false.
    EXPECT_TRUE(testapp::WaitUntil([&] { return outcome.fEnded; }, 60000));
    // Lets events run on for a moment, so that signals arriving after Finished are still counted.
    testapp::ProcessFor(20);
    return outcome;
  }

  // New for each test but shared by the shares within one, which is why a kept file can meet the
  // next share.
  QTemporaryDir fDir;
};

// Goes through three stages on one user's account: a first upload, replacements of it, and a
// refused replacement that becomes a second video. Each later stage starts from the history that
// the first one left.
TEST_F(UploadManagerTest, ANewUploadAndItsReplacements) {
  tScriptC script;
  script.fUser = NewUser(Service());
  script.fPassword = "pw-1234";
  script.fDetails = tUploadDetailsR{"At the beach", "Two seconds", "sand sea", true, 0, {}};

  // A new upload: the list position of the first category is 0.
  THistoryC history;
  {
    // The one script is both the upload host and the message box, so its fields record everything
    // the manager asks or tells.
    TUploadMX manager(script, &script);
    manager.MusicId = 1;
    const tOutcomeR outcome = Share(manager, Service().Endpoint());
    ASSERT_EQ(outcome.fResult, TUploadMX::kOk);
    ASSERT_EQ(outcome.fError, "");
    EXPECT_EQ(script.fOffered, QStringList({"Travel", "Family", "Humor", "Music"}));
    EXPECT_EQ(script.fDialogs, 1);
    // The rendering's report (kind 0) has to come first and the upload's (kind 1) last.
    EXPECT_EQ(outcome.fKinds.value(0), 0);
    EXPECT_EQ(outcome.fKinds.last(), 1);
    EXPECT_EQ(outcome.fLastPosition, outcome.fLastTotal);
    // The total is the size of the video file itself, and the last report must have reached it.
    EXPECT_EQ(outcome.fLastTotal, QFileInfo(Video()).size());
    EXPECT_TRUE(outcome.fTexts.last().startsWith("Uploading: "))
        << outcome.fTexts.last().toStdString();
    EXPECT_FALSE(QFile::exists(manager.LocalFile)) << "the sent file is deleted";
    // Copied out because the manager ends with this block, while the replacements below need the
    // stored id and details.
    history = manager.History;
    ASSERT_FALSE(history.VidId.isEmpty());
    EXPECT_EQ(manager.VidId, history.VidId);
    EXPECT_TRUE(history.Succeeded);
    EXPECT_EQ(history.Category, "Travel");
    EXPECT_EQ(history.Video.title, "At the beach");
    EXPECT_EQ(history.Video.musicId, 1);
    EXPECT_TRUE(history.Video.privateFlag);
  }
  const QString vidid = history.VidId;
  // A private video reads as 1, and "published" shows that the upload was also finished at the
  // service, not merely posted.
  EXPECT_EQ(Record(Service(), vidid,
                   "title || '|' || tags || '|' || category_index || '|' || "
                   "category_name || '|' || private_flag || '|' || status"),
            "At the beach|sand sea|0|Travel|1|published");
  const QString stored = Record(Service(), vidid, "file_name");
  EXPECT_EQ(ReadAll(Service().DataFolder() + "/videos/" + stored), ReadAll(Video()));

  // Replacements re-post the stored details under the same id, without the
  // dialog, with the stored category's position (0 when it is gone).
  struct tCaseR {
    const char *fName;
    QString fCategory;
    int fIndex;
    QString fName2;
  } cases[] = {
      {"a category still offered", "Humor", 2, "Humor"},
      {"a category no longer offered", "Cooking", 0, "Travel"},
  };
  // "Humor" is found at position 2 of the offered list. "Cooking" is not in it, so position 0 is
  // posted and the service records "Travel", while the manager's own history keeps "Cooking".
  for (const tCaseR &c : cases) {
    SCOPED_TRACE(c.fName);
    script.fOverwrite = true;
    // The script outlives each case, so its counters are cleared to show this case's questions
    // alone.
    script.fDialogs = 0;
    script.fMessages.clear();
    TUploadMX manager(script, &script);
    manager.History = history;
    manager.History.Category = c.fCategory;
    // A changed title proves that the service's record was really rewritten.
    manager.History.Video.title = "Beach again";
    const tOutcomeR outcome = Share(manager, Service().Endpoint());
    ASSERT_EQ(outcome.fError, "");
    EXPECT_EQ(script.fDialogs, 0);
    EXPECT_EQ(script.fMessages.value(0),
              "Overwrite Upload|Do you want to overwrite your previous upload?");
    EXPECT_TRUE(manager.Replace);
    EXPECT_EQ(manager.CategoryIndex, c.fIndex);
    EXPECT_EQ(manager.History.VidId, vidid);
    EXPECT_EQ(manager.History.Category, c.fCategory) << "a replacement keeps the stored name";
    EXPECT_EQ(Record(Service(), vidid, "title || '|' || category_index || '|' || category_name"),
              QString("Beach again|%1|%2").arg(c.fIndex).arg(c.fName2));
    EXPECT_EQ(VideoCount(Service(), script.fUser), 1) << "a replacement keeps one video";
  }

  // "No" to the question shows the dialog and makes a second video.
  script.fOverwrite = false;
  script.fDialogs = 0;
  // The dialog will be asked this time, and position 3 makes AskDetails answer "Music".
  script.fDetails->fCategoryIndex = 3;
  TUploadMX manager(script, &script);
  manager.History = history;
  const tOutcomeR outcome = Share(manager, Service().Endpoint());
  ASSERT_EQ(outcome.fError, "");
  EXPECT_EQ(script.fDialogs, 1);
  EXPECT_FALSE(manager.Replace);
  EXPECT_NE(manager.History.VidId, vidid);
  EXPECT_EQ(manager.History.Category, "Music");
  EXPECT_EQ(Record(Service(), manager.History.VidId, "category_index"), "3");
  // The first video, replaced twice in place, and the new one.
  EXPECT_EQ(VideoCount(Service(), script.fUser), 2);
}

// Runs each way a share can fail and checks four things: how it is reported, whether rendering was
// asked for, what becomes of the local file, and that the history does not take the failed video's
// id.
TEST_F(UploadManagerTest, SharesThatEndBeforeOrDuringTheUpload) {
  struct tCaseR {
    const char *fName;
    bool fCancel = false;                       // the details dialog's "Cancel"
    QString fPassword = "pw-1234";              // wrong: the sign-in fails
    std::optional<tUploadProxyC::tPutE> fProxy; // the PUT goes through a proxy
    bool fStopService = false;                  // before the post
    bool fStopUpload = false;                   // the person's Stop
    // kFail belongs to the cases that end before the rendering. Once Ready was sent the cases end
    // with kOk even when the upload fails, and the failure is told by a message or by the error
    // text.
    int fResult = TUploadMX::kOk;
    QString fMessage;    // the last message, "caption|text start"; empty: none
    bool fError = false; // left to the caller's error handler
    // Kept only where the post itself did not get through; after a broken or stopped PUT the file
    // is gone.
    bool fFileKept = false;
  } cases[] = {
      {"the details dialog cancelled",
       true,
       "pw-1234",
       {},
       false,
       false,
       TUploadMX::kFail,
       "",
       false,
       false},
      {"the sign-in refused", false, "wrong", {}, false, false, TUploadMX::kFail, "", false, false},
      {"the service stopped between render and post",
       false,
       "pw-1234",
       {},
       true,
       false,
       TUploadMX::kOk,
       "",
       true,
       true},
      {"a PUT to a used address", false, "pw-1234", tUploadProxyC::tPutE::eUsedFirst, false, false,
       TUploadMX::kOk, "Error|the upload to", false, false},
      {"an upload cut half-way", false, "pw-1234", tUploadProxyC::tPutE::eCutHalfway, false, false,
       TUploadMX::kOk, "Error|the upload to", false, false},
      {"Stop during the upload", false, "pw-1234", tUploadProxyC::tPutE::eHold, false, true,
       TUploadMX::kOk, "Message|Process stopped", false, false},
  };
  for (const tCaseR &c : cases) {
    SCOPED_TRACE(c.fName);
    // A service of its own for the case that stops it.
    std::unique_ptr<tServiceProcessC> own;
    tServiceProcessC *service = &Service();
    if (c.fStopService) {
      own = std::make_unique<tServiceProcessC>(false);
      own->Admin({"add-category", "video", "Travel"});
      service = own.get();
    }
    // Declared before the manager, as are the service and the script, so all of them are destroyed
    // after it.
    std::unique_ptr<tUploadProxyC> proxy;
    QString endpoint = service->Endpoint();
    if (c.fProxy) {
      proxy = std::make_unique<tUploadProxyC>(service->Base(), Video());
      proxy->fPut = *c.fProxy;
      endpoint = proxy->Endpoint();
    }
    tScriptC script;
    script.fUser = NewUser(*service);
    script.fPassword = c.fPassword;
    if (!c.fCancel)
      script.fDetails = tUploadDetailsR{"Cut short", "", "", false, 0, {}};
    TUploadMX manager(script, &script);
    manager.History.VidId = ""; // a project never uploaded
    bool stopped = false;
    const tOutcomeR outcome = Share(
        manager, endpoint,
        [&] {
          // Runs when the file is in place but PostAndUpload has not been called, so sign-in and
          // dialog succeed and the post is the first call to fail.
          if (c.fStopService)
            service->Stop();
        },
        [&] {
          if (c.fStopUpload && !stopped) {
            // Set before Stop is called, so a progress report raised during Stop or after it does
            // not stop the manager again.
            stopped = true;
            manager.Stop();
          }
        });
    EXPECT_EQ(outcome.fResult, c.fResult);
    EXPECT_EQ(!outcome.fError.isEmpty(), c.fError) << outcome.fError.toStdString();
    if (c.fMessage.isEmpty())
      EXPECT_EQ(script.fMessages, QStringList());
    else
      EXPECT_TRUE(script.fMessages.value(script.fMessages.size() - 1).startsWith(c.fMessage))
          << script.fMessages.join('\n').toStdString();
    // A cancelled dialog or a refused sign-in must not cost the person a rendering.
    EXPECT_EQ(outcome.fReady, c.fResult == TUploadMX::kOk ? 1 : 0);
    // The id of the failed attempt remains in PostResult, which is where the record check below
    // takes it from.
    EXPECT_TRUE(manager.History.VidId.isEmpty()) << "a failed upload leaves the id";
    EXPECT_FALSE(manager.History.Succeeded);
    EXPECT_EQ(QFile::exists(manager.LocalFile), c.fFileKept);
    // The service's record waits for its file still (or has the other one).
    if (c.fProxy)
      EXPECT_EQ(Record(*service, manager.PostResult.vidid, "status"),
                c.fProxy == tUploadProxyC::tPutE::eUsedFirst ? "uploaded" : "posted");
  }
}

TEST_F(UploadManagerTest, AFaultToThePostIsTheServersNotification) {
  // The service refuses a title longer than its limit; the file stays for
  // the next try.
  tScriptC script;
  script.fUser = NewUser(Service());
  script.fPassword = "pw-1234";
  // The 300 characters are meant to exceed the service's limit, so sign-in and dialog pass and the
  // post is what gets refused.
  script.fDetails = tUploadDetailsR{QString(300, 'x'), "", "", false, 0, {}};
  TUploadMX manager(script, &script);
  const tOutcomeR outcome = Share(manager, Service().Endpoint());
  EXPECT_EQ(outcome.fResult, TUploadMX::kOk);
  EXPECT_EQ(outcome.fError, "");
  // The fault is announced by its own signal and one message; the result stays kOk and the error
  // text empty.
  EXPECT_EQ(outcome.fServerErrors, 1);
  // Fatal, because the next line reads the first entry.
  ASSERT_EQ(script.fMessages.size(), 1);
  EXPECT_TRUE(script.fMessages[0].startsWith("Vantorel Server Notification|The video's title"))
      << script.fMessages[0].toStdString();
  EXPECT_TRUE(QFile::exists(manager.LocalFile));
  EXPECT_TRUE(manager.History.VidId.isEmpty());
}

// The function is static and works on numbers alone, so this test needs neither the service nor
// the fixture.
TEST(UploadProgressText, FormatsSizesSpeedAndTimes) {
  struct tCaseR {
    // Sizes are in bytes, speed in bytes per second and time in seconds, while the text shows
    // units of 1024 bytes and minutes. In the first case 1,536 Kb are left at 256 Kb/sec, which is
    // 6 seconds or 0.10 min, and 2 seconds elapsed round to 0.03 min.
    qint64 fSent, fSize;
    double fSpeed, fElapsed;
    const char *fText;
  } cases[] = {
      {512 * 1024, 2048 * 1024, 256 * 1024, 2,
       "Uploading: 512.00 of 2,048.00 Kb proceed, speed 256.00 Kb/sec, elapsed 0.03 min, "
       "remains 0.10 min"},
      // A stalled upload has no speed: nothing remains to be said.
      {1024, 4096, 0, 90,
       "Uploading: 1.00 of 4.00 Kb proceed, speed 0.00 Kb/sec, elapsed 1.50 min, remains 0.00 min"},
      {0, 0, 0, 0,
       "Uploading: 0.00 of 0.00 Kb proceed, speed 0.00 Kb/sec, elapsed 0.00 min, remains 0.00 min"},
  };
  for (const tCaseR &c : cases)
    EXPECT_EQ(TUploadMX::UploadProgressText(c.fSent, c.fSize, c.fSpeed, c.fElapsed), c.fText);
}

} // namespace
