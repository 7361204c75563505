// The explorer's library pages against the real reference service (seeded
// as a fresh install is), reached through a relay of the test's own that
// counts the SOAP operations: the listings, a category clicked twice, a
// track previewed through the null sound output, downloads with "Make a
// Project", and closing while a download of a slow server runs.

#include "support/HostileArchives.h"
#include "support/ServiceProcess.h"
#include "support/SlowHttpServer.h"
#include "support/TestApp.h"

#include "online/downloads/LibraryDownloads.h"
#include "online/downloads/LibraryLists.h"
#include "project/options/ExRegistry.h"
#include "project/options/Options.h"
#include "ui/DialogService.h"
#include "ui/explorer/PreviewPlayer.h"
#include "ui/explorer/TExplorerFrame.h"
#include "ui/explorer/TLibraryContent.h"
#include "ui/explorer/TLibraryPage.h"
#include "ui/library/TDownload.h"
#include "ui/library/TDownloadManager.h"
#include "ui/library/TFrame1.h"
#include "ui/library/TFrameTEM.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Passes every connection on to the service and counts the operations the
// requests' bodies name. The archives' answers (the service names this
// relay as its address) can be sent slowly, fChunk bytes every
// fIntervalMs, and cut after fCutAfter bytes.
class tCountingRelayC : public QObject {
public:
  // Listens on a loopback port picked by the system, so each relay has an address of its own. One
  // newConnection signal can stand for several waiting clients, so the loop takes them until none
  // is left.
  explicit tCountingRelayC(quint16 rTarget) : fTarget(rTarget) {
    fServer.listen(QHostAddress::LocalHost);
    connect(&fServer, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket *client = fServer.nextPendingConnection())
        relay(client);
    });
  }
  QString Base() const { return QString("http://127.0.0.1:%1").arg(fServer.serverPort()); }
  // Swaps only the port and keeps the scheme, host and path of the service's endpoint. The relay
  // listens on the IPv4 loopback address alone, so the host in rServiceEndpoint has to lead there.
  QString Endpoint(const QString &rServiceEndpoint) const {
    QUrl url(rServiceEndpoint);
    url.setPort(fServer.serverPort());
    return url.toString();
  }
  // Counts requests as they reach the relay, whether or not the service answers them. The match is
  // on the whole name and minds the case. A request sent in the background may still be on its
  // way, so tests wait for a count or let some time pass first.
  int Count(const QString &rOperation) const { return fOperations.count(rOperation); }

  // Read each time bytes arrive from the service, so a test can switch it between two downloads.
  // The three fields below matter only while it is set, because nothing else starts the timer that
  // sends in chunks.
  bool fSlowArchives = false;
  // With the defaults an archive goes out at 8 KiB every 40 ms, about 200 KiB a second, which
  // leaves a test time to act in the middle of a download.
  int fChunk = 8 << 10;
  int fIntervalMs = 40;
  // A negative value means no cut. The count covers the bytes of the answer as the service sent
  // them, HTTP headers included, and starts at zero for each connection, so a restarted download
  // is cut at the same point again.
  qint64 fCutAfter = -1;

