// Library tracks and templates downloaded from the real reference service
// (started on a free 127.0.0.1 port, seeded as a fresh install is) into a
// program folder of the test's own, by the download class and by
// "vantorel-cli online download"; hostile archives served in place of a
// track's refused with nothing written; a slow server of the test's own for
// a cancel and a broken connection.

#include "support/Files.h"
#include "support/HostileArchives.h"
#include "support/ServiceProcess.h"
#include "support/SlowHttpServer.h"
#include "support/TestApp.h"

#include "online/VnConnectPort.h"
#include "online/downloads/LibraryDownload.h"
#include "online/downloads/LibraryDownloads.h"
#include "online/downloads/LibraryLists.h"
#include "project/options/ExRegistry.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The service is static and shared by the cases of one process, while the program folder and
// settings are new for each case. Checks on the service's counts therefore compare with a value
// taken before, and checks on files can expect an empty home.
class LibraryDownloads : public ::testing::Test {
protected:
  // One service per process (ctest runs each case in a process of its own).
  static tServiceProcessC &Service() {
    if (!gService)
      gService = new tServiceProcessC(true);
    return *gService;
  }
  static void TearDownTestSuite() {
    // The pointer is also reset, so a later call of Service() would start a new service instead of
    // using a deleted one.
    delete gService;
    gService = nullptr;
  }
  static inline tServiceProcessC *gService = nullptr;
  static std::shared_ptr<VnConnectPort> Port() {
    return GetVnConnectPort(false, Service().Endpoint());
  }
  static QString Token() { return Port()->Login("guest", "qelmo"); }

  // Finds a seeded track by its name, as its id is the service's to give. The match is returned as
  // a copy because the list ends with the loop. A missing name throws, which gtest reports as a
  // failure of the case.
  static MusicType Track(const QString &rName) {
    for (const MusicType &track : Port()->MusicList(Token(), 0, 0, 1000).results)
      if (track.songname == rName)
        return track;
    throw std::runtime_error("no track " + rName.toStdString());
  }

  // "dl" counts the service holds for the track.
  static int DownloadCount(int rId) {
    // Reads the service's SQLite file directly through PHP's PDO, so the count does not depend on
    // the client under test. A failed run gives -1, which no real count can be.
    const tRunR run = RunProgram(
        "php", {"-r", QString("$d = new PDO('sqlite:%1/vnconnect.sqlite'); echo $d->query("
                              "\"SELECT COUNT(*) FROM music_stats WHERE music_id = %2 AND "
                              "stat_type = 'dl'\")->fetchColumn();")
                          .arg(Service().DataFolder())
                          .arg(rId)});
    return run.fStatus == 0 ? run.fOut.toInt() : -1;
  }

  void SetUp() override {
    ASSERT_TRUE(fRoot.isValid());
    // Set before a test reads any option, so that this process works with the case's own settings
    // file. The home folder is made up front, so listing it gives an empty list and not a missing
    // folder.
    SetSettingsFile(Settings());
    QDir().mkpath(Home());
  }
  // Runs before fRoot deletes its folder, so the settings path does not go on pointing into it.
  void TearDown() override { SetSettingsFile({}); }

  QString Home() const { return fRoot.filePath("home"); }
  QString Settings() const { return fRoot.filePath("settings.ini"); }

  // Runs the download to its end; the signals it sent.
  struct tOutcomeR {
    // Filled by Finished alone; after a failure it stays empty and fFailure holds the reason.
    std::optional<tLibraryFilesR> fFiles;
    QString fFailure;
    bool fRefused = false;
    QList<int> fDownloaded;
    int fProgress = 0;
  };
  // Ends on Finished or Failed. Cancelled is not listened for, so a download that is cancelled
  // would wait here for the full 60000 ms and then fail the check.
  tOutcomeR Run(const tLibraryItemR &rItem, const tArchiveLimitsR &rLimits = {}) {
    tLibraryDownloadC download(rItem, Home(), {}, rLimits);
    tOutcomeR outcome;
    bool ended = false;
    QObject::connect(&download, &tLibraryDownloadC::Progress, [&] { ++outcome.fProgress; });
    QObject::connect(&download, &tLibraryDownloadC::Downloaded, [&](int rId) {
      // The class only announces the track's id; the count on the service goes up because this
      // handler records it. The tests for the count rely on that.
      outcome.fDownloaded.append(rId);
      // As the editor and the command line count it.
      Port()->RecordMusicStat(Token(), rId, "dl");
    });
    QObject::connect(&download, &tLibraryDownloadC::Finished, [&](const tLibraryFilesR &rFiles) {
      outcome.fFiles = rFiles;
      ended = true;
    });
    QObject::connect(&download, &tLibraryDownloadC::Failed,
                     [&](const QString &rWhy, bool rRefused) {
                       outcome.fFailure = rWhy;
                       outcome.fRefused = rRefused;
                       ended = true;
                     });
    download.Start();
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
    // function has one to return.
    EXPECT_TRUE(testapp::WaitUntil([&] { return ended; }, 60000));
    return outcome;
  }

