// The client against the real reference service, started by the test on a
// free 127.0.0.1 port with a fresh database: every operation's answer and
// faults, an upload checked byte for byte on the service's side, and the
// vantorel-cli online commands as a script runs them.

#include "support/Files.h"
#include "support/ServiceProcess.h"

#include "online/HttpUpload.h"
#include "online/VnConnectErrors.h"
#include "online/VnConnectPort.h"
#include "project/options/ExRegistry.h"
#include "project/options/Options.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUuid>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString cSample = VANTOREL_SOURCE_DIR "/resources/sample/sample.cpf";

// A name no earlier test used, so the tests share one service.
QString Unique(const char *rStem) {
  // Ten hex digits of a random UUID follow the stem, which gives names such as "user3f9a01bc7d".
  return rStem + QUuid::createUuid().toString(QUuid::Id128).left(10);
}

// Searches depth first, checking a category before its own sub-categories, and returns the first
// match or nullptr. The pointer leads into rTree, so the caller must keep the tree alive while
// using it.
const CategoryMapType *FindCategory(const CategoryMapArrayType &rTree, const QString &rName) {
  for (const CategoryMapType &category : rTree) {
    if (category.name == rName)
      return &category;
    if (const CategoryMapType *found = FindCategory(category.subCategories, rName))
      return found;
  }
  return nullptr;
}

} // namespace

// The members are static, so the cases of one process share one service, one folder and one
// rendered video. Accounts and their videos therefore pile up in one database, which is why names
// come from Unique().
class LiveService : public ::testing::Test {
protected:
  // The service and the video are made on first use: ctest runs every
  // case in a process of its own, and not every case needs them.
  static tServiceProcessC &Service() {
    if (!gService)
      gService = new tServiceProcessC(true);
    return *gService;
  }

  // A short video of the sample project in the upload profile, rendered by
  // vantorel-cli as the editor renders before it shares; empty when that
  // failed.
  static QString Video() {
    // Null means not tried yet, while a failed render stores an empty string that is not null. A
    // failure is thus remembered, and the slow render is not repeated for each case that asks.
    if (gVideo.isNull()) {
      gVideo = Home().filePath("upload.wmv");
      const tRunR render = RunProgram(
          CliProgram(),
          {"render", cSample, "-o", gVideo, "--profile", "upload", "--range", "0", "2000"}, {},
          CliEnvironment());
      if (render.fStatus != 0)
        gVideo = "";
    }
    return gVideo;
  }

  static QTemporaryDir &Home() {
    if (!gHome)
      gHome = new QTemporaryDir;
    return *gHome;
  }

  static void TearDownTestSuite() {
    // The objects are owned by raw static pointers, so they are deleted here by hand once the last
    // case has run.
    delete gService;
    gService = nullptr;
    delete gHome;
    gHome = nullptr;
  }

  static std::shared_ptr<VnConnectPort> Port() {
    return GetVnConnectPort(false, Service().Endpoint());
  }

  // A new account, verified when rVerified; returns its token.
  static QString NewAccount(QString &rName, bool rVerified, const QString &rPassword = "pw-1234") {
    // The name goes back through rName, because tests need it for the command line or for another
    // sign-in.
    rName = Unique("user");
    Port()->Register(rName + "@example.org", rName, rPassword);
    // Done through the service's admin command, as the client has no call for it here.
    if (rVerified)
      Service().Admin({"verify", rName});
    return Port()->Login(rName, rPassword);
  }

  static QProcessEnvironment CliEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VANTOREL_HOME", Home().filePath("home"));
    environment.insert("VANTOREL_SETTINGS", Home().filePath("settings.ini"));
    // The offscreen platform lets the program render without a display.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // A password in the caller's shell would otherwise reach the command and spoil the cases that
    // pass it on stdin or not at all.
    environment.remove("VANTOREL_PASSWORD");
    return environment;
  }

  // vantorel-cli online rArgs, on the service unless rArgs name another
  // endpoint; rInput on stdin.
  static tRunR Cli(const QStringList &rArgs, const QByteArray &rInput = {},
                   const QString &rPassword = {}) {
    QProcessEnvironment environment = CliEnvironment();
    // A null password leaves the variable out, so the command has to find the password on stdin or
    // fail.
    if (!rPassword.isNull())
      environment.insert("VANTOREL_PASSWORD", rPassword);
    QStringList args = QStringList{"online"} + rArgs;
    // A test for a dead or refused address passes its own endpoint, which must not be followed by
    // a second one.
    if (!args.contains("--endpoint"))
      args << "--endpoint" << Service().Endpoint();
    return RunProgram(CliProgram(), args, rInput, environment);
  }

  static inline tServiceProcessC *gService = nullptr;
  static inline QTemporaryDir *gHome = nullptr;
  static inline QString gVideo;
};

