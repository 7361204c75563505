// The editor keeps the person's work: start-up that gives up, damaged
// lyrics and music, previews, drags of the range, the save question and the
// recovery file, each on the real window.

#include "support/ChildProgram.h"
#include "support/Files.h"
#include "support/MainFixture.h"
#include "support/TestApp.h"

#include "app/document/Document.h"
#include "ui/controls/TPhotoTimeline.h"
#include "ui/controls/TScaleRuler.h"
#include "ui/explorer/TExplorerFrame.h"
#include "ui/preview/TPreview.h"

#include "project/Project.h"
#include "project/history/RecoveryFile.h"
#include "project/history/RecoveryWriter.h"
#include "project/history/UndoHistory.h"
#include "project/options/Options.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

bool AnyContains(const QStringList &rTexts, const QString &rPart) {
  for (const QString &text : rTexts)
    if (text.contains(rPart))
      return true;
  return false;
}
} // namespace

class MainDocument : public tMainFixtureC {
protected:
  bool StartUpDone() const {
    const auto *startup = fMain->findChild<QTimer *>("fLoadTimer");
    return testapp::WaitUntil([startup] { return !startup->isActive(); }, 10000);
  }
  void Preview() {
    QTimer::singleShot(300, fMain.get(), [this] { fMain->Preview()->close(); });
    QTest::mouseClick(Child<QPushButton>("fPreviewBtn"), Qt::LeftButton);
  }
};

// Start-up's last project whose music is gone: a new project under no name,
// so that a save asks for one and the last project's file stays as it was.
TEST_F(MainDocument, AStartUpThatGivesUpLeavesANewProjectUnderNoName) {
  const QString last = CopySample({{"pulse.mp3</MusicFile>", "gone.mp3</MusicFile>"}}, "last");
  const QByteArray before = testfiles::ReadBytes(last);
  WriteOptionBool("DisableWizard", true);
  WriteOptionString("LastProject", last);
  TMain &main = MakeMain();
  ASSERT_TRUE(StartUpDone());
  ASSERT_TRUE(testapp::WaitUntil([&] { return !Messages().isEmpty(); }));
  EXPECT_TRUE(Messages().front().startsWith("Could not open last.cpf: its music "))
      << Messages().front().toStdString();
  EXPECT_TRUE(main.FileName().isEmpty());
  EXPECT_EQ(main.windowTitle(), "Vantorel - <new>");
  Item("fSaveItem")->trigger(); // the name is asked for, and not given
  EXPECT_EQ(CountRequests(ui::tDialogKindE::eSaveFile), 1);
  EXPECT_EQ(testfiles::ReadBytes(last), before);
}

// Damaged lyrics are left out with a message that names them; the project
// stays as opened.
TEST_F(MainDocument, DamagedLyricsAreLeftOutAndTheProjectStays) {
  WriteOptionBool("DisableWizard", true);
  TMain &main = MakeMain();
  const QString path = CopySample();
  QFile lyrics(QFileInfo(path).absolutePath() + "/pulse.kml");
  ASSERT_TRUE(lyrics.open(QIODevice::WriteOnly | QIODevice::Truncate));
  lyrics.write("<karaoke><unclosed>");
  lyrics.close();
  ASSERT_TRUE(OpenLoaded(path));
  EXPECT_EQ(main.FileName(), path);
  EXPECT_EQ(main.Project().Count(), 10);
  EXPECT_TRUE(main.IsMusicLoaded());
  EXPECT_FALSE(main.IsChanged());
  ASSERT_TRUE(testapp::WaitUntil([&] { return AnyContains(Messages(), "pulse.kml"); }, 3000))
      << Messages().join('|').toStdString();
}