  // The command runs in a process of its own, where SetSettingsFile() of this one has no effect,
  // so the same two paths are handed over as variables. The offscreen platform lets Qt run without
  // a display, and a password set in the caller's shell is taken out.
  QProcessEnvironment CliEnvironment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VANTOREL_HOME", Home());
    environment.insert("VANTOREL_SETTINGS", Settings());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.remove("VANTOREL_PASSWORD");
    return environment;
  }
  tRunR Cli(const QStringList &rArgs) const {
    return RunProgram(CliProgram(),
                      QStringList{"online", "download"} + rArgs +
                          QStringList{"--endpoint", Service().Endpoint()},
                      {}, CliEnvironment());
  }

  QTemporaryDir fRoot;
};

TEST_F(LibraryDownloads, ATrackLandsInMediaWithItsBeatMapAndLyricsAndIsCounted) {
  const MusicType pulse = Track("Pulse");
  const QString id = QString::number(pulse.id);
  // Taken before the run, since other cases may already have raised the count on the shared
  // service.
  const int countBefore = DownloadCount(pulse.id);

  const tOutcomeR outcome = Run(tLibraryItemR::From(pulse));
  ASSERT_TRUE(outcome.fFiles) << outcome.fFailure.toStdString();
  // Files are named by the track's id and not by its song name.
  EXPECT_EQ(outcome.fFiles->fMusic, QStringList{Home() + "/Media/" + id + ".mp3"});
  // The archive itself is gone once unpacked.
  EXPECT_EQ(Listing(Home()), (QStringList{"Media", "Media/" + id + ".mp3", "metadata",
                                          "metadata/" + id + ".czm", "metadata/" + id + ".kml"}));
  // The unpacked beat map must equal the sample's byte for byte, so the archive's contents came
  // through unchanged.
  EXPECT_EQ(testfiles::ReadBytes(Home() + "/metadata/" + id + ".czm"),
            testfiles::ReadBytes(VANTOREL_SOURCE_DIR "/resources/sample/pulse.czm"));
  EXPECT_EQ(TrackFile(pulse.id), Home() + "/Media/" + id + ".mp3");
  EXPECT_EQ(outcome.fDownloaded, QList<int>{pulse.id});
  EXPECT_GT(outcome.fProgress, 0);
  EXPECT_EQ(DownloadCount(pulse.id), countBefore + 1);
}

TEST_F(LibraryDownloads, ATemplateBringsItsProjectPhotosAndTrack) {
  const ListTemplatesResultType templates = Port()->TemplatesList(Token(), 0, 1000);
  ASSERT_FALSE(templates.results.isEmpty());
  // A reference into the result list, which stays alive to the end of the test.
  const TemplateType &entry = templates.results[0];
  const int countBefore = DownloadCount(entry.musicid);

  const tOutcomeR outcome = Run(tLibraryItemR::From(entry));
  ASSERT_TRUE(outcome.fFiles) << outcome.fFailure.toStdString();
  // Looked up after the run, when the unpacked project can be found on disk.
  const QString project = TemplateProjectFile(entry.id);
  EXPECT_EQ(outcome.fFiles->fProjects, QStringList{project});
  EXPECT_TRUE(project.startsWith(Home() + QString("/Templates/%1/").arg(entry.id)));
  EXPECT_TRUE(project.endsWith(".cpf"));
  // The project names its track by a relative path that now leads to it.
  const QByteArray document = testfiles::ReadBytes(project);
  // From Templates/<id>/ the path climbs two folders to the home folder and goes down into Media.
  // For template 3 with track 12, Templates/3/..\..\Media\12.mp3 is Media/12.mp3 under the home
  // folder.
  EXPECT_TRUE(document.contains(QString("..\\..\\Media\\%1.mp3").arg(entry.musicid).toUtf8()));
  EXPECT_TRUE(QFile::exists(Home() + QString("/Media/%1.mp3").arg(entry.musicid)));
  EXPECT_EQ(TrackFile(entry.musicid), Home() + QString("/Media/%1.mp3").arg(entry.musicid));
  EXPECT_FALSE(Listing(Home() + QString("/Templates/%1/photos").arg(entry.id)).isEmpty());
  // Templates are not counted as downloads of their track.
  EXPECT_TRUE(outcome.fDownloaded.isEmpty());
  EXPECT_EQ(DownloadCount(entry.musicid), countBefore);
}

