// The window's Share through the real dialogs, offscreen, against the real
// reference service: the sign-in dialog, the details dialog, the upload
// video made and sent with the progress box, the upload's id taken into the
// project, a replacement, and the ways a share ends early.

#include "support/MainFixture.h"
#include "support/ServiceProcess.h"
#include "support/TestApp.h"

#include "app/document/Document.h"
#include "online/VnConnectPort.h"
#include "online/upload/TUploadMX.h"
#include "project/Project.h"
#include "project/options/Options.h"
#include "ui/dialogs/TProgress.h"
#include "ui/dialogs/TVideoShared.h"
#include "ui/explorer/TExplorerFrame.h"
#include "ui/online/TLogin.h"
#include "ui/online/TUpload.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUuid>

namespace {

template <class T> T *Shown() {
  for (QWidget *widget : QApplication::topLevelWidgets())
    if (auto *found = qobject_cast<T *>(widget); found && found->isVisible())
      return found;
  return nullptr;
}

class MainShare : public tMainFixtureC {
protected:
  static tServiceProcessC &Service() {
    static tServiceProcessC *service = [] {
      auto *s = new tServiceProcessC(false);
      for (const char *name : {"Travel", "Family"})
        s->Admin({"add-category", "video", name});
      return s;
    }();
    return *service;
  }

  QString Sqlite(const QString &rQuery) const {
    const tRunR run = RunProgram("sqlite3", {Service().DataFolder() + "/vnconnect.sqlite", rQuery});
    return QString::fromUtf8(run.fOut).trimmed();
  }

  // Signs in with the sign-in dialog the share brings up.
  bool SignInDialog() {
    TLogin *login = nullptr;
    if (!testapp::WaitUntil([&] { return (login = Shown<TLogin>()) && !login->IsBusy(); }))
      return false;
    QTest::keyClicks(login->DisplayNameEdit(), fUser);
    QTest::keyClicks(login->PasswordEdit(), "pw-1234");
    QTest::mouseClick(login->LoginButton(), Qt::LeftButton);
    return true;
  }
  TUpload *DetailsDialog() {
    TUpload *dialog = nullptr;
    testapp::WaitUntil([&] { return (dialog = Shown<TUpload>()) != nullptr; });
    return dialog;
  }
  // Runs the event loop until the share ends, noting what the window showed.
  bool WaitShared(TMain &rMain) {
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (rMain.Progress()->isVisible()) {
        fSteps.insert(rMain.Progress()->Step());
        fDisabledWhileShown = fDisabledWhileShown && !rMain.isEnabled();
      }
    });
    watch.start(5);
    return testapp::WaitUntil([&] { return !rMain.UploadManager(); }, 60000);
  }
  QString fUser;
  QSet<QString> fSteps;
  bool fDisabledWhileShown = true;
};