private:
  // The state of one client and its upstream socket, shared by the handlers in relay(). fPending
  // holds request bytes that came before the upstream was connected, fOutgoing holds answer bytes
  // waiting for the timer, and fSent is what the cut is measured against.
  struct tLinkR {
    QByteArray fPending, fOutgoing;
    bool fArchive = false;
    qint64 fSent = 0;
  };

  // The upstream socket and the timer are children of rClient, and each handler has rClient as its
  // context. Deleting the client therefore ends the whole link: the children go, the connections
  // are dropped, and with them the last references to the shared state.
  void relay(QTcpSocket *rClient) {
    auto *upstream = new QTcpSocket(rClient);
    auto link = std::make_shared<tLinkR>();
    auto *timer = new QTimer(rClient);
    upstream->connectToHost(QHostAddress::LocalHost, fTarget);
    connect(upstream, &QTcpSocket::connected, rClient, [upstream, link] {
      upstream->write(link->fPending);
      link->fPending.clear();
    });
    connect(rClient, &QTcpSocket::readyRead, rClient, [this, rClient, upstream, link] {
      const QByteArray bytes = rClient->readAll();
      count(bytes);
      // Looks only at the start of the bytes just read, where a request line stands. Once set, the
      // mark stays for the rest of the connection.
      if (bytes.startsWith("GET /library/music/"))
        link->fArchive = true;
      // connectToHost() returns before the connection stands, so early request bytes are put aside
      // and written by the connected handler above, ahead of those that follow.
      if (upstream->state() == QAbstractSocket::ConnectedState)
        upstream->write(bytes);
      else
        link->fPending.append(bytes);
    });
    connect(upstream, &QTcpSocket::readyRead, rClient, [this, rClient, upstream, link, timer] {
      const QByteArray bytes = upstream->readAll();
      if (!link->fArchive || !fSlowArchives) {
        rClient->write(bytes);
        return;
      }
      link->fOutgoing.append(bytes);
      // A running timer is left alone: starting it again with every arrival would put off its next
      // tick and change the pace.
      if (!timer->isActive())
        timer->start(fIntervalMs);
    });
    connect(timer, &QTimer::timeout, rClient, [this, rClient, link, timer] {
      // A tick sends the smallest of the chunk size, what is waiting and what the cut still
      // allows. With a cut at 100 << 10 = 102400 bytes and full chunks of 8192, twelve ticks send
      // 98304 bytes, the thirteenth sends the last 4096, and fSent reaches the limit.
      qint64 size = std::min<qint64>(fChunk, link->fOutgoing.size());
      if (fCutAfter >= 0)
        size = std::min(size, fCutAfter - link->fSent);
      rClient->write(link->fOutgoing.left(size));
      link->fOutgoing.remove(0, size);
      link->fSent += size;
      if (fCutAfter >= 0 && link->fSent >= fCutAfter) {
        timer->stop();
        // abort() closes at once and throws away what the socket has not yet written, so the
        // client sees a broken transfer and not an orderly end. It may have received somewhat less
        // than fCutAfter bytes.
        rClient->abort();
        rClient->deleteLater();
      } else if (link->fOutgoing.isEmpty()) {
        // Nothing is waiting, so the timer rests until the service sends more and the handler
        // above starts it again.
        timer->stop();
      }
    });
    // The service's close is passed on only when no slowed bytes are waiting; otherwise the client
    // would lose the rest of the archive. disconnectFromHost() still sends what was already
    // written to the client.
    connect(upstream, &QTcpSocket::disconnected, rClient, [rClient, link] {
      if (link->fOutgoing.isEmpty())
        rClient->disconnectFromHost();
    });
    // A service that is gone: the client is cut off as by the service itself.
    connect(upstream, &QTcpSocket::errorOccurred, rClient,
            [rClient](QAbstractSocket::SocketError rError) {
              // Only a refused connection is treated this way. An ordinary close by the service is
              // reported as an error too, and aborting there would discard answer bytes not yet
              // written to the client.
              if (rError == QAbstractSocket::ConnectionRefusedError)
                rClient->abort();
            });
    connect(rClient, &QTcpSocket::disconnected, rClient, &QObject::deleteLater);
  }

  // Skips any namespace prefix and captures the local name, so a body starting
  // <s:Body><m:MusicList> adds "MusicList". Only what the client sends passes through here, so the
  // service's answers are not counted.
  void count(const QByteArray &rBytes) {
    // The operation is the body's first element (the SOAPAction is one for
    // all).
    static const QRegularExpression body(R"re(<(?:[\w-]+:)?Body[^>]*>\s*<(?:[\w-]+:)?(\w+))re");
    for (auto it = body.globalMatch(QString::fromUtf8(rBytes)); it.hasNext();)
      fOperations << it.next().captured(1);
  }

  QTcpServer fServer;
  quint16 fTarget;
  QStringList fOperations;
};

// Each test has its own folder, settings file, relay and frame, while the service process is
// shared. The dialogs are answered by a script that records them in fShown, so a test can check
// both what was asked and that nothing was.
class ExplorerLibraryTest : public ::testing::Test {
protected:
  // Created at the first call and kept until the program ends, so the tests share one process. The
  // test that stops it stands last in the file, because SetUp() has no step that starts it again.
  static tServiceProcessC &Service() {
    static tServiceProcessC service(true);
    return service;
  }