// A preview that settles a random movement in the project changed it: the
// title says so, and once saved the same movement comes back.
TEST_F(MainDocument, APreviewThatSettlesARandomMovementChangesTheProject) {
  TMain &main = Open({{"<Random>0</Random>", "<Random>1</Random>"}});
  ASSERT_FALSE(main.IsChanged());
  Preview();
  EXPECT_TRUE(main.IsChanged());
  EXPECT_TRUE(main.windowTitle().endsWith('*'));
  Item("fSaveItem")->trigger();
  EXPECT_FALSE(main.IsChanged());
  EXPECT_TRUE(testfiles::ReadBytes(main.FileName()).contains("<Descriptor>"));
  const QString path = main.FileName();
  ASSERT_TRUE(OpenLoaded(path));
  Preview();
  EXPECT_FALSE(main.IsChanged()) << "the stored movement plays as it is";
}

// Dragging the start grip across many beats is one undo step.
TEST_F(MainDocument, DraggingTheStartGripIsOneStep) {
  TMain &main = Open();
  main.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  TScaleRuler *ruler = main.ScaleRuler();
  const int steps = main.Document().History().Count();
  const int start = ruler->StartTime();
  const int y = ruler->height() / 2;
  const int from = main.PhotoTimeline()->TimeToX(start);
  QTest::mousePress(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(from, y));
  for (int dx = 5; dx <= 200; dx += 5)
    QTest::mouseMove(ruler, QPoint(from + dx, y), 5);
  QTest::mouseRelease(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(from + 200, y));
  testapp::ProcessFor(50);
  ASSERT_GT(ruler->StartTime(), start) << "the grip moved";
  EXPECT_EQ(main.Document().History().Count(), steps + 1);
  EXPECT_EQ(Item("fUndoItem")->text(), "&Undo Set Start");
  Item("fUndoItem")->trigger();
  EXPECT_EQ(main.Project().fStart, start);
}

// The close button on a photo deletes it as "Delete", and a click that
// changes nothing makes no step.
TEST_F(MainDocument, ThePhotoCloseButtonIsADeleteStep) {
  TMain &main = Open();
  TPhotoTimeline *timeline = main.PhotoTimeline();
  const int steps = main.Document().History().Count();
  QTest::mouseClick(timeline, Qt::LeftButton, Qt::NoModifier,
                    QPoint(timeline->TimeToX(4000) + 20, timeline->height() / 2));
  testapp::ProcessFor(20);
  EXPECT_EQ(main.Document().History().Count(), steps);
  const int count = main.Project().Count();
  timeline->DeletePhoto(4000);
  testapp::ProcessFor(20);
  ASSERT_EQ(main.Project().Count(), count - 1);
  EXPECT_EQ(Item("fUndoItem")->text(), "&Undo Delete");
}

// Closing while a video is being made: Cancel keeps the window and the
// video goes on to its end.
TEST_F(MainDocument, CancelToTheSaveQuestionKeepsTheVideoGoing) {
  TMain &main = Open();
  Item("fFadeInItem")->trigger();
  ASSERT_TRUE(main.IsChanged());
  QSignalSpy finished(&main, &TMain::VideoFinished);
  fAnswers.push_back(FileAnswer(fDir.filePath("video.mp4")));
  Item("fMakeLocalItem")->trigger();
  ASSERT_TRUE(main.IsEncoding());
  fAnswers.push_back({ui::tAnswerE::eCancel, {}});
  EXPECT_FALSE(main.close());
  EXPECT_TRUE(main.IsEncoding());
  ASSERT_TRUE(testapp::WaitUntil([&] { return finished.count() == 1; }, 180000));
  EXPECT_TRUE(finished.front()[1].toString().isEmpty()) << "written, not cancelled";
  EXPECT_FALSE(finished.front()[2].toBool());
  EXPECT_TRUE(QFile::exists(fDir.filePath("video.mp4")));
}

