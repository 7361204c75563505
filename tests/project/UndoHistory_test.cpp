// Undo and redo over real projects with real photos and the real kinds:
// every kind of edit comes back exactly (the saved files compared byte for
// byte), photos come back from the image cache, the saved state, the redo
// steps a new edit drops, and the bounds.

#include "ProgramHome.h"
#include "imaging/TestPhotos.h"
#include "project/Event.h"
#include "project/Project.h"
#include "project/history/UndoHistory.h"
#include "project/kinds/KindRegistry.h"
#include "render/kinds/RegisterKinds.h"
#include "render/kinds/TextOverlay.h"
#include "support/Files.h"
#include "support/TestApp.h"

#include "QtTestPrinters.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace testphotos;

namespace {
class UndoHistoryTest : public ::testing::Test {
protected:
  void SetUp() override {
    fProject.Clear();
    fProject.fMusicFile = fDir.filePath("song.mp3");
    fProject.fMapFile = fDir.filePath("song.czm");
    fProject.fStart = 1000;
    fProject.fStop = 20000;
    fProject.fUploadTitle = "Tom & Jerry <live>";
    for (int i = 0; i < 3; ++i)
      ASSERT_TRUE(WriteJpeg(PhotoPath(i), 320 + 40 * i, 240, i));
    Add(1000, 0);
    tEventC *second = Add(3000, 1);
    second->SetTransition(FindTransitionClass("alpha_dissolve")->fCreate());
    second->SetEffect(FindEffectClass("ken_burns")->fCreatePreset(1, 0, 0));
    Add(5000, 2)->fRotate = 3;
    ASSERT_TRUE(testapp::WaitUntil([&] { return fProject.AllLoaded(); }));
  }
  QString PhotoPath(int rIndex) const { return fDir.filePath(QString("p%1.jpg").arg(rIndex)); }
  tEventC *Add(int rTime, int rPhoto) {
    auto *event = new tEventC;
    event->fFileName = PhotoPath(rPhoto);
    fProject.AddEvent(rTime, event);
    return event;
  }
  // The file a save would write now.
  QByteArray Saved(const char *rName) {
    const QString path = fDir.filePath(rName);
    fProject.SaveToFile(path);
    return testfiles::ReadBytes(path);
  }
  QTemporaryDir fDir;
  tProjectC fProject;
};
} // namespace

// Each kind of edit the editor makes: undone, the project saves to the same
// bytes as before it; redone, to the same bytes as after it.
TEST_F(UndoHistoryTest, EveryKindOfEditIsUndoneAndRedoneExactly) {
  const auto at = [this](int rTime) { return fProject.EventAtTime(rTime); };
  const struct {
    const char *fName;
    std::function<void()> fEdit;
  } cases[] = {
      {"Drop Photo", [&] { Add(7000, 0); }},
      {"Drop Photo", [&] { Add(3000, 2); }}, // onto a photo, which goes
      {"Move Photo", [&] { fProject.MoveEvent(3000, 4000); }},
      {"Move Photo", [&] { fProject.MoveEvent(1000, 5000); }}, // onto a photo
      {"Delete", [&] { fProject.RemoveEvent(3000); }},
      {"Rotate", [&] { at(5000)->Rotate(); }},
      {"Effect",
       [&] { at(1000)->SetEffect(FindEffectClass("ken_burns")->fCreatePreset(3, 0, 0)); }},
      {"Effect", [&] { at(3000)->SetEffect(nullptr); }},
      {"Transition",
       [&] { at(3000)->SetTransition(FindTransitionClass("spin_transition")->fCreatePreset(2)); }},
      {"Transition",
       [&] { at(5000)->SetTransition(FindTransitionClass("Shape_transition")->fCreatePreset(1)); }},
      {"Caption",
       [&] {
         auto overlay = std::make_unique<tTextOverlayC>();
         overlay->fText = QString::fromUtf8("Grüße – 写真");
         overlay->fPosition = tTextOverlayC::eTop;
         at(1000)->SetOverlay(std::move(overlay));
       }},
      {"Fade In", [&] { fProject.fFadeIn = !fProject.fFadeIn; }},
      {"Fade Out", [&] { fProject.fFadeOut = !fProject.fFadeOut; }},
      {"Set Start", [&] { fProject.fStart = 2500; }},
      {"Set Stop", [&] { fProject.fStop = -1; }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fName);
    tUndoHistoryC history(fProject);
    const QByteArray before = Saved("before.cpf");
    c.fEdit();
    ASSERT_TRUE(history.Record(c.fName));
    const QByteArray after = Saved("after.cpf");
    ASSERT_NE(before, after);
    EXPECT_EQ(history.UndoText(), c.fName);
    EXPECT_FALSE(history.CanRedo());

    history.Undo();
    EXPECT_EQ(Saved("undone.cpf"), before);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(history.RedoText(), c.fName);
    EXPECT_TRUE(history.IsUnchanged());

    history.Redo();
    EXPECT_EQ(Saved("redone.cpf"), after);
    EXPECT_FALSE(history.IsUnchanged());

    // Back to the fixture's project for the next case.
    history.Undo();
    EXPECT_EQ(Saved("reset.cpf"), before);
  }
}