TEST_F(LiveService, TheGuestBrowsesTheSeedLibrary) {
  const QString token = Port()->Login("guest", "qelmo");
  EXPECT_FALSE(token.isEmpty());

  const CategoryMapArrayType music = Port()->CategoryList(token, "music");
  // Points into music, which must stay in scope as long as dance is used.
  const CategoryMapType *dance = FindCategory(music, "Dance");
  ASSERT_NE(dance, nullptr);
  EXPECT_TRUE(dance->subCategories.isEmpty());
  // "video" gives the top-level names only, among them the one the upload
  // dialog selects first.
  const CategoryMapArrayType video = Port()->CategoryList(token, "video");
  EXPECT_NE(FindCategory(video, "Humor"), nullptr);
  for (const CategoryMapType &category : video)
    EXPECT_TRUE(category.subCategories.isEmpty()) << category.name.toStdString();

  const ListMusicResultType tracks = Port()->MusicList(token, dance->catid, 0, 1000);
  ASSERT_FALSE(tracks.results.isEmpty());
  // Fewer matches than the limit of 1000, so one page holds them all and the two counts agree.
  EXPECT_EQ(tracks.totalResults, tracks.results.size());
  const MusicType &track = tracks.results[0];
  EXPECT_GT(track.id, 0);
  EXPECT_FALSE(track.songname.isEmpty());
  // The address has to lead back to this service on its own port, or downloads would go somewhere
  // else.
  EXPECT_TRUE(track.url.startsWith(Service().Base())) << track.url.toStdString();
  EXPECT_TRUE(track.categories.contains(dance->catid));

  // A page past the end is empty and still counts every match.
  const ListMusicResultType beyond = Port()->MusicList(token, dance->catid, 500, 10);
  // Starts at offset 500, so this relies on the category having no more than 500 tracks.
  EXPECT_TRUE(beyond.results.isEmpty());
  EXPECT_EQ(beyond.totalResults, tracks.totalResults);
  // Paging by one.
  const ListMusicResultType first = Port()->MusicList(token, dance->catid, 0, 1);
  EXPECT_EQ(first.results.size(), 1);
  // The total counts the matches and not the page, which lets a caller work out how many pages
  // there are.
  EXPECT_EQ(first.totalResults, tracks.totalResults);

  const ListTemplatesResultType templates = Port()->TemplatesList(token, 0, 1000);
  ASSERT_FALSE(templates.results.isEmpty());
  EXPECT_EQ(templates.totalResults, templates.results.size());
  EXPECT_GT(templates.results[0].musicid, 0);
  EXPECT_TRUE(templates.results[0].url.startsWith(Service().Base()));

  EXPECT_TRUE(Port()->RecordMusicStat(token, track.id, "dl"));
  const VersionType update = Port()->CheckUpdate("vantorel", "0.9.2.0");
  // Only the range 0 to 3 is checked, as which of the values comes is up to the service.
  EXPECT_GE(update.updateAvailable, 0);
  EXPECT_LE(update.updateAvailable, 3);
}

TEST_F(LiveService, AccountsRegisterSignInAndGetVerified) {
  const QString name = Unique("ann");
  const QString email = name + "@example.org";
  EXPECT_NO_THROW(Port()->Register(email, name, "s3cret!"));
  const QString token = Port()->Login(name, "s3cret!");
  EXPECT_FALSE(token.isEmpty());
  // The second sign-in must not end the first: the calls below go on using the earlier token.
  EXPECT_NE(Port()->Login(name, "s3cret!"), token); // a fresh token each time
  EXPECT_FALSE(Port()->IsVerified(token));
  Service().Admin({"verify", name});
  // The same token as before, so the service looks the state up at each call and does not fix it
  // at sign-in.
  EXPECT_TRUE(Port()->IsVerified(token));

  // Refusals come as faults with the service's words.
  struct tCaseR {
    const char *fName;
    std::function<void()> fCall;
  } refusals[] = {
      {"wrong password", [&] { Port()->Login(name, "wrong"); }},
      {"unknown user", [&] { Port()->Login(Unique("nobody"), "s3cret!"); }},
      {"duplicate e-mail", [&] { Port()->Register(email, Unique("other"), "pw"); }},
      {"malformed e-mail", [&] { Port()->Register("not-an-address", Unique("x"), "pw"); }},
  };
  // A try block is used instead of EXPECT_THROW because the fault's text is checked too. An
  // accepted call is noted without ending the loop, so the other refusals still run. In the
  // duplicate case the user name is new, which leaves the repeated e-mail as the reason.
  for (const tCaseR &c : refusals) {
    SCOPED_TRACE(c.fName);
    try {
      c.fCall();
      ADD_FAILURE() << "accepted";
    } catch (const EVnConnectFault &e) {
      EXPECT_FALSE(e.fFaultString.isEmpty());
    }
  }
}

