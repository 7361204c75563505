// Downloads on Qt Network from a small HTTP server of the test's own on
// 127.0.0.1 that sends as slowly, as briefly or as wrongly as a case needs:
// the file appears under its name only when whole, several run at once, and
// a cancelled, broken off, stalled or refused download leaves no file.

#include "support/Files.h"
#include "support/HostileArchives.h"
#include "support/SlowHttpServer.h"
#include "support/TestApp.h"

#include "online/downloads/DownloadProgress.h"
#include "online/downloads/FileDownload.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

class FileDownloads : public ::testing::Test {
protected:
  // A failed ASSERT in SetUp makes gtest skip the test body, so no case runs without its folder.
  void SetUp() override { ASSERT_TRUE(fHome.isValid()); }
  QString Target(const QString &rName = "1.zip") const { return fHome.filePath(rName); }

  QTemporaryDir fHome;
  // gtest builds a new fixture for each case, so a case may change the server's pace, status or
  // stopping point without affecting the next. The fields are set before the download starts.
  tSlowServerC fServer;
};

TEST_F(FileDownloads, TheFileGetsItsNameOnlyWhenWhole) {
  tFileDownloadC download(fServer.Url(), Target());
  QList<tDownloadProgressR> reports;
  bool namedEarly = false;
  QObject::connect(&download, &tFileDownloadC::Progress, [&](const tDownloadProgressR &rProgress) {
    reports.append(rProgress);
    // Once true it stays true: a target that shows up at a single report is enough to fail the
    // check after the wait.
    namedEarly = namedEarly || QFile::exists(Target());
  });
  QSignalSpy succeeded(&download, &tFileDownloadC::Succeeded);
  download.Start();
  ASSERT_TRUE(testapp::WaitUntil([&] { return succeeded.size() == 1; }));

  EXPECT_FALSE(namedEarly);
  EXPECT_EQ(succeeded[0][0].toString(), Target());
  EXPECT_EQ(testfiles::ReadBytes(Target()), fServer.fBody);
  // The whole folder is listed, not just the target, so a partial file left under another name
  // would show.
  EXPECT_EQ(Listing(fHome.path()), QStringList{"1.zip"});
  // With one report alone, the check for an early name would have looked at the folder just once.
  ASSERT_GE(reports.size(), 2); // one per block that arrived
  EXPECT_EQ(reports.back().fReceived, fServer.fBody.size());
  EXPECT_EQ(reports.back().fTotal, fServer.fBody.size());
  EXPECT_GT(reports.back().fBytesPerSecond, 0);
  EXPECT_FALSE(download.IsRunning());
  ASSERT_EQ(fServer.fRequests.size(), 1);
  EXPECT_TRUE(fServer.fRequests[0].contains(QByteArray("User-Agent: ") + kDownloadUserAgent));
  // Identity asks for the body without compression, so the received and total counts are those of
  // the file itself.
  EXPECT_TRUE(fServer.fRequests[0].contains("Accept-Encoding: identity"));
}

TEST_F(FileDownloads, SeveralRunAtOnce) {
  tFileDownloadC first(fServer.Url("/library/music/1.zip"), Target("1.zip"));
  tFileDownloadC second(fServer.Url("/library/music/2.zip"), Target("2.zip"));
  QSignalSpy firstDone(&first, &tFileDownloadC::Succeeded);
  QSignalSpy secondDone(&second, &tFileDownloadC::Succeeded);
  // The second has had some of its blocks, not all, when the first ends:
  // they run side by side.
  qint64 secondWhenFirstEnded = -1;
  // Follows the latest count of the second download, so that the first one's success handler can
  // take a snapshot of it.
  qint64 secondReceived = 0;
  QObject::connect(&second, &tFileDownloadC::Progress, [&](const tDownloadProgressR &rProgress) {
    secondReceived = rProgress.fReceived;
  });
  QObject::connect(&first, &tFileDownloadC::Succeeded,
                   [&] { secondWhenFirstEnded = secondReceived; });
  // The second starts once a quarter of the first is in.
  QObject::connect(&first, &tFileDownloadC::Progress, [&](const tDownloadProgressR &rProgress) {
    // Progress keeps coming after the quarter mark. IsRunning() stops a second start while the
    // download runs, and the empty spy stops a restart after it has ended. With a body of 100000
    // bytes the start would come at the first report of 25000 or more.
    if (rProgress.fReceived >= rProgress.fTotal / 4 && !second.IsRunning() && secondDone.isEmpty())
      second.Start();
  });
  first.Start();
  ASSERT_TRUE(testapp::WaitUntil([&] { return firstDone.size() == 1 && secondDone.size() == 1; }));
  // Strictly between nothing and everything: 0 would mean the second had received nothing when the
  // first ended, the full size that it had already received everything.
  EXPECT_GT(secondWhenFirstEnded, 0);
  EXPECT_LT(secondWhenFirstEnded, fServer.fBody.size());
  EXPECT_EQ(testfiles::ReadBytes(Target("1.zip")), fServer.fBody);
  EXPECT_EQ(testfiles::ReadBytes(Target("2.zip")), fServer.fBody);
  EXPECT_EQ(fServer.fRequests.size(), 2);
}

