// The window and the explorer's library, against the real reference service
// (seeded): a downloaded track's "Make a Project" gives the window its music
// with the track's id, a downloaded template opens as a template, and
// closing with a download running asks the explorer after the question
// about saving.

#include "support/MainFixture.h"
#include "support/ServiceProcess.h"
#include "support/SlowHttpServer.h"
#include "support/TestApp.h"

#include "app/document/Document.h"
#include "online/SignIn.h"
#include "online/downloads/LibraryDownloads.h"
#include "project/Project.h"
#include "project/options/Options.h"
#include "ui/explorer/TExplorerFrame.h"
#include "ui/explorer/TLibraryContent.h"
#include "ui/library/TEntryRow.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

namespace {

class MainLibrary : public tMainFixtureC {
protected:
  // The process starts on the first call and is shared by the tests of this class, so whatever one
  // test changes in the service is still there for the next.
  static tServiceProcessC &Service() {
    static tServiceProcessC service(true);
    return service;
  }
  // The options are written before MakeMain() because the sign-in begins as the window starts. The
  // wait sits in an EXPECT: a time-out marks the test failed but still returns the explorer.
  TExplorerFrame &Listed() {
    WriteOptionBool("DisableWizard", true);
    WriteOptionString("ServiceURL", Service().Endpoint());
    TMain &main = MakeMain();
    TExplorerFrame &explorer = *main.ExplorerFrame();
    EXPECT_TRUE(testapp::WaitUntil(
        [&] {
          return explorer.MusicContent()->Categories()->topLevelItemCount() == 1 &&
                 !explorer.MusicContent()->IsBusy();
        },
        30000));
    return explorer;
  }
  // Matches the exact title and takes the first of several equal ones; with none it gives nullptr,
  // so callers assert before using the row.
  static TEntryRow *Row(TLibraryContent *rContent, const QString &rTitle) {
    for (TEntryRow *row : rContent->Rows())
      if (row->Title()->text() == rTitle)
        return row;
    return nullptr;
  }
};

TEST_F(MainLibrary, ATrackDownloadedMakesAProjectOnItsMusicAndId) {
  TExplorerFrame &explorer = Listed();
  QTreeWidget *tree = explorer.MusicContent()->Categories();
  // The search is recursive because the tree has a single top-level item and "Samples" may lie
  // below it.
  const QList<QTreeWidgetItem *> samples =
      tree->findItems("Samples", Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_EQ(samples.size(), 1);
  // The spy is set up before ListCategory(), so a signal sent during that call is counted too.
  QSignalSpy listed(&explorer, &TExplorerFrame::TracksListed);
  explorer.ListCategory(samples[0]);
  ASSERT_TRUE(testapp::WaitUntil([&] { return listed.count() > 0; }));
  TEntryRow *pulse = Row(explorer.MusicContent(), "Pulse");
  ASSERT_TRUE(pulse);
  // The id comes from the first listed track, so the test relies on "Pulse" heading the category.
  const int id = explorer.Tracks()[0].Track.id;
  pulse->DownloadButton()->click();
  ASSERT_TRUE(testapp::WaitUntil([&] { return pulse->MakeProjectButton()->isEnabled(); }, 60000));
  pulse->MakeProjectButton()->click();
  ASSERT_TRUE(WaitLoaded() || fMain->IsMusicLoaded());
  ASSERT_TRUE(testapp::WaitUntil([&] { return fMain->IsMusicLoaded(); }, 60000));
  // The file is named by the track's id, not its title: id 12 gives Media/12.mp3 under
  // VANTOREL_HOME.
  EXPECT_EQ(fMain->Project().fMusicFile,
            qEnvironmentVariable("VANTOREL_HOME") + QString("/Media/%1.mp3").arg(id));
  EXPECT_EQ(fMain->Project().fMusicID, id);
}

TEST_F(MainLibrary, ATemplateDownloadedOpensInTheWindowAsATemplate) {
  TExplorerFrame &explorer = Listed();
  // Listed() waits for the music content only, so the template rows must have arrived by then as
  // well.
  TEntryRow *pulse = Row(explorer.TemplatesContent(), "Pulse");
  ASSERT_TRUE(pulse);
  pulse->DownloadButton()->click();
  ASSERT_TRUE(testapp::WaitUntil([&] { return pulse->MakeProjectButton()->isEnabled(); }, 60000));
  pulse->MakeProjectButton()->click();
  ASSERT_TRUE(WaitLoaded());
  EXPECT_TRUE(fMain->Document().IsFromTemplate());
  EXPECT_TRUE(fMain->FileName().startsWith(qEnvironmentVariable("VANTOREL_HOME") + "/"))
      << fMain->FileName().toStdString();
  EXPECT_TRUE(fMain->FileName().endsWith(".cpf"));
}

TEST_F(MainLibrary, ClosingWithADownloadRunningAsksTheExplorerAfterSaving) {
  TExplorerFrame &explorer = Listed();
  tSlowServerC slow;
  // 4 << 20 is 4,194,304 bytes; the download has to outlast the first close(), as IsBusy() is
  // checked after it.
  slow.fBody = QByteArray(4 << 20, 'z');
  slow.fIntervalMs = 50;
  tLibraryItemR item;
  item.fId = item.fMusicId = 777;
  item.fUrl = slow.Url("/library/music/777.zip");
  item.fTitle = "Slow";
  explorer.TrackDownloads().Start(item);
  ASSERT_TRUE(testapp::WaitUntil([&] { return !slow.fRequests.isEmpty(); }));

  // The answer is queued before close(), which asks its question before it returns. A single
  // request shows that no save question came with it.
  fAnswers.push_back({ui::tAnswerE::eNo});
  EXPECT_FALSE(fMain->close());
  EXPECT_TRUE(fMain->isVisible());
  ASSERT_EQ(fRequests.size(), 1);
  EXPECT_EQ(fRequests[0].fCaption, "Music Files Downloading");
  EXPECT_TRUE(explorer.TrackDownloads().IsBusy());

  fAnswers.push_back({ui::tAnswerE::eYes});
  EXPECT_TRUE(fMain->close());
  EXPECT_FALSE(explorer.TrackDownloads().IsBusy());
}

} // namespace