  // The order matters: the settings file is set before the service address is written, so the
  // option lands in the test's own file, and the relay exists before that because its port is part
  // of the address. No frame is made until all of this is in place.
  void SetUp() override {
    ASSERT_TRUE(fRoot.isValid());
    qputenv("VANTOREL_HOME", Home().toLocal8Bit());
    qputenv("VANTOREL_AUDIO", "null");
    QDir().mkpath(Home());
    // The settings file lies beside the home folder and not in it, so tests can expect
    // Listing(Home()) to be empty after a failed or stopped download.
    SetSettingsFile(fRoot.filePath("settings.ini"));
    fRelay.emplace(QUrl(Service().Endpoint()).port());
    WriteOptionString("ServiceURL", fRelay->Endpoint(Service().Endpoint()));
    // The addresses the listings give lead through the relay too.
    QFile config(Service().DataFolder() + "/config.ini");
    // The shared service's configuration is replaced for every test, since each relay listens on a
    // port of its own. The file is flushed and closed when config goes out of scope at the end of
    // SetUp(), before the test body connects.
    ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
    config.write(QString("[service]\nbase_url = \"%1\"\n").arg(fRelay->Base()).toUtf8());
    // Queued answers are used first, in order. With none left, a question gets No and other
    // dialogs get the default answer, so an unexpected dialog does not block the test but still
    // shows up in fShown.
    ui::tDialogServiceC::SetScript([this](const ui::tDialogRequestR &rRequest) {
      fShown.append(rRequest);
      ui::tDialogAnswerR answer;
      if (!fAnswers.isEmpty())
        answer.fAnswer = fAnswers.takeFirst();
      else if (rRequest.fKind == ui::tDialogKindE::eQuestion)
        answer.fAnswer = ui::tAnswerE::eNo;
      return answer;
    });
  }
  void TearDown() override {
    // The frame goes first, while the relay, the dialog script and the test's settings still
    // stand, in case closing it needs them. The script captures this fixture and has to be removed
    // before the fixture is destroyed.
    fFrame.reset();
    ui::tDialogServiceC::SetScript(nullptr);
    SetSettingsFile({});
    qunsetenv("VANTOREL_HOME");
  }

  QString Home() const { return fRoot.filePath("home"); }

  // A frame connected and listed.
  TExplorerFrame &Connected() {
    fFrame = std::make_unique<TExplorerFrame>();
    fFrame->resize(900, 500);
    fFrame->show();
    // The spy is made before connecting so that it cannot miss the signal. The wait is checked
    // with EXPECT because ASSERT returns without a value, which a function returning a reference
    // does not allow.
    QSignalSpy listed(fFrame.get(), &TExplorerFrame::LibraryListed);
    fFrame->ConnectService();
    EXPECT_TRUE(testapp::WaitUntil([&] { return listed.count() > 0; }, 30000));
    return *fFrame;
  }
  // Clicks the category node of rName and waits for its tracks.
  void ClickCategory(const QString &rName) {
    QTreeWidget *tree = fFrame->MusicContent()->Categories();
    const QList<QTreeWidgetItem *> found =
        tree->findItems(rName, Qt::MatchExactly | Qt::MatchRecursive);
    // The name must occur exactly once at any depth of the tree. A failed ASSERT leaves only this
    // helper, and the calling test goes on.
    ASSERT_EQ(found.size(), 1) << rName.toStdString();
    QSignalSpy listed(fFrame.get(), &TExplorerFrame::TracksListed);
    // visualItemRect() gives a place relative to the viewport, so the item has to be scrolled into
    // view for the click to land on it.
    tree->scrollToItem(found[0]);
    const QRect place = tree->visualItemRect(found[0]);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, place.center());
    // Waits only if the click has started a listing. For a category already listed no new signal
    // need come, and waiting for one would run into the 20 second limit.
    if (fFrame->ListedCategory() != found[0]->data(0, Qt::UserRole).toInt() ||
        fFrame->MusicContent()->IsBusy())
      ASSERT_TRUE(testapp::WaitUntil([&] { return listed.count() > 0; }, 20000));
  }
  QStringList Titles(TLibraryContent *rContent) const {
    QStringList titles;
    for (TEntryRow *row : rContent->Rows())
      titles << row->Title()->text();
    return titles;
  }
  TEntryRow *Row(TLibraryContent *rContent, const QString &rTitle) const {
    for (TEntryRow *row : rContent->Rows())
      if (row->Title()->text() == rTitle)
        return row;
    return nullptr;
  }
  // The pointer leads into the frame's own list of tracks, so the tests look the entry up again
  // for each check instead of keeping it across a listing or a download.
  const tGroupX *Entry(const QString &rTitle) const {
    for (const tGroupX &entry : fFrame->Tracks())
      if (entry.Track.songname == rTitle)
        return &entry;
    return nullptr;
  }
  QString Status() const { return fFrame->MusicContent()->StatusText()->text(); }

  QTemporaryDir fRoot;
  std::optional<tCountingRelayC> fRelay;
  std::unique_ptr<TExplorerFrame> fFrame;
  QList<ui::tDialogRequestR> fShown;
  QList<ui::tAnswerE> fAnswers;
};