TEST_F(LibraryDownloads, ACancelledOrBrokenDownloadLeavesTheTrackNotDownloaded) {
  tSlowServerC server;
  // An mp3 and not a zip, which does no harm here: neither try gets far enough to unpack it.
  server.fBody = testfiles::ReadBytes(VANTOREL_SOURCE_DIR "/resources/sample/pulse.mp3");
  server.fIntervalMs = 40;
  // The first number is the item's id and the second its music id, which for a track are the same.
  tLibraryItemR item{tLibraryKindE::eTrack, 41, 41, server.Url("/library/music/41.zip"), "Slow"};

  {
    tLibraryDownloadC download(item, Home());
    QSignalSpy cancelled(&download, &tLibraryDownloadC::Cancelled);
    QSignalSpy downloaded(&download, &tLibraryDownloadC::Downloaded);
    QObject::connect(&download, &tLibraryDownloadC::Progress,
                     [&](const tDownloadProgressR &rProgress) {
                       // Half of the body is in, so there is a partial file to clear away when the
                       // cancel comes.
                       if (rProgress.fReceived >= rProgress.fTotal / 2)
                         download.Cancel();
                     });
    download.Start();
    ASSERT_TRUE(testapp::WaitUntil([&] { return cancelled.size() == 1; }));
    EXPECT_TRUE(downloaded.isEmpty());
  }
  // Checked after the block, so the first download is destroyed and the second try starts from an
  // empty home.
  EXPECT_EQ(Listing(Home()), QStringList{});
  EXPECT_FALSE(TrackFile(41));

  server.fStop = tSlowServerC::tStopE::eClose;
  server.fStopAfter = server.fBody.size() / 2;
  const tOutcomeR broken = Run(item);
  EXPECT_FALSE(broken.fFiles);
  // A broken transfer is not a refusal: fRefused is kept for archives that arrived whole and were
  // turned down, as in the next test.
  EXPECT_FALSE(broken.fRefused);
  EXPECT_FALSE(broken.fFailure.isEmpty());
  EXPECT_TRUE(broken.fDownloaded.isEmpty());
  EXPECT_EQ(Listing(Home()), QStringList{});
  EXPECT_FALSE(TrackFile(41));
}

TEST_F(LibraryDownloads, AHostileArchiveIsRefusedAfterItArrived) {
  tSlowServerC server;
  const QString archive = fRoot.filePath("hostile.zip");
  // Relies on the first entry of the list being the one whose reason says "leads outside". The
  // number 42 matches the id of the item below.
  HostileArchives()[0].fMake(archive, 42);
  server.fBody = testfiles::ReadBytes(archive);
  // Removed so that the listing of the root shows only what the download left.
  QFile::remove(archive);
  const tOutcomeR outcome =
      Run({tLibraryKindE::eTrack, 42, 42, server.Url("/library/music/42.zip"), "Evil"});
  EXPECT_FALSE(outcome.fFiles);
  EXPECT_TRUE(outcome.fRefused);
  EXPECT_TRUE(outcome.fFailure.contains("leads outside")) << outcome.fFailure.toStdString();
  // The root is listed and not just the home folder, because an entry that leads outside would
  // land beside it. The pattern drops the settings file by its exact name, and the empty home
  // folder must be all that remains.
  EXPECT_EQ(Listing(fRoot.path()).filter(QRegularExpression("^(?!settings\\.ini$)")),
            QStringList{"home"});
  EXPECT_FALSE(TrackFile(42));
}