TEST_F(LiveService, EveryOperationWithATokenRefusesABadOne) {
  const std::function<void(VnConnectPort &)> calls[] = {
      [](VnConnectPort &p) { p.IsVerified("bad-token"); },
      [](VnConnectPort &p) { p.MusicList("bad-token", 1, 0, 10); },
      [](VnConnectPort &p) { p.TemplatesList("bad-token", 0, 10); },
      [](VnConnectPort &p) { p.CategoryList("bad-token", "music"); },
      [](VnConnectPort &p) { p.PostVideo("bad-token", PostVideoType{}, ""); },
      [](VnConnectPort &p) { p.FinishPostVideo("bad-token", "v"); },
      [](VnConnectPort &p) { p.RecordMusicStat("bad-token", 1, "dl"); },
  };
  // The exception must be a fault, which means that the service answered and refused; a transport
  // error would fail the check.
  for (const auto &call : calls)
    EXPECT_THROW(call(*Port()), EVnConnectFault);
}

TEST_F(LiveService, AVideoIsPostedUploadedAndReplaced) {
  const QString file = Video();
  ASSERT_FALSE(file.isEmpty()) << "the sample video was not rendered";
  QString owner, other;
  // Both accounts are verified. An unverified one is refused anyway, and the refusal of the other
  // user below would then say nothing about who owns the video.
  const QString token = NewAccount(owner, true);
  const QString otherToken = NewAccount(other, true);

  const CategoryMapArrayType categories = Port()->CategoryList(token, "video");
  // The post uses position 1, so the list needs at least two entries.
  ASSERT_GT(categories.size(), 1);
  PostVideoType video;
  video.title = "Sample at the beach";
  video.description = "Two seconds of the sample";
  video.tags = "sample test";
  video.categories = {1}; // the position in the list, as the editor sends it
  video.privateFlag = true;
  video.musicId = 1;
  // Sharing takes three steps in this order: PostVideo gives the details and gets an id and an
  // upload address, UploadFile sends the bytes there, and FinishPostVideo closes the upload under
  // that id.
  const PostVideoResultType posted = Port()->PostVideo(token, video, "");
  ASSERT_FALSE(posted.vidid.isEmpty());
  ASSERT_TRUE(posted.url.startsWith(Service().Base())) << posted.url.toStdString();

  qint64 lastSent = 0, lastTotal = 0;
  UploadFile(QUrl(posted.url), file, [&](qint64 rSent, qint64 rTotal) {
    lastSent = rSent;
    lastTotal = rTotal;
  });
  // The total equals the file's size, so progress counts the file's own bytes and not those of the
  // request around them.
  EXPECT_EQ(lastTotal, QFileInfo(file).size());
  EXPECT_EQ(lastSent, lastTotal);
  EXPECT_TRUE(Port()->FinishPostVideo(token, posted.vidid));

  // The service keeps exactly the bytes sent, under a name of its own.
  const QDir videos(Service().DataFolder() + "/videos");
  // Only the start of the stored name is known, so the id with a wildcard finds it. Exactly one
  // match also rules out a second copy.
  const QStringList stored = videos.entryList({posted.vidid + "*"}, QDir::Files);
  ASSERT_EQ(stored.size(), 1) << videos.entryList().join(' ').toStdString();
  EXPECT_EQ(testfiles::ReadBytes(videos.filePath(stored[0])), testfiles::ReadBytes(file));
  EXPECT_NE(Service().Admin({"list-videos"}).indexOf("Sample at the beach"), -1);

  // The address was for one upload only.
  EXPECT_THROW(UploadFile(QUrl(posted.url), file), EVnConnectTransport);

  // Another user cannot replace the video; its owner can.
  EXPECT_THROW(Port()->PostVideo(otherToken, video, posted.vidid), EVnConnectFault);
  // The same arguments as in the refused call except for the token, so ownership alone makes the
  // difference. The id stays and the upload address is new, since the old one has been used.
  const PostVideoResultType replaced = Port()->PostVideo(token, video, posted.vidid);
  EXPECT_EQ(replaced.vidid, posted.vidid);
  EXPECT_NE(replaced.url, posted.url);
}