TEST_F(MainShare, ASharedVideoIsRecordedInTheProjectAndReplacedLater) {
  // The window starts on the fixture's silent service; the share's calls
  // read the option at each call. The service (a program of its own) is
  // started once the photo loader's threads run: ThreadSanitizer misreads
  // threads started after a child program.
  TMain &main = Open();
  fUser = "win" + QUuid::createUuid().toString(QUuid::Id128).left(10);
  GetVnConnectPort(false, Service().Endpoint())->Register(fUser + "@example.org", fUser, "pw-1234");
  Service().Admin({"verify", fUser});
  WriteOptionString("ServiceURL", Service().Endpoint());
  const QString project = main.Document().FileName();
  main.Document().SaveTo(project);
  ASSERT_FALSE(main.IsChanged());

  // "Cancel" in the details dialog ends the share: nothing sent or changed.
  main.Share(false);
  ASSERT_TRUE(SignInDialog());
  TUpload *details = DetailsDialog();
  ASSERT_NE(details, nullptr);
  QTest::mouseClick(details->CancelButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitShared(main));
  EXPECT_TRUE(main.isEnabled());
  EXPECT_FALSE(main.IsChanged());
  EXPECT_EQ(Sqlite("SELECT COUNT(*) FROM videos"), "0");

  // A new upload: rendered, sent, its id kept in the project.
  main.Share(false);
  ASSERT_TRUE(SignInDialog());
  details = DetailsDialog();
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(details->CategoryBox()->currentText(), "Travel") << "no Humor: the first one";
  QTest::keyClicks(details->TitleEdit(), "Window share");
  QTest::keyClicks(details->KeywordsEdit(), "sample");
  QTest::keyClick(details->CategoryBox(), Qt::Key_Down);
  ASSERT_TRUE(details->OkButton()->isEnabled());
  QTest::mouseClick(details->OkButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitShared(main));
  EXPECT_TRUE(fSteps.contains("Making movie")) << fSteps.values().join(',').toStdString();
  EXPECT_TRUE(fSteps.contains("Uploading movie")) << fSteps.values().join(',').toStdString();
  EXPECT_TRUE(fDisabledWhileShown);
  EXPECT_TRUE(main.isEnabled());
  EXPECT_FALSE(main.Progress()->isVisible());
  for (const ui::tDialogRequestR &request : fRequests)
    EXPECT_TRUE(request.fCaption != "Error" && request.fCaption != "Vantorel Server Notification")
        << request.fText.toStdString();
  const QString vidid = main.Project().fUploadVidID;
  ASSERT_FALSE(vidid.isEmpty());
  EXPECT_TRUE(main.IsChanged()) << "a new video id is a change";
  // The link to send: the video's page at the service's own address.
  ASSERT_NE(main.VideoShared(), nullptr);
  EXPECT_TRUE(main.VideoShared()->isVisible());
  EXPECT_TRUE(main.VideoShared()->Address().endsWith("/v/" + vidid))
      << main.VideoShared()->Address().toStdString();
  main.VideoShared()->close();
  EXPECT_FALSE(QFile::exists(fDir.filePath("home/upload.wmv"))) << "the sent video is deleted";
  EXPECT_EQ(main.Project().fUploadCategory, "Family");
  EXPECT_EQ(Sqlite("SELECT vidid || '|' || title || '|' || tags || '|' || category_index || '|' "
                   "|| status FROM videos"),
            vidid + "|Window share|sample|1|published");
  main.Document().SaveTo(project);

  // Replacing: "Yes" to the question, no details dialog, the same id, and
  // the project unchanged.
  fAnswers.push_back(ui::tDialogAnswerR{ui::tAnswerE::eYes});
  main.Share(false);
  ASSERT_TRUE(SignInDialog());
  ASSERT_TRUE(WaitShared(main));
  ASSERT_FALSE(fRequests.empty());
  EXPECT_EQ(fRequests.back().fCaption, "Overwrite Upload");
  EXPECT_EQ(main.Project().fUploadVidID, vidid);
  EXPECT_FALSE(main.IsChanged());
  EXPECT_EQ(Sqlite("SELECT COUNT(*) || '|' || category_name FROM videos"), "1|Family");
  EXPECT_TRUE(main.isEnabled());

  // The progress box's Cancel while the movie is made stops the share;
  // the service stopped while it is made ends it with the error, the window
  // enabled; neither changes the project.
  for (const bool stopService : {false, true}) {
    SCOPED_TRACE(stopService ? "service stopped" : "Cancel");
    fRequests.clear();
    main.Share(false);
    ASSERT_TRUE(SignInDialog());
    details = DetailsDialog();
    ASSERT_NE(details, nullptr);
    QTest::keyClicks(details->TitleEdit(), "Never sent");
    QTest::mouseClick(details->OkButton(), Qt::LeftButton);
    ASSERT_TRUE(testapp::WaitUntil([&] { return main.Progress()->isVisible(); }));
    if (stopService)
      Service().Stop();
    else
      QTest::mouseClick(main.Progress()->CancelButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitShared(main));
    EXPECT_TRUE(main.isEnabled());
    EXPECT_FALSE(main.Progress()->isVisible());
    EXPECT_EQ(main.Project().fUploadVidID, vidid);
    EXPECT_FALSE(main.IsChanged());
    EXPECT_EQ(Sqlite("SELECT COUNT(*) FROM videos"), "1");
    EXPECT_EQ(!Messages().filter("Connection refused").isEmpty(), stopService)
        << Messages().join('\n').toStdString();
  }
}

} // namespace