// The image cache keeps every photo put until the project is cleared, so an
// undone delete shows its photo at once, without the file: decoding it
// again would fail and remove the event.
TEST_F(UndoHistoryTest, PhotosComeBackFromTheCacheWithoutDecoding) {
  tUndoHistoryC history(fProject);
  fProject.RemoveEvent(3000);
  ASSERT_TRUE(history.Record("Delete"));
  ASSERT_TRUE(QFile::remove(PhotoPath(1)));

  history.Undo();
  tEventC *event = fProject.EventAtTime(3000);
  ASSERT_NE(event, nullptr);
  EXPECT_TRUE(event->fLoaded);
  EXPECT_EQ(event->PhotoWidth(), 1024);
  EXPECT_TRUE(fProject.AllLoaded());
  // Longer than the load timer: nothing is queued that could fail.
  testapp::ProcessFor(800);
  ASSERT_NE(fProject.EventAtTime(3000), nullptr);
  EXPECT_EQ(fProject.Count(), 3);
}

// A snapshot keeps what the file does not hold as it was: the file name
// and the relative-paths choice, so a save after an undo writes the same
// relative file.
TEST_F(UndoHistoryTest, FileNameAndRelativePathsStay) {
  const QString file = fDir.filePath("project.cpf");
  fProject.fFileName = file;
  fProject.fRelativePaths = true;
  tUndoHistoryC history(fProject);
  const QByteArray before = Saved("relative.cpf");
  ASSERT_TRUE(before.contains("<File>p0.jpg</File>"));
  fProject.RemoveEvent(1000);
  ASSERT_TRUE(history.Record("Delete"));
  history.Undo();
  EXPECT_EQ(fProject.fFileName, file);
  EXPECT_TRUE(fProject.fRelativePaths);
  EXPECT_EQ(Saved("relative.cpf"), before);
  EXPECT_EQ(fProject.EventAtTime(1000)->fFileName, PhotoPath(0));
}

TEST_F(UndoHistoryTest, ANewEditDropsTheStepsThatCouldBeRedone) {
  tUndoHistoryC history(fProject);
  fProject.EventAtTime(1000)->Rotate();
  ASSERT_TRUE(history.Record("Rotate"));
  fProject.RemoveEvent(5000);
  ASSERT_TRUE(history.Record("Delete"));
  history.Undo();
  ASSERT_EQ(history.RedoText(), "Delete");

  fProject.MoveEvent(3000, 3500);
  ASSERT_TRUE(history.Record("Move Photo"));
  EXPECT_FALSE(history.CanRedo());
  EXPECT_EQ(history.Count(), 2);
  EXPECT_EQ(history.UndoText(), "Move Photo");
  // The deleted photo was brought back by the undo and stays.
  EXPECT_NE(fProject.EventAtTime(5000), nullptr);
  history.Undo();
  EXPECT_EQ(history.UndoText(), "Rotate");
  EXPECT_NE(fProject.EventAtTime(3000), nullptr);
}