// Yes to the save question on closing, with a save that fails: the message
// says why, the window stays with its changes and their recovery file, and
// a save that then works lets it close.
TEST_F(MainDocument, ASaveThatFailsOnClosingKeepsTheWindowAndTheChanges) {
  TMain &main = Open();
  app::tDocumentC &document = main.Document();
  document.RecoveryWriter().SetDelay(20);
  Item("fFadeInItem")->trigger();
  ASSERT_TRUE(main.IsChanged());
  const QString recovery = document.RecoveryFile().Path();
  ASSERT_TRUE(testapp::WaitUntil([&] { return QFile::exists(recovery); }, 5000));
  document.RecoveryWriter().WaitForWrites();
  // A folder where the project's file was: the save cannot be written.
  const QString project = document.FileName();
  ASSERT_TRUE(QFile::remove(project));
  ASSERT_TRUE(QDir().mkpath(project + "/x"));

  fAnswers.push_back({ui::tAnswerE::eYes, {}});
  EXPECT_FALSE(main.close());
  EXPECT_TRUE(main.isVisible());
  EXPECT_TRUE(main.IsChanged());
  EXPECT_TRUE(AnyContains(Messages(), "Could not save")) << Messages().join('|').toStdString();
  EXPECT_TRUE(QFile::exists(recovery)) << "the changes can still be recovered";

  ASSERT_TRUE(QDir(project).removeRecursively());
  fAnswers.push_back({ui::tAnswerE::eYes, {}});
  EXPECT_TRUE(main.close());
  EXPECT_TRUE(QFileInfo(project).isFile());
}

// The recovery file follows a change within seconds; a write that fails is
// told once; No to the save question takes the file away.
TEST_F(MainDocument, RecoveryFollowsChangesAndSaysWhenItCannot) {
  TMain &main = Open();
  app::tDocumentC &document = main.Document();
  document.RecoveryWriter().SetDelay(20);
  Item("fFadeInItem")->trigger();
  const QString recovery = document.RecoveryFile().Path();
  ASSERT_TRUE(testapp::WaitUntil([&] { return QFile::exists(recovery); }, 5000));
  document.RecoveryWriter().WaitForWrites();

  // A folder in the file's place: no write succeeds.
  document.DiscardRecovery();
  ASSERT_TRUE(QDir().mkpath(recovery + "/x"));
  Item("fFadeOutItem")->trigger();
  ASSERT_TRUE(testapp::WaitUntil(
      [&] { return AnyContains(Messages(), "could not be kept for recovery"); }, 5000));
  // In plain words, without the recovery file's own name.
  EXPECT_TRUE(Messages().contains("Your unsaved changes could not be kept for recovery after a "
                                  "crash (it is a folder, not a file). Save the project to keep "
                                  "them."))
      << Messages().join('|').toStdString();
  Item("fFadeOutItem")->trigger();
  testapp::ProcessFor(200);
  int told = 0;
  for (const QString &message : Messages())
    told += message.contains("could not be kept for recovery");
  EXPECT_EQ(told, 1);
  ASSERT_TRUE(QDir(recovery).removeRecursively());

  Item("fFadeOutItem")->trigger();
  ASSERT_TRUE(testapp::WaitUntil([&] { return QFile::exists(recovery); }, 5000));
  document.RecoveryWriter().WaitForWrites();
  fAnswers.push_back({ui::tAnswerE::eNo, {}});
  Item("fNewItem")->trigger();
  EXPECT_FALSE(QFile::exists(recovery));
}

// Undo and redo bring the fade menu's checks along, and a dropped photo's
// defaults belong to the drop's step.
TEST_F(MainDocument, UndoBringsTheChecksAndTheDropsDefaults) {
  WriteOptionInt("DefaultEffect", 0);     // the first movement preset
  WriteOptionInt("DefaultTransition", 0); // the first transition preset
  TMain &main = Open();
  QAction *fadeIn = Item("fFadeInItem");
  const bool was = fadeIn->isChecked();
  fadeIn->trigger();
  Item("fUndoItem")->trigger();
  EXPECT_EQ(fadeIn->isChecked(), was);
  Item("fRedoItem")->trigger();
  EXPECT_EQ(fadeIn->isChecked(), !was);

  const QString photo = QDir(fDir.path()).filePath("sample/photos/02-ocean.jpg");
  const int time = 14000;
  ASSERT_TRUE(DropOnTimeline(main, photo, main.PhotoTimeline()->TimeToX(time)));
  ASSERT_TRUE(testapp::WaitUntil([&] {
    const tEventC *event = main.Project().EventAtTime(time);
    return event && event->Effect() && event->Transition();
  }));
  EXPECT_EQ(Item("fUndoItem")->text(), "&Undo Drop Photo");
  Item("fUndoItem")->trigger();
  EXPECT_EQ(main.Project().EventAtTime(time), nullptr);
  Item("fRedoItem")->trigger();
  const tEventC *event = main.Project().EventAtTime(time);
  ASSERT_NE(event, nullptr);
  EXPECT_NE(event->Effect(), nullptr);
  EXPECT_NE(event->Transition(), nullptr);
}

