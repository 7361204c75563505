// The person's own song in the editor: "Open Music File..." for everyone,
// the beats of a song without a beat map found under the progress box (and
// kept for the next time), the search cancelled, music files dropped on the
// waveform, songs that do not open or end early, and photos dropped where
// there are no beats.

#include "support/GeneratedSong.h"
#include "support/MainFixture.h"
#include "support/TestApp.h"

#include "ui/controls/TGraphicSound.h"
#include "ui/controls/TPhotoTimeline.h"
#include "ui/controls/TScaleRuler.h"
#include "ui/dialogs/TProgress.h"

#include "media/TrackFiles.h"
#include "project/Project.h"
#include "project/options/Options.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>

using ui::tAnswerE;
using ui::tDialogKindE;

namespace {
ui::tDialogAnswerR Answer(tAnswerE rAnswer) {
  ui::tDialogAnswerR answer;
  answer.fAnswer = rAnswer;
  return answer;
}

// Sends a drag of rUrls as a file manager makes it to rTarget; true when
// the drop was taken.
bool DropFiles(QWidget *rTarget, const QStringList &rPaths) {
  QMimeData data;
  QList<QUrl> urls;
  for (const QString &path : rPaths)
    urls << QUrl::fromLocalFile(path);
  data.setUrls(urls);
  const QPoint point(rTarget->width() / 2, rTarget->height() / 2);
  QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(rTarget, &enter);
  if (!enter.isAccepted())
    return false;
  QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(rTarget, &move);
  QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(rTarget, &drop);
  return drop.isAccepted();
}
} // namespace

class MainMusic : public tMainFixtureC {
protected:
  // The window after start-up, with no project.
  TMain &Start() {
    WriteOptionBool("DisableWizard", true);
    TMain &main = MakeMain();
    EXPECT_TRUE(
        testapp::WaitUntil([&] { return !Child<QTimer>("fLoadTimer")->isActive(); }, 10000));
    return main;
  }

  // Watches the progress box while the window works: its texts, and a
  // press on its Cancel once it shows when rCancel.
  void WatchProgress(TMain &rMain, bool rCancel) {
    auto *watch = new QTimer(fMain.get());
    watch->setInterval(5);
    QObject::connect(watch, &QTimer::timeout, [this, &rMain, rCancel] {
      TProgress *box = rMain.Progress();
      if (!box->isVisible())
        return;
      if (!fSteps.contains(box->Step()))
        fSteps << box->Step();
      if (rCancel && !fCancelPressed) {
        fCancelPressed = true;
        QTest::mouseClick(box->CancelButton(), Qt::LeftButton);
      }
    });
    watch->start();
  }

  QString Song(const QString &rName, double rSeconds = 12.0, int rSeed = 0) {
    const QString path = fDir.filePath(rName);
    EXPECT_TRUE(testfiles::WriteSong(path, rSeconds, rSeed));
    return path;
  }

  QStringList fSteps;
  bool fCancelPressed = false;
};

// "Open Music File..." is there for everyone; a song without a map has its
// beats found under the progress box and saved, the ruler shows them as for
// a library track, and the next open of the song finds the saved map.
TEST_F(MainMusic, AnOwnSongHasItsBeatsFoundOnceAndKept) {
  TMain &main = Start();
  QAction *openMusic = Item("fOpenMusicItem");
  ASSERT_NE(openMusic, nullptr);
  EXPECT_TRUE(openMusic->isVisible());
  EXPECT_FALSE(Item("fMakeUploadItem")->isVisible()) << "the admin items stay hidden";

  const QString song = Song("my song.mp3");
  ASSERT_TRUE(FindTrackFiles(song).fMapFile.isEmpty());
  WatchProgress(main, false);
  fAnswers.push_back(FileAnswer(song));
  openMusic->trigger();
  ASSERT_TRUE(WaitLoaded());
  EXPECT_EQ(fRequests.front().fKind, tDialogKindE::eOpenFile);
  EXPECT_TRUE(fRequests.front().fFilter.contains("*.flac"));
  EXPECT_TRUE(fSteps.contains("Finding the beats...")) << fSteps.join('|').toStdString();
  EXPECT_FALSE(main.IsFindingBeats());
  EXPECT_TRUE(main.isEnabled());

  const QString map = DetectedMapPath(song);
  ASSERT_TRUE(QFileInfo::exists(map));
  EXPECT_EQ(QFileInfo(main.Project().fMapFile).absoluteFilePath(),
            QFileInfo(map).absoluteFilePath());
  EXPECT_EQ(main.Project().fMusicFile, song);
  EXPECT_GE(main.ScaleRuler()->Markers().Count(), 18) << "two beats a second";
  EXPECT_TRUE(main.GraphicSound()->ShowMarkers());
  // A photo dropped on the song lands on a beat.
  EXPECT_TRUE(DropOnTimeline(main, VANTOREL_SOURCE_DIR "/resources/sample/photos/01-dawn.jpg",
                             main.PhotoTimeline()->width() / 2, true));
  EXPECT_EQ(main.Project().Count(), 1);

  // The second open finds the map: no search, the same markers.
  const int markers = main.ScaleRuler()->Markers().Count();
  const QDateTime saved = QFileInfo(map).lastModified();
  fSteps.clear();
  fAnswers.push_back(Answer(tAnswerE::eNo)); // the save question
  main.MusicSelected(song, -1);
  ASSERT_TRUE(WaitLoaded());
  EXPECT_TRUE(fSteps.isEmpty()) << fSteps.join('|').toStdString();
  EXPECT_EQ(main.ScaleRuler()->Markers().Count(), markers);
  EXPECT_EQ(QFileInfo(map).lastModified(), saved);
  EXPECT_EQ(main.Project().Count(), 0);
}