TEST_F(LibraryDownloads, APageRunsSeveralAtOnceKeepsFailedOnesAndStopsThemAll) {
  tSlowServerC slow;
  slow.fIntervalMs = 40;
  const QString archive = fRoot.filePath("53.zip");
  // A well-formed archive for track 53, built on the spot and kept only as the quick server's
  // body.
  WriteZip(archive, TrackEntries(53));
  tSlowServerC quick;
  quick.fBody = testfiles::ReadBytes(archive);
  QFile::remove(archive);
  tLibraryDownloadsC page(Home());
  QList<tLibraryDownloadC *> added;
  QObject::connect(&page, &tLibraryDownloadsC::Added,
                   [&](tLibraryDownloadC *rDownload) { added.append(rDownload); });

  // A track and a template (matched by its musicid) side by side; asking
  // again for a running one starts nothing new.
  const tLibraryItemR track{tLibraryKindE::eTrack, 51, 51, slow.Url("/a.zip"), "A"};
  const tLibraryItemR made{tLibraryKindE::eTemplate, 7, 52, slow.Url("/b.zip"), "B"};
  tLibraryDownloadC *first = page.Start(track);
  tLibraryDownloadC *second = page.Start(made);
  // The same pointer comes back, so one item does not run twice; the two entries in added confirm
  // it.
  EXPECT_EQ(page.Start(track), first);
  // Found by 52, the template's music id, and not by its own id 7.
  EXPECT_EQ(page.Find(52), second);
  EXPECT_EQ(added.size(), 2);
  // Both requests have reached the server before StopAll() is called, so it has two live transfers
  // to stop.
  ASSERT_TRUE(testapp::WaitUntil([&] { return slow.fRequests.size() == 2; }));
  EXPECT_TRUE(page.IsBusy());
  testapp::ProcessFor(100);
  // The state is checked right after the call, without running events, so StopAll() must have let
  // go of both downloads when it returns. The pointers first and second are not used again.
  page.StopAll();
  EXPECT_FALSE(page.IsBusy());
  EXPECT_EQ(page.Find(51), nullptr);
  EXPECT_EQ(Listing(Home()), QStringList{});

  // A finished item is forgotten once its listeners heard of it.
  const tLibraryItemR good{tLibraryKindE::eTrack, 53, 53, quick.Url("/c.zip"), "C"};
  // The spy is attached after Start(), which works because the server's answer can arrive only
  // once events are processed. The spy keeps its own record, so it can still be read after the
  // page has forgotten the download.
  tLibraryDownloadC *third = page.Start(good);
  QSignalSpy finished(third, &tLibraryDownloadC::Finished);
  ASSERT_TRUE(testapp::WaitUntil([&] { return page.Find(53) == nullptr; }));
  EXPECT_EQ(finished.size(), 1);
  EXPECT_EQ(TrackFile(53), Home() + "/Media/53.mp3");

  // A failed one stays for its restart.
  quick.fStop = tSlowServerC::tStopE::eClose;
  quick.fStopAfter = quick.fBody.size() / 3;
  const tLibraryItemR again{tLibraryKindE::eTrack, 54, 54, quick.Url("/d.zip"), "D"};
  tLibraryDownloadC *fourth = page.Start(again);
  QSignalSpy failed(fourth, &tLibraryDownloadC::Failed);
  ASSERT_TRUE(testapp::WaitUntil([&] { return failed.size() == 1; }));
  // Gives a removal put off to the event loop time to happen, so the next check shows that the
  // failed item really stays.
  testapp::ProcessFor(50);
  ASSERT_EQ(page.Find(54), fourth);
  EXPECT_FALSE(page.IsBusy());
  quick.fStop = tSlowServerC::tStopE::eNever;
  // The same object is started again, now against a server that sends everything.
  EXPECT_EQ(page.Start(again), fourth);
  ASSERT_TRUE(testapp::WaitUntil([&] { return page.Find(54) == nullptr; }));
  // The quick server still sends the archive made for track 53, so it is that name, not 54, which
  // is looked for.
  EXPECT_TRUE(QFile::exists(Home() + "/Media/53.mp3"));
  page.Remove(54); // nothing left to remove
}