// The message about photos left out waits until the loading box has
// closed: a message box under a modal box would hold the window.
TEST_F(MainDocument, PhotosLeftOutAreToldOnceTheLoadingBoxHasClosed) {
  WriteOptionBool("DisableWizard", true);
  TMain &main = MakeMain();
  const QString path = CopySample();
  QFile photo(QFileInfo(path).absolutePath() + "/photos/02-ocean.jpg");
  ASSERT_TRUE(photo.open(QIODevice::WriteOnly | QIODevice::Truncate));
  photo.write("not a picture");
  photo.close();
  QList<bool> boxOpen;
  ui::tDialogServiceC::SetScript([&](const ui::tDialogRequestR &rRequest) {
    fRequests.push_back(rRequest);
    boxOpen << main.IsLoadingBoxOpen();
    return ui::tDialogAnswerR{};
  });
  ASSERT_TRUE(OpenLoaded(path));
  ASSERT_TRUE(testapp::WaitUntil([&] { return AnyContains(Messages(), "02-ocean.jpg"); }, 5000));
  EXPECT_FALSE(boxOpen.contains(true));
}

// Damaged track files, each told in a message that names the file: music
// that does not open leaves the project as it was (here a new one); music
// that holds no sound loads
// as silence and says so; a beat map that does not read is left out.
TEST_F(MainDocument, DamagedMusicAndBeatMapsAreTold) {
  QByteArray silentWave;
  {
    QTemporaryDir dir;
    const QString wave = dir.filePath("silent.wav");
    ASSERT_EQ(testapp::RunProgram("ffmpeg", {"-v", "quiet", "-f", "lavfi", "-i",
                                             "anullsrc=r=44100:cl=stereo", "-t", "0", "-y", wave}),
              0);
    silentWave = testfiles::ReadBytes(wave);
  }
  struct tCaseR {
    const char *fName, *fFile;
    QByteArray fBytes;
    const char *fMessage;
    bool fKeepsProject;
  };
  const tCaseR cases[] = {
      {"music that is no music", "pulse.mp3", QByteArray(4096, 'x'), "pulse.mp3", false},
      {"music without sound", "pulse.mp3", silentWave, "pulse.mp3 holds no sound", true},
      {"beat map", "pulse.czm", QByteArray(4096, 'x'), "pulse.czm", true},
  };
  WriteOptionBool("DisableWizard", true);
  TMain &main = MakeMain();
  ASSERT_TRUE(StartUpDone());
  for (const tCaseR &c : cases) {
    SCOPED_TRACE(c.fName);
    fRequests.clear();
    const QString path = CopySample({}, QString("case%1").arg(&c - cases));
    QFile file(QFileInfo(path).absolutePath() + "/" + c.fFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(c.fBytes);
    file.close();
    emit main.ExplorerFrame()->OnOpenProject(path, 0);
    ASSERT_TRUE(testapp::WaitUntil([&] { return !Messages().isEmpty(); }, 10000));
    testapp::ProcessFor(200);
    SCOPED_TRACE(Messages().join('|').toStdString());
    EXPECT_TRUE(AnyContains(Messages(), c.fMessage));
    EXPECT_FALSE(main.IsLoadingBoxOpen());
    EXPECT_EQ(main.FileName().isEmpty(), !c.fKeepsProject);
    EXPECT_EQ(main.Project().Count(), c.fKeepsProject ? 10 : 0);
  }
}