// Notifications that arrive with nothing changed (a move onto its own time)
// make no step; nor does the project's own change notification during an
// undo, when a listener records on every change.
TEST_F(UndoHistoryTest, NoStepWithoutAChange) {
  tUndoHistoryC history(fProject);
  fProject.MoveEvent(3000, 3000);
  EXPECT_FALSE(history.Record("Move Photo"));
  EXPECT_FALSE(history.CanUndo());

  QObject::connect(&fProject, &tProjectC::OnChange, &history,
                   [&history] { history.Record("Change"); });
  fProject.RemoveEvent(1000);
  fProject.Changed();
  ASSERT_EQ(history.UndoText(), "Change");
  history.Undo();
  EXPECT_EQ(history.Count(), 1);
  EXPECT_TRUE(history.CanRedo());
  EXPECT_NE(fProject.EventAtTime(1000), nullptr);
}

// Saving marks a state, not a step: undoing back to it, or editing back to
// it by hand, reports the project unchanged; saving keeps the history.
TEST_F(UndoHistoryTest, TheSavedStateIsUnchangedHoweverItIsReached) {
  tUndoHistoryC history(fProject);
  int heard = 0;
  QObject::connect(&history, &tUndoHistoryC::OnHistoryChange, [&heard] { ++heard; });
  EXPECT_TRUE(history.IsUnchanged());

  fProject.EventAtTime(1000)->Rotate();
  history.Record("Rotate");
  EXPECT_FALSE(history.IsUnchanged());
  history.SetSaved();
  EXPECT_TRUE(history.IsUnchanged());
  EXPECT_TRUE(history.CanUndo());

  fProject.MoveEvent(3000, 3500);
  history.Record("Move Photo");
  EXPECT_FALSE(history.IsUnchanged());
  history.Undo();
  EXPECT_TRUE(history.IsUnchanged());
  history.Undo();
  EXPECT_FALSE(history.IsUnchanged()); // before the saved state
  history.Redo();
  EXPECT_TRUE(history.IsUnchanged());

  fProject.MoveEvent(3000, 3500);
  history.Record("Move Photo");
  fProject.MoveEvent(3500, 3000);
  history.Record("Move Photo");
  EXPECT_TRUE(history.IsUnchanged());
  EXPECT_EQ(history.Count(), 3);
  // The menu heard of every record, save, undo and redo.
  EXPECT_GE(heard, 8);

  // A recovered project has no saved state until it is saved.
  history.Reset(false);
  EXPECT_FALSE(history.IsUnchanged());
  EXPECT_FALSE(history.CanUndo());
  history.SetSaved();
  EXPECT_TRUE(history.IsUnchanged());
}

// A change that follows from the last edit (a dropped photo's default kinds,
// given once it has loaded) belongs to that edit's step.
TEST_F(UndoHistoryTest, AmendFoldsAFollowingChangeIntoTheLastStep) {
  tUndoHistoryC history(fProject);
  const QByteArray before = fProject.SnapshotBytes();
  Add(9000, 2);
  history.Record("Drop Photo");
  fProject.EventAtTime(9000)->SetTransition(FindTransitionClass("alpha_dissolve")->fCreate());
  history.Amend();
  const QByteArray after = fProject.SnapshotBytes();
  EXPECT_EQ(history.Count(), 1);

  history.Undo();
  EXPECT_EQ(fProject.SnapshotBytes(), before);
  history.Redo();
  EXPECT_EQ(fProject.SnapshotBytes(), after);
  ASSERT_NE(fProject.EventAtTime(9000)->Transition(), nullptr);
}

// The oldest steps go beyond the step bound or the byte bound; the newest
// ones still undo in order down to where the kept history begins.
TEST_F(UndoHistoryTest, TheHistoryIsBounded) {
  tUndoHistoryC history(fProject);
  history.SetLimits(3, qint64(1) << 30);
  std::vector<QByteArray> states{fProject.SnapshotBytes()};
  for (int i = 1; i <= 5; ++i) {
    fProject.fStart = 1000 + i;
    ASSERT_TRUE(history.Record(QString("Set Start %1").arg(i)));
    states.push_back(fProject.SnapshotBytes());
  }
  EXPECT_EQ(history.Count(), 3);
  for (int i = 4; i >= 2; --i) {
    history.Undo();
    EXPECT_EQ(fProject.SnapshotBytes(), states[i]);
  }
  EXPECT_FALSE(history.CanUndo());

  // Room for less than one state: only the newest step stays.
  history.SetLimits(100, 10);
  fProject.fStart = 7;
  history.Record("Set Start");
  EXPECT_EQ(history.Count(), 1);
  history.Undo();
  EXPECT_EQ(fProject.SnapshotBytes(), states[2]);
}