TEST_F(ExplorerLibraryTest, TemplatesAndTheCategoryTreeAreListedAndACategoryIsListedOnce) {
  TExplorerFrame &frame = Connected();
  EXPECT_EQ(frame.CurrentGroup(), TExplorerFrame::eSelectMusic);
  EXPECT_EQ(fRelay->Count("TemplatesList"), 1);
  EXPECT_EQ(fRelay->Count("CategoryList"), 1);
  EXPECT_EQ(Titles(frame.TemplatesContent()), QStringList{"Pulse"});
  TEntryRow *pulse = Row(frame.TemplatesContent(), "Pulse");
  ASSERT_TRUE(pulse);
  EXPECT_EQ(pulse->Artist()->text(), "   Vantorel");
  EXPECT_FALSE(pulse->MakeProjectButton()->isEnabled());

  QTreeWidget *tree = frame.MusicContent()->Categories();
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  QTreeWidgetItem *root = tree->topLevelItem(0);
  EXPECT_EQ(root->text(0), "My Music Categories");
  EXPECT_TRUE(root->isExpanded());
  // Writes the two levels below the root as one string, so a single comparison covers names, order
  // and nesting. A category without children ends in empty brackets, as in "Samples()".
  QStringList shape;
  for (int i = 0; i < root->childCount(); ++i) {
    QStringList children;
    for (int j = 0; j < root->child(i)->childCount(); ++j)
      children << root->child(i)->child(j)->text(0);
    shape << root->child(i)->text(0) + "(" + children.join(",") + ")";
  }
  EXPECT_EQ(shape, (QStringList{"Electronic(Ambient,Dance)", "Samples()"}));
  EXPECT_FALSE(frame.MusicContent()->IsBusy());

  // The root lists nothing.
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(root).center());
  // Gives a wrongly sent request time to reach the relay; checked at once, the count would be zero
  // either way.
  testapp::ProcessFor(200);
  EXPECT_EQ(fRelay->Count("MusicList"), 0);

  ClickCategory("Dance");
  EXPECT_EQ(Titles(frame.MusicContent()), (QStringList{"Pulse", "Quick Step"}));
  EXPECT_EQ(fRelay->Count("MusicList"), 1);
  ClickCategory("Dance");
  testapp::ProcessFor(300);
  EXPECT_EQ(fRelay->Count("MusicList"), 1) << "the listed category is not asked for again";
  ClickCategory("Ambient");
  EXPECT_EQ(Titles(frame.MusicContent()), QStringList{"Slow Tide"});
  EXPECT_EQ(fRelay->Count("MusicList"), 2);
  for (TEntryRow *row : frame.MusicContent()->Rows()) {
    EXPECT_EQ(row->height(), TEntryRow::cIdleHeight);
    EXPECT_TRUE(row->DownloadButton()->isEnabled());
  }
  EXPECT_TRUE(fShown.isEmpty());
}

TEST_F(ExplorerLibraryTest, ATrackPreviewsPausesResumesAndStopsAndTheStatusBringsItBack) {
  TExplorerFrame &frame = Connected();
  ClickCategory("Ambient");
  TEntryRow *tide = Row(frame.MusicContent(), "Slow Tide");
  ASSERT_TRUE(tide);
  QTest::mouseClick(tide->Title(), Qt::LeftButton);
  EXPECT_EQ(Status(), "Playing:: Slow Tide");
  ASSERT_TRUE(frame.PreviewPlayer());
  // The player is tested for null on every pass because it can disappear while the test waits. If
  // the wait fails, the text of the last dialog is printed as the likely reason.
  ASSERT_TRUE(testapp::WaitUntil(
      [&] { return frame.PreviewPlayer() && frame.PreviewPlayer()->Position() > 300; }, 20000))
      << (fShown.isEmpty() ? "" : fShown.back().fText.toStdString());
  EXPECT_GT(frame.MusicContent()->PreviewBar()->value(), 0);

  QToolButton *play = frame.MusicContent()->PlayButton();
  play->click();
  EXPECT_EQ(Status(), "Paused:: Slow Tide");
  const int paused = frame.PreviewPlayer()->Position();
  testapp::ProcessFor(400);
  EXPECT_EQ(frame.PreviewPlayer()->Position(), paused);
  play->click();
  EXPECT_EQ(Status(), "Playing:: Slow Tide");
  // Measured from the paused position, so what was played before the pause cannot satisfy the
  // check.
  ASSERT_TRUE(testapp::WaitUntil([&] { return frame.PreviewPlayer()->Position() > paused + 200; }));

  // Another category listed: the status text lists the previewed track's
  // again.
  ClickCategory("Samples");
  EXPECT_EQ(Titles(frame.MusicContent()), QStringList{"Pulse"});
  // Made only after "Samples" has been listed, so the signal of that listing is not taken for the
  // one the status text brings about.
  QSignalSpy listed(&frame, &TExplorerFrame::TracksListed);
  frame.MusicContent()->StatusText()->click();
  ASSERT_TRUE(testapp::WaitUntil([&] { return listed.count() > 0; }));
  EXPECT_EQ(Titles(frame.MusicContent()), QStringList{"Slow Tide"});

  frame.StopPreview();
  EXPECT_EQ(Status(), "Stopped:: Slow Tide");
  EXPECT_FALSE(frame.PreviewPlayer());
  EXPECT_EQ(frame.MusicContent()->PreviewBar()->value(), 0);
  // With no player, the play button plays the remembered track again.
  play->click();
  ASSERT_TRUE(frame.PreviewPlayer());
  EXPECT_EQ(Status(), "Playing:: Slow Tide");
  EXPECT_TRUE(fShown.isEmpty());
}