TEST_F(LiveService, AnUnverifiedAccountCannotPost) {
  QString name;
  // Registration and sign-in work without verification; posting is the step that is refused.
  const QString token = NewAccount(name, false);
  PostVideoType video;
  video.title = "Not yet";
  // Title and category are filled in, so the refusal does not come from missing details.
  video.categories = {0};
  EXPECT_THROW(Port()->PostVideo(token, video, ""), EVnConnectFault);
}

TEST_F(LiveService, TheEndpointComesFromTheOptionOrTheWsdl) {
  QTemporaryDir settings;
  SetSettingsFile(settings.filePath("settings.ini"));
  // Written before GetVnConnectPort() is called without an endpoint, because that call has to find
  // the address in the option.
  WriteOptionString("ServiceURL", Service().Endpoint());
  const VersionType fromOption = GetVnConnectPort()->CheckUpdate("vantorel", "0.9.2.0");
  // Through the service's WSDL document: its port address is the endpoint.
  const VersionType fromWsdl = GetVnConnectPort(true)->CheckUpdate("vantorel", "0.9.2.0");
  // Reset while the temporary folder still exists, so later cases do not read settings from a
  // deleted one.
  SetSettingsFile({});
  // Equal answers show that both ways of finding the address lead to a service that replies alike.
  EXPECT_EQ(fromOption.updateAvailable, fromWsdl.updateAvailable);
  EXPECT_EQ(fromOption.updateVersion, fromWsdl.updateVersion);
  // A document that is not the service's WSDL binds nothing.
  EXPECT_THROW(GetVnConnectPort(true, Service().Base() + "/"), EVnConnectTransport);
}

TEST_F(LiveService, AFaultIsNotAStoppedService) {
  // A service of its own, as it gets stopped below and the shared one must keep running for the
  // other cases.
  tServiceProcessC service(false);
  // Makes a new port for each call, so nothing kept from the first call can affect the second.
  const auto port = [&] { return GetVnConnectPort(false, service.Endpoint()); };
  EXPECT_THROW(port()->Login("guest", "not the password"), EVnConnectFault);
  service.Stop();
  // The same call as above: with the service running it is a fault, with the service stopped a
  // transport error. Callers can thus tell a refusal from an unreachable service.
  EXPECT_THROW(port()->Login("guest", "not the password"), EVnConnectTransport);
}