// Cancel in the progress box: the song opens without markers, no map is
// saved, and the person is told that photos need beats; a photo dropped on
// it then says why it is not taken.
TEST_F(MainMusic, ACancelledSearchOpensTheSongWithoutBeatsAndSaysSo) {
  TMain &main = Start();
  const QString song = Song("long song.mp3", 60.0);
  WatchProgress(main, true);
  main.MusicSelected(song, -1);
  ASSERT_TRUE(WaitLoaded());
  EXPECT_TRUE(fCancelPressed);
  EXPECT_FALSE(QFileInfo::exists(DetectedMapPath(song)));
  EXPECT_EQ(main.Project().fMusicFile, song);
  EXPECT_TRUE(main.Project().fMapFile.isEmpty());
  EXPECT_EQ(main.ScaleRuler()->Markers().Count(), 0);
  ASSERT_TRUE(testapp::WaitUntil([&] { return !Messages().isEmpty(); }, 5000));
  EXPECT_EQ(Messages().last(),
            "The search for the beats of long song.mp3 was cancelled. Photos are placed on the "
            "beats, so none can be added to this music; open it again with \"Open Music "
            "File...\" to find them.");

  fRequests.clear();
  EXPECT_FALSE(DropOnTimeline(main, VANTOREL_SOURCE_DIR "/resources/sample/photos/01-dawn.jpg",
                              main.PhotoTimeline()->width() / 2));
  ASSERT_TRUE(testapp::WaitUntil([&] { return !Messages().isEmpty(); }, 5000));
  EXPECT_EQ(Messages(), QStringList{"long song.mp3 has no beats, and photos are placed on the "
                                    "beats of the music. Open it again with \"Open Music "
                                    "File...\" to find its beats."});
  EXPECT_EQ(main.Project().Count(), 0);
}

// A music file dropped from a file manager on the waveform, or on the
// timeline, becomes the project's music; other files are not taken there.
TEST_F(MainMusic, AMusicFileDroppedOnTheWaveformOrTimelineOpensIt) {
  TMain &main = Start();
  const QString first = Song("first.wav", 8.0);
  const QString second = Song("second.ogg", 8.0, 1);
  EXPECT_FALSE(DropFiles(main.GraphicSound(), {fDir.filePath("nothing.txt")}));
  EXPECT_FALSE(DropFiles(main.GraphicSound(), {first, second})) << "one song at a time";

  EXPECT_TRUE(DropFiles(main.GraphicSound(), {first}));
  ASSERT_TRUE(testapp::WaitUntil([&] { return main.Project().fMusicFile == first; }, 30000));
  ASSERT_TRUE(WaitLoaded());
  EXPECT_GT(main.ScaleRuler()->Markers().Count(), 0);

  fAnswers.push_back(Answer(tAnswerE::eNo)); // the save question
  EXPECT_TRUE(DropFiles(main.PhotoTimeline(), {second}));
  ASSERT_TRUE(testapp::WaitUntil([&] { return main.Project().fMusicFile == second; }, 30000));
  ASSERT_TRUE(WaitLoaded());
  EXPECT_TRUE(main.IsMusicLoaded());
}

// A song that does not open is told by name, and the project open before
// stays as it was; a song cut short is opened and told where it ends.
TEST_F(MainMusic, BrokenAndTruncatedSongs) {
  TMain &main = Open();
  Item("fFadeInItem")->trigger();
  const QString title = main.windowTitle();
  const QByteArray before = main.Project().SnapshotBytes();

  const QString corrupt = fDir.filePath("corrupt.mp3");
  {
    QFile file(corrupt);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(20000, '\x5a'));
  }
  fAnswers.push_back(Answer(tAnswerE::eNo)); // the save question
  main.MusicSelected(corrupt, -1);
  ASSERT_EQ(Messages().size(), 2) << Messages().join('|').toStdString();
  EXPECT_EQ(Messages()[1], "Could not open corrupt.mp3: it is not a music file, or it is damaged.");
  EXPECT_EQ(main.windowTitle(), title);
  EXPECT_EQ(main.Project().SnapshotBytes(), before);
  EXPECT_TRUE(main.IsMusicLoaded());
  EXPECT_FALSE(main.IsFindingBeats());

  // Forty seconds of which a fifth of one is left, with a beat map of its
  // own (no search for beats in so little).
  const QString whole = Song("whole.mp3", 40.0);
  QFile wholeFile(whole);
  ASSERT_TRUE(wholeFile.open(QIODevice::ReadOnly));
  const QString truncated = fDir.filePath("truncated.mp3");
  {
    QFile file(truncated);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(wholeFile.read(4000));
  }
  ASSERT_TRUE(QDir().mkpath(QFileInfo(DetectedMapPath(truncated)).absolutePath()));
  ASSERT_TRUE(
      QFile::copy(VANTOREL_SOURCE_DIR "/resources/sample/pulse.czm", DetectedMapPath(truncated)));
  fRequests.clear();
  fAnswers.push_back(Answer(tAnswerE::eNo));
  main.MusicSelected(truncated, -1);
  ASSERT_TRUE(WaitLoaded());
  const QRegularExpression announced(
      R"(^The music in truncated\.mp3 ends after 0:00\.[1-3] of its 0:40; the rest is silent\.$)");
  const auto told = [&] {
    const QStringList messages = Messages();
    return std::any_of(messages.begin(), messages.end(),
                       [&](const QString &r) { return announced.match(r).hasMatch(); });
  };
  EXPECT_TRUE(testapp::WaitUntil(told, 5000)) << Messages().join('|').toStdString();
  EXPECT_EQ(main.Project().fMusicFile, truncated);
}