TEST_F(ExplorerLibraryTest, APreviewThatCannotBeFetchedFails) {
  tSlowServerC missing;
  missing.fStatus = 404;
  tPreviewPlayerC player(missing.Url("/library/preview/9.mp3"));
  QSignalSpy failed(&player, &tPreviewPlayerC::Failed);
  player.Start();
  ASSERT_TRUE(testapp::WaitUntil([&] { return failed.count() > 0; }));
  EXPECT_EQ(player.State(), tPreviewPlayerC::eFailed);
  // Garbage instead of an MP3 fails too, once fetched.
  tSlowServerC garbage;
  tPreviewPlayerC noise(garbage.Url("/library/preview/9.mp3"));
  QSignalSpy noiseFailed(&noise, &tPreviewPlayerC::Failed);
  noise.Start();
  ASSERT_TRUE(testapp::WaitUntil([&] { return noiseFailed.count() > 0; }));
}

TEST_F(ExplorerLibraryTest, ADownloadedTrackIsCountedAndMakesAProjectWithItsMusic) {
  TExplorerFrame &frame = Connected();
  ClickCategory("Samples");
  TEntryRow *pulse = Row(frame.MusicContent(), "Pulse");
  ASSERT_TRUE(pulse);
  const int id = Entry("Pulse")->Track.id;
  QSignalSpy chosen(&frame, &TExplorerFrame::OnSelectMusicFile);
  pulse->DownloadButton()->click();
  EXPECT_EQ(pulse->height(), TEntryRow::cDownloadingHeight);
  TDownloadManager *manager = frame.MusicContent()->Manager();
  EXPECT_TRUE(manager->isVisible());
  TDownloadRow *row = manager->Row(QString::number(id));
  ASSERT_TRUE(row);
  ASSERT_TRUE(testapp::WaitUntil([&] { return pulse->MakeProjectButton()->isEnabled(); }, 60000))
      << (fShown.isEmpty() ? "" : fShown.back().fText.toStdString());
  EXPECT_EQ(row->Status()->text(), "  Finished ");
  EXPECT_TRUE(row->CloseButton()->isVisible());
  EXPECT_FALSE(pulse->DownloadButton()->isEnabled());
  EXPECT_TRUE(Entry("Pulse")->Downloaded);
  const QString music = Home() + QString("/Media/%1.mp3").arg(id);
  EXPECT_TRUE(QFileInfo(music).isFile());
  EXPECT_EQ(TrackFile(id), music);
  // The file being ready does not mean the count has reached the service, so the test waits for
  // that request separately.
  ASSERT_TRUE(testapp::WaitUntil([&] { return fRelay->Count("RecordMusicStat") == 1; }));

  pulse->MakeProjectButton()->click();
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen[0][0].toString(), music);
  EXPECT_EQ(chosen[0][1].toInt(), id);

  // Listed again, the track is on disk already.
  ClickCategory("Dance");
  // "Pulse" belongs to both categories. The row is looked up anew because the listing has filled
  // the page again, and the new row has to show the finished download that was started from the
  // other category.
  TEntryRow *again = Row(frame.MusicContent(), "Pulse");
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->MakeProjectButton()->isEnabled());
  EXPECT_FALSE(again->DownloadButton()->isEnabled());
  row->CloseButton()->click();
  // Objects given to deleteLater() are destroyed only when the event loop gets to them. This
  // carries out those deletions now, before the row is looked up.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(manager->Row(QString::number(id))) << "Close removes the ended download's row";
}

TEST_F(ExplorerLibraryTest, ATemplateDownloadedOpensItsProjectAsATemplate) {
  TExplorerFrame &frame = Connected();
  TEntryRow *pulse = Row(frame.TemplatesContent(), "Pulse");
  ASSERT_TRUE(pulse);
  QSignalSpy opened(&frame, &TExplorerFrame::OnOpenProject);
  pulse->DownloadButton()->click();
  ASSERT_TRUE(testapp::WaitUntil([&] { return pulse->MakeProjectButton()->isEnabled(); }, 60000))
      << (fShown.isEmpty() ? "" : fShown.back().fText.toStdString());
  pulse->MakeProjectButton()->click();
  ASSERT_EQ(opened.count(), 1);
  const QString project = opened[0][0].toString();
  EXPECT_TRUE(project.startsWith(Home() + "/")) << project.toStdString();
  EXPECT_TRUE(project.endsWith(".cpf"));
  EXPECT_TRUE(QFileInfo(project).isFile());
  EXPECT_EQ(opened[0][1].toInt(), 1);
  testapp::ProcessFor(200);
  EXPECT_EQ(fRelay->Count("RecordMusicStat"), 0) << "templates are not counted";
}