TEST_F(LiveService, CommandLineListsSignsInAndFails) {
  const tRunR categories = Cli({"categories", "music"});
  ASSERT_EQ(categories.fStatus, 0) << categories.fErr.constData();
  const QJsonArray tree = QJsonDocument::fromJson(categories.fOut).object()["categories"].toArray();
  ASSERT_FALSE(tree.isEmpty());
  // Takes the first sub-category of the first category, so the seeded tree must have one there.
  const int catid = tree[0].toObject()["subCategories"].toArray()[0].toObject()["catid"].toInt();

  const tRunR list = Cli({"music-list", "--category", QString::number(catid), "--max", "1"});
  ASSERT_EQ(list.fStatus, 0) << list.fErr.constData();
  const QJsonObject page = QJsonDocument::fromJson(list.fOut).object();
  EXPECT_EQ(page["results"].toArray().size(), 1);
  EXPECT_GE(page["totalResults"].toInt(), 1);
  EXPECT_TRUE(
      page["results"].toArray()[0].toObject()["url"].toString().startsWith(Service().Base()));

  // The password from one line of stdin, or from the environment.
  QString name;
  // The returned token is dropped, because the command signs in for itself.
  NewAccount(name, true, "line-pw");
  // The newline ends the line and is not part of the password, which was registered without it.
  const tRunR login = Cli({"login", name}, "line-pw\n");
  ASSERT_EQ(login.fStatus, 0) << login.fErr.constData();
  const QJsonObject signedIn = QJsonDocument::fromJson(login.fOut).object();
  EXPECT_FALSE(signedIn["token"].toString().isEmpty());
  EXPECT_TRUE(signedIn["verified"].toBool());
  EXPECT_EQ(Cli({"login", name}, {}, "line-pw").fStatus, 0);

  // The service's fault string, unchanged, after the command's name.
  QByteArray refusal;
  try {
    // The expected text is built from the service's own refusal, so the test does not depend on
    // its wording.
    Port()->Login(name, "nope");
  } catch (const EVnConnectFault &e) {
    refusal = "online login: " + e.fFaultString.toUtf8() + "\n";
  }
  // An empty text is contained in any output, so the wrong-password case would pass without
  // checking anything if this sign-in had been accepted.
  ASSERT_FALSE(refusal.isEmpty());

  quint16 closedPort;
  {
    QTcpServer probe; // a port that was free a moment ago, now closed
    // Port 0 lets the system pick a free one. The probe closes at the end of the block, and the
    // address in the "no service" case then has no listener.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    closedPort = probe.serverPort();
  }
  struct tFailureR {
    const char *fName;
    QStringList fArgs;
    QByteArray fInput;
    // A plain pointer: for the first case it leads into refusal, which has to outlive the table
    // and stay unchanged.
    const char *fErr;
  } failures[] = {
      {"wrong password", {"login", name}, "nope\n", refusal.constData()},
      {"no password", {"login", name}, "", "no password"},
      {"no service",
       {"templates", "--endpoint", QString("http://127.0.0.1:%1/soap/vnconnect").arg(closedPort)},
       "",
       "online templates: cannot reach the service: "},
      {"bad stat type", {"stat", "1", "played"}, "", "usage"},
      {"not a number", {"music-list", "--category", "x"}, "", "--category wants an integer"},
      {"remote plain http",
       {"check-update", "--endpoint", "http://vn.example.org/soap"},
       "",
       "must use https://"},
  };
  for (const tFailureR &c : failures) {
    SCOPED_TRACE(c.fName);
    // No password variable is passed, so each case depends on its stdin alone, and an empty input
    // gives "no password".
    const tRunR run = Cli(c.fArgs, c.fInput);
    EXPECT_EQ(run.fStatus, 1) << run.fOut.constData() << run.fErr.constData();
    // Errors go to stderr only, so a script reading stdout gets either a result or nothing.
    EXPECT_TRUE(run.fOut.isEmpty());
    EXPECT_TRUE(run.fErr.contains(c.fErr)) << run.fErr.constData();
  }
}

TEST_F(LiveService, CommandLinePostsAVideo) {
  const QString file = Video();
  ASSERT_FALSE(file.isEmpty()) << "the sample video was not rendered";
  QString name;
  NewAccount(name, true, "post-pw");
  const tRunR run = Cli({"post-video", file, "--title", "From the command line", "--tags", "cli",
                         "--category-index", "2", "--music-id", "1", "--user", name},
                        "post-pw\n");
  ASSERT_EQ(run.fStatus, 0) << run.fErr.constData();
  // Progress is printed on stderr, which keeps stdout free for the JSON object parsed next.
  EXPECT_TRUE(run.fErr.contains("Uploading 100%")) << run.fErr.constData();
  const QJsonObject printed = QJsonDocument::fromJson(run.fOut).object();
  const QString vidid = printed["vidid"].toString();
  ASSERT_FALSE(vidid.isEmpty());
  EXPECT_EQ(printed["page"].toString(), Service().Base() + "/v/" + vidid);
  const QDir videos(Service().DataFolder() + "/videos");
  const QStringList stored = videos.entryList({vidid + "*"}, QDir::Files);
  ASSERT_EQ(stored.size(), 1);
  // The command must deliver the same bytes as the direct upload in the earlier test, so the
  // stored file is compared with the rendered one.
  EXPECT_EQ(testfiles::ReadBytes(videos.filePath(stored[0])), testfiles::ReadBytes(file));

  // Replacing another user's video is refused, and said so.
  QString other;
  // Verified like the first account, so the refusal comes from the video having another owner.
  NewAccount(other, true, "other-pw");
  const tRunR theft =
      Cli({"post-video", file, "--title", "Mine now", "--replace", vidid, "--user", other},
          "other-pw\n");
  EXPECT_EQ(theft.fStatus, 1);
  // Only the command's prefix is checked, since the rest is the service's own wording.
  EXPECT_TRUE(theft.fErr.startsWith("online post-video: ")) << theft.fErr.constData();
}