TEST_F(FileDownloads, ACancelHalfWayDeletesThePartialFile) {
  fServer.fIntervalMs = 50; // about 5 s for the whole body
  tFileDownloadC download(fServer.Url(), Target());
  QSignalSpy cancelled(&download, &tFileDownloadC::Cancelled);
  QSignalSpy succeeded(&download, &tFileDownloadC::Succeeded);
  QSignalSpy failed(&download, &tFileDownloadC::Failed);
  QStringList whileRunning;
  QObject::connect(&download, &tFileDownloadC::Progress, [&](const tDownloadProgressR &rProgress) {
    // Three chunks are in by now, so there is partial data to delete. The check on the spy keeps a
    // late report from cancelling again.
    if (rProgress.fReceived >= 3 * fServer.fChunk && cancelled.isEmpty()) {
      // Listed before Cancel(), since afterwards the partial file is expected to be gone. Cancel()
      // is called from inside the download's own progress signal, which the class has to bear.
      whileRunning = Listing(fHome.path());
      download.Cancel();
    }
  });
  download.Start();
  ASSERT_TRUE(testapp::WaitUntil([&] { return cancelled.size() == 1; }));
  // The partial file has another name, or none at all (O_TMPFILE).
  EXPECT_LE(whileRunning.size(), 1);
  EXPECT_FALSE(whileRunning.contains("1.zip"));
  EXPECT_EQ(Listing(fHome.path()), QStringList{});
  EXPECT_FALSE(download.IsRunning());
  testapp::ProcessFor(300); // nothing else is reported
  EXPECT_TRUE(succeeded.isEmpty());
  EXPECT_TRUE(failed.isEmpty());
  EXPECT_EQ(cancelled.size(), 1);
}

TEST_F(FileDownloads, AConnectionClosedHalfWayFailsAndARestartCompletes) {
  // The server closes the connection after half of the body, so the client gets fewer bytes than
  // it was promised.
  fServer.fStop = tSlowServerC::tStopE::eClose;
  fServer.fStopAfter = fServer.fBody.size() / 2;
  tFileDownloadC download(fServer.Url(), Target());
  QSignalSpy succeeded(&download, &tFileDownloadC::Succeeded);
  QStringList failures;
  QStringList afterFailure;
  // Restarted from its failure report, as the answer "Yes" to the restart
  // question does.
  QObject::connect(&download, &tFileDownloadC::Failed, [&](const QString &rReason) {
    failures.append(rReason);
    // The order matters: the folder is listed before the restart can create a new partial file,
    // and the server is told to send everything before Start() asks again. Start() is called from
    // inside the Failed signal, so the download must be ready to run again by then.
    afterFailure = Listing(fHome.path());
    fServer.fStop = tSlowServerC::tStopE::eNever;
    download.Start();
  });
  download.Start();
  ASSERT_TRUE(testapp::WaitUntil([&] { return succeeded.size() == 1; }));
  ASSERT_EQ(failures.size(), 1);
  EXPECT_TRUE(failures[0].contains(fServer.Url().toDisplayString())) << failures[0].toStdString();
  EXPECT_EQ(afterFailure, QStringList{});
  EXPECT_EQ(testfiles::ReadBytes(Target()), fServer.fBody);
  // One request for the broken try and one for the restart.
  EXPECT_EQ(fServer.fRequests.size(), 2);
}