TEST_F(ExplorerLibraryTest, ClosingWithADownloadRunningAsksAndYesStopsItLeavingNothing) {
  TExplorerFrame &frame = Connected();
  EXPECT_TRUE(frame.CanClose()) << "nothing downloading: no question";
  EXPECT_TRUE(fShown.isEmpty());

  // The download takes its address from the item and goes straight to this server, past the relay.
  // 4 MiB sent in intervals of 50 ms keep it running through both questions.
  tSlowServerC slow;
  slow.fBody = QByteArray(4 << 20, 'z');
  slow.fIntervalMs = 50;
  tLibraryItemR item;
  item.fId = item.fMusicId = 4242;
  item.fUrl = slow.Url("/library/music/4242.zip");
  item.fTitle = "Slow";
  tLibraryDownloadC *download = frame.TrackDownloads().Start(item);
  QSignalSpy progress(download, &tLibraryDownloadC::Progress);
  ASSERT_TRUE(testapp::WaitUntil([&] { return progress.count() > 2; }));

  fAnswers = {ui::tAnswerE::eNo};
  EXPECT_FALSE(frame.CanClose());
  ASSERT_EQ(fShown.size(), 1);
  EXPECT_EQ(fShown[0].fText, "You currently have files that are downloading - do you want to "
                             "stop these downloads and close?");
  EXPECT_EQ(fShown[0].fCaption, "Music Files Downloading");
  EXPECT_EQ(fShown[0].fIcon, tMessageIconE::eInformation);
  // Progress is counted from after the answer, so signals from before the question cannot pass for
  // a download that is still running.
  const int before = progress.count();
  ASSERT_TRUE(testapp::WaitUntil([&] { return progress.count() > before + 2; }))
      << "No keeps the download running";
  EXPECT_TRUE(frame.DownloadsAllowed());

  fAnswers = {ui::tAnswerE::eYes};
  EXPECT_TRUE(frame.CanClose());
  EXPECT_EQ(fShown.size(), 2);
  EXPECT_FALSE(frame.TrackDownloads().IsBusy());
  EXPECT_FALSE(frame.DownloadsAllowed());
  testapp::ProcessFor(100);
  EXPECT_EQ(Listing(Home()), QStringList{}) << "no partial file is left";
}

TEST_F(ExplorerLibraryTest, ADownloadCancelledHalfWayLeavesNoFileAndTheTrackNotDownloaded) {
  fRelay->fSlowArchives = true;
  TExplorerFrame &frame = Connected();
  ClickCategory("Samples");
  TEntryRow *pulse = Row(frame.MusicContent(), "Pulse");
  ASSERT_TRUE(pulse);
  const int id = Entry("Pulse")->Track.id;
  pulse->DownloadButton()->click();
  ASSERT_TRUE(testapp::WaitUntil([&] { return pulse->ProgressBar()->value() > 0; }));
  EXPECT_TRUE(pulse->ProgressText()->text().startsWith("Downloading: "));
  TDownloadRow *row = frame.MusicContent()->Manager()->Row(QString::number(id));
  ASSERT_TRUE(row);
  EXPECT_TRUE(row->Status()->text().startsWith("  Downloading: "));
  pulse->CancelButton()->click();
  ASSERT_TRUE(testapp::WaitUntil([&] { return !pulse->IsDownloading(); }));
  EXPECT_EQ(row->Status()->text(), "  Cancelled::");
  EXPECT_TRUE(row->CloseButton()->isVisible());
  EXPECT_TRUE(pulse->DownloadButton()->isEnabled());
  EXPECT_FALSE(pulse->MakeProjectButton()->isEnabled());
  EXPECT_FALSE(Entry("Pulse")->Downloaded);
  EXPECT_FALSE(TrackFile(id));
  testapp::ProcessFor(100);
  EXPECT_EQ(Listing(Home()), QStringList{});
  EXPECT_EQ(fRelay->Count("RecordMusicStat"), 0);

  // The cancelled row stays under the entry's key; downloaded again, the
  // track gets a row of its own.
  EXPECT_EQ(row->Key(), Entry("Pulse")->Key);
  // The relay reads this switch as bytes arrive, so the second download runs at full speed. The
  // row pointer still names the cancelled row, while Row() with the track's id now finds the new
  // one.
  fRelay->fSlowArchives = false;
  pulse->DownloadButton()->click();
  ASSERT_TRUE(testapp::WaitUntil([&] { return pulse->MakeProjectButton()->isEnabled(); }, 60000));
  TDownloadManager *manager = frame.MusicContent()->Manager();
  ASSERT_EQ(manager->Rows().size(), 2);
  EXPECT_EQ(row->Status()->text(), "  Cancelled::");
  EXPECT_EQ(manager->Row(QString::number(id))->Status()->text(), "  Finished ");
  EXPECT_TRUE(TrackFile(id));
}