TEST_F(LibraryDownloads, TheCommandDownloadsATrackAndATemplate) {
  const MusicType tide = Track("Slow Tide");
  const tRunR track = Cli({"track", QString::number(tide.id)});
  ASSERT_EQ(track.fStatus, 0) << track.fErr.toStdString();
  const QString music = Home() + QString("/Media/%1.mp3").arg(tide.id);
  // The expected line names two files for this track, the mp3 and the beat map, and repeats the
  // mp3 under "music".
  const QString map = Home() + QString("/metadata/%1.czm").arg(tide.id);
  // One line, its keys in this order.
  EXPECT_EQ(track.fOut.toStdString(),
            QString("{\"id\":%1,\"kind\":\"track\",\"files\":[\"%2\",\"%3\"],\"music\":\"%2\"}\n")
                .arg(tide.id)
                .arg(music, map)
                .toStdString());
  EXPECT_TRUE(QFile::exists(music));
  EXPECT_EQ(TrackFile(tide.id), music);

  const ListTemplatesResultType templates = Port()->TemplatesList(Token(), 0, 1000);
  ASSERT_FALSE(templates.results.isEmpty());
  const int templateId = templates.results[0].id;
  const tRunR made = Cli({"template", QString::number(templateId)});
  ASSERT_EQ(made.fStatus, 0) << made.fErr.toStdString();
  ASSERT_TRUE(made.fOut.endsWith('\n') && made.fOut.count('\n') == 1);
  const QJsonObject result = QJsonDocument::fromJson(made.fOut).object();
  // QJsonObject returns its keys sorted, so this checks which keys there are and not their printed
  // order. A template has "project" where a track has "music".
  EXPECT_EQ(result.keys(), (QStringList{"files", "id", "kind", "project"}));
  EXPECT_EQ(result["id"].toInt(), templateId);
  EXPECT_EQ(result["kind"].toString(), "template");
  EXPECT_EQ(result["project"].toString(), TemplateProjectFile(templateId));
  EXPECT_TRUE(QFile::exists(result["project"].toString()));
  for (const QJsonValue &file : result["files"].toArray())
    EXPECT_TRUE(QFile::exists(file.toString())) << file.toString().toStdString();

  const tRunR missing = Cli({"track", "999999"});
  EXPECT_EQ(missing.fStatus, 1);
  EXPECT_TRUE(missing.fErr.contains("the library has no track 999999"))
      << missing.fErr.toStdString();
  // Three forms of bad arguments: no id, an unknown kind, and an id that is not a number.
  for (const QStringList &bad :
       {QStringList{"track"}, QStringList{"song", "1"}, QStringList{"track", "x"}}) {
    const tRunR usage = Cli(bad);
    EXPECT_EQ(usage.fStatus, 1) << bad.join(' ').toStdString();
    EXPECT_TRUE(usage.fErr.contains("usage:")) << usage.fErr.toStdString();
  }
}

TEST_F(LibraryDownloads, TheCommandRefusesHostileArchivesAndWritesNothing) {
  // The service serves whatever lies in its library folder under a track's
  // name: each hostile archive in turn stands in for "Quick Step"'s.
  const MusicType step = Track("Quick Step");
  // Replacing the archive on disk leaves the service's database as it is, so the command finds the
  // track and downloads it as usual.
  const QString served = Service().DataFolder() + QString("/library/music/%1.zip").arg(step.id);
  for (const tHostileArchiveR &hostile : HostileArchives()) {
    // The bomb's bound is below what a download may really unpack.
    if (hostile.fMaxBytes > 0)
      continue;
    SCOPED_TRACE(hostile.fLabel);
    // Takes the previous archive away first, so the next one is written as a new file and not
    // added to the old.
    QFile::remove(served);
    hostile.fMake(served, step.id);
    const tRunR run = Cli({"track", QString::number(step.id)});
    EXPECT_EQ(run.fStatus, 1);
    // Nothing on stdout after a failure, so a script cannot take a refused download for a result.
    EXPECT_TRUE(run.fOut.isEmpty()) << run.fOut.toStdString();
    EXPECT_TRUE(run.fErr.contains(hostile.fReason)) << run.fErr.toStdString();
    // Also gives the next archive an empty home to start from.
    EXPECT_EQ(Listing(Home()), QStringList{});
    // Looked for by its full path, since a file written there would not appear in the home
    // folder's listing.
    EXPECT_FALSE(QFile::exists("/tmp/vantorel-abs-evil"));
    EXPECT_FALSE(TrackFile(step.id));
  }
}

} // namespace