TEST_F(FileDownloads, RefusedStalledAndWrongAnswersFailWithoutAFile) {
  struct tCaseR {
    const char *fLabel;
    std::function<void(tSlowServerC &)> fServe;
    QUrl fUrl; // empty: the server's
    // The first limit is the longest silence in milliseconds, the second the largest size in
    // bytes: 400 gives "0.4 s" and 100000 gives "larger than 100000 bytes" in the reasons below.
    tDownloadLimitsR fLimits;
    const char *fReason;
  } cases[] = {
      {"not found", [](tSlowServerC &rServer) { rServer.fStatus = 404; }, {}, {}, "HTTP 404"},
      {"stalled",
       [](tSlowServerC &rServer) {
         // One chunk is sent and then nothing, with the connection left open, so the time limit
         // has to end the download.
         rServer.fStop = tSlowServerC::tStopE::eFallSilent;
         rServer.fStopAfter = rServer.fChunk;
       },
       {},
       {400, qint64(2) << 30},
       "sent nothing for 0.4 s"},
      {"too large", [](tSlowServerC &) {}, {}, {30000, 100000}, "larger than 100000 bytes"},
      {"plain http to another host",
       [](tSlowServerC &) {},
       QUrl("http://192.0.2.7/1.zip"),
       {},
       "must use https://"},
      {"not http", [](tSlowServerC &) {}, QUrl("file:///etc/passwd"), {}, "not an http://"},
  };
  for (const tCaseR &c : cases) {
    SCOPED_TRACE(c.fLabel);
    // Each case gets a server of its own, so a status or stop set by one does not reach the next.
    // The target folder is shared, which works because each case must leave it empty.
    tSlowServerC server;
    c.fServe(server);
    tFileDownloadC download(c.fUrl.isEmpty() ? server.Url() : c.fUrl, Target(), c.fLimits);
    // Attached before Start(), so a failure reported from within Start() is caught as well as a
    // later one.
    QSignalSpy failed(&download, &tFileDownloadC::Failed);
    download.Start();
    ASSERT_TRUE(testapp::WaitUntil([&] { return failed.size() == 1; }));
    EXPECT_TRUE(failed[0][0].toString().contains(c.fReason))
        << failed[0][0].toString().toStdString();
    EXPECT_EQ(Listing(fHome.path()), QStringList{});
  }
}

TEST_F(FileDownloads, ADownloadDestroyedWhileRunningLeavesNoFile) {
  fServer.fIntervalMs = 50;
  // On the heap, so the test can destroy it in the middle of the transfer.
  auto download = std::make_unique<tFileDownloadC>(fServer.Url(), Target());
  QSignalSpy progress(download.get(), &tFileDownloadC::Progress);
  download->Start();
  // Two reports mean that data has arrived and the download is still at work when it is destroyed.
  ASSERT_TRUE(testapp::WaitUntil([&] { return progress.size() >= 2; }));
  download.reset();
  // Lets events still queued for the destroyed download run, so a late write or a file left behind
  // would show in the listing.
  testapp::ProcessFor(100);
  EXPECT_EQ(Listing(fHome.path()), QStringList{});
}

TEST(DownloadProgress, TextsUseTwoDecimalsWithTheLocalesSeparators) {
  tDownloadProgressR progress;
  progress.fReceived = 1536000;      // 1 500 Kb
  progress.fTotal = 3072000;         // 3 000 Kb
  progress.fBytesPerSecond = 102400; // 100 Kb/s: 15 s to go
  progress.fElapsedSeconds = 90;
  // Holds the default locale of the process, which is put back below so later tests do not format
  // in another one.
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(ManagerProgressText(progress).toStdString(), "  Downloading: 1,500.00 of 3,000.00 Kb");
  EXPECT_EQ(EntryProgressText(progress).toStdString(),
            "Downloading: 1,500.00 of 3,000.00 Kb proceed, speed 100.00 Kb/sec, elapsed 1.50 "
            "min, remains 0.25 min");
  EXPECT_EQ(WindowProgressText(progress).toStdString(),
            "speed 100.00 Kb/sec, elapsed 1.50 min, remains 0.25 min");
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // German swaps the two separators, and the third decimal is rounded away: .891 becomes ,89.
  EXPECT_EQ(FormatNumber2(1234567.891).toStdString(), "1.234.567,89");
  QLocale::setDefault(QLocale::c());
  // Qt's C locale leaves out group separators by default; the text is expected to have them all
  // the same.
  EXPECT_EQ(FormatNumber2(1234.5).toStdString(), "1,234.50");
  QLocale::setDefault(saved);

  // Nothing is left to estimate without a speed or a total.
  EXPECT_EQ(progress.RemainingSeconds(), 15.0);
  progress.fBytesPerSecond = 0;
  EXPECT_EQ(progress.RemainingSeconds(), 0.0);
  progress.fBytesPerSecond = 100;
  // Without a check for a zero total the estimate would turn negative: (0 - 1536000) / 100 =
  // -15360 s.
  progress.fTotal = 0;
  EXPECT_EQ(progress.RemainingSeconds(), 0.0);
}

} // namespace