TEST_F(ExplorerLibraryTest, ADownloadBrokenOffAsksToRestartYesThenNo) {
  fRelay->fSlowArchives = true;
  fRelay->fCutAfter = 100 << 10;
  TExplorerFrame &frame = Connected();
  ClickCategory("Samples");
  TEntryRow *pulse = Row(frame.MusicContent(), "Pulse");
  ASSERT_TRUE(pulse);
  const int id = Entry("Pulse")->Track.id;
  // Yes starts the download again; the new connection counts its bytes from zero and is cut at 100
  // KiB as well, which brings the second question. No then ends it, so exactly two dialogs are
  // expected.
  fAnswers = {ui::tAnswerE::eYes, ui::tAnswerE::eNo};
  pulse->DownloadButton()->click();
  TDownloadRow *row = frame.MusicContent()->Manager()->Row(QString::number(id));
  ASSERT_TRUE(row);
  ASSERT_TRUE(testapp::WaitUntil([&] { return fShown.size() == 2; }, 30000));
  for (const ui::tDialogRequestR &asked : fShown) {
    EXPECT_EQ(asked.fText, "Failed to complete Download -\r\nPlease check that you are connected "
                           "to the Internet -\r\nWould you like to restart this download?");
    EXPECT_EQ(asked.fCaption, "Download Failed");
    EXPECT_EQ(asked.fIcon, tMessageIconE::eError);
  }
  testapp::ProcessFor(50);
  EXPECT_EQ(row->Status()->text(), "  Failed:: ");
  EXPECT_FALSE(pulse->IsDownloading());
  EXPECT_TRUE(pulse->DownloadButton()->isEnabled());
  EXPECT_FALSE(Entry("Pulse")->Downloaded);
  EXPECT_FALSE(frame.TrackDownloads().Find(id)) << "No forgets the download";
  EXPECT_EQ(Listing(Home()), QStringList{});
}

// The wizard's music page, stood in for by real widgets of the test's own.
struct tWizardPageR {
  // Declared first because the widgets below take it as their parent in their initializers, which
  // run in the order of declaration. It also deletes them, so they need no clean-up of their own.
  QWidget fPage;
  QTreeWidget *fCategories = new QTreeWidget(&fPage);
  QTreeWidget *fTracks = new QTreeWidget(&fPage);
  QPushButton *fPlay = new QPushButton("Play", &fPage);
  QProgressBar *fBar = new QProgressBar(&fPage);
  QLabel *fDescription = new QLabel(&fPage);
  TExplorerFrame::tWizardR Wizard() { return {fCategories, fTracks, fPlay, fBar, fDescription}; }
};

TEST_F(ExplorerLibraryTest, TheWizardBorrowsTheTreeTheListingThePreviewAndADownloadWindow) {
  TExplorerFrame &frame = Connected();
  tWizardPageR page;
  // Disabled here so that the later check proves that choosing a track enables it.
  page.fPlay->setEnabled(false);
  frame.AttachWizard(page.Wizard());
  // By these checks WizardMode() is false while a wizard's widgets are attached and true after
  // DetachWizard().
  EXPECT_FALSE(frame.WizardMode());
  ASSERT_EQ(page.fCategories->topLevelItemCount(), 1);
  EXPECT_EQ(page.fCategories->topLevelItem(0)->text(0), "My Music Categories");
  EXPECT_EQ(page.fCategories->topLevelItem(0)->childCount(), 2);

  // A category clicked in the wizard's tree fills the wizard's list, not
  // the explorer's rows.
  const QList<QTreeWidgetItem *> dance =
      page.fCategories->findItems("Dance", Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_EQ(dance.size(), 1);
  QSignalSpy listed(&frame, &TExplorerFrame::TracksListed);
  // The page is never shown, so the tree's signals are emitted directly instead of clicking with
  // the mouse.
  emit page.fCategories->itemClicked(dance[0], 0);
  ASSERT_TRUE(testapp::WaitUntil([&] { return listed.count() > 0; }));
  ASSERT_EQ(page.fTracks->topLevelItemCount(), 2);
  QTreeWidgetItem *pulse = page.fTracks->topLevelItem(0);
  EXPECT_EQ(pulse->text(0), "Pulse");
  EXPECT_EQ(pulse->text(1), "Vantorel");
  EXPECT_TRUE(frame.MusicContent()->Rows().isEmpty());

  emit page.fTracks->itemEntered(pulse, 0);
  EXPECT_EQ(page.fDescription->text(), frame.WizardTracks()[0].Track.description);
  page.fTracks->setCurrentItem(pulse);
  EXPECT_TRUE(page.fPlay->isEnabled());
  page.fPlay->click();
  ASSERT_TRUE(frame.PreviewPlayer());
  ASSERT_TRUE(testapp::WaitUntil([&] { return page.fBar->value() > 0; }, 20000));
  EXPECT_EQ(frame.MusicContent()->PreviewBar()->value(), 0) << "the wizard's bar, not the page's";

  // Not on disk: the download window, then the file; on disk: at once.
  const MusicType track = frame.WizardTracks()[0].Track;
  QStringList captions;
  QTimer watch;
  // DownloadForWizard() returns only when the download has ended, so the test cannot look at the
  // window in between. This timer fires from the event loop running inside that call and notes the
  // captions once, at the first tick that finds the window.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (TDownload *window = frame.WizardDownload(); window && captions.isEmpty())
      captions << window->windowTitle() << window->Caption()->text();
  });
  watch.start(5);
  EXPECT_TRUE(frame.DownloadForWizard(track));
  EXPECT_FALSE(frame.PreviewPlayer()) << "the download stops the preview";
  EXPECT_EQ(captions, (QStringList{"Download", "Downloading: Pulse"}));
  EXPECT_EQ(TrackFile(track.id), Home() + QString("/Media/%1.mp3").arg(track.id));
  ASSERT_TRUE(testapp::WaitUntil([&] { return fRelay->Count("RecordMusicStat") == 1; }));
  // Emptied so that the watcher would note a window again. The file is on disk by now, and the
  // list staying empty shows that none was opened.
  captions.clear();
  EXPECT_TRUE(frame.DownloadForWizard(track));
  EXPECT_TRUE(captions.isEmpty());

  frame.DetachWizard();
  EXPECT_TRUE(frame.WizardMode());
  EXPECT_TRUE(fShown.isEmpty());
}

TEST_F(ExplorerLibraryTest, AWizardDownloadThatFailsAsksAndNoReturnsFailure) {
  fRelay->fSlowArchives = true;
  fRelay->fCutAfter = 64 << 10;
  TExplorerFrame &frame = Connected();
  tWizardPageR page;
  frame.AttachWizard(page.Wizard());
  QSignalSpy listed(&frame, &TExplorerFrame::TracksListed);
  emit page.fCategories->itemClicked(
      page.fCategories->findItems("Samples", Qt::MatchExactly | Qt::MatchRecursive)[0], 0);
  ASSERT_TRUE(testapp::WaitUntil([&] { return listed.count() > 0; }));
  ASSERT_EQ(frame.WizardTracks().size(), 1);
  // Both answers are queued beforehand because both attempts happen inside the one call below: the
  // first is cut at 64 KiB, Yes starts the second, that is cut too, and No makes the call return
  // false.
  fAnswers = {ui::tAnswerE::eYes, ui::tAnswerE::eNo};
  EXPECT_FALSE(frame.DownloadForWizard(frame.WizardTracks()[0].Track));
  ASSERT_EQ(fShown.size(), 2);
  EXPECT_EQ(fShown[0].fText,
            "Download failed to complete due to errors- Would you like to restart this download?");
  EXPECT_EQ(fShown[0].fCaption, "Download Error");
  EXPECT_EQ(Listing(Home()), QStringList{});
}

TEST_F(ExplorerLibraryTest, AServiceGoneWhenACategoryIsClickedSaysSoAndOffersReconnect) {
  TExplorerFrame &frame = Connected();
  // Only the service stops; the relay still listens. The frame's connection to the relay therefore
  // succeeds, the relay's own connection to the service is refused, and the relay then aborts the
  // client.
  Service().Stop();
  ClickCategory("Dance");
  ASSERT_EQ(fShown.size(), 1);
  EXPECT_EQ(fShown[0].fText,
            "Connection to the server failed- Please try to reconnect to the service!");
  EXPECT_EQ(fShown[0].fCaption, "Vantorel Server Notification");
  EXPECT_TRUE(frame.MusicContent()->Rows().isEmpty());
  EXPECT_FALSE(frame.MusicContent()->IsBusy());
  // Both library pages have to show the lost connection, although only a music category was
  // clicked.
  for (TLibraryPage *page : {frame.MusicPage(), frame.TemplatesPage()}) {
    EXPECT_EQ(page->State(), TLibraryPage::eNotConnected);
    EXPECT_TRUE(page->ReconnectButton()->isEnabled());
  }
}

} // namespace
