// The editor's document without a window: opening, saving, the changed
// state, undo and the recovery file, as the window and the wizard use them.

#include "project/ProgramHome.h"
#include "support/Files.h"
#include "support/SampleProject.h"
#include "support/TestApp.h"

#include "app/document/Document.h"
#include "project/Event.h"
#include "project/Project.h"
#include "project/history/RecoveryFile.h"
#include "project/history/RecoveryWriter.h"
#include "project/history/UndoHistory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using app::tDocumentC;
using app::tOpenE;

class DocumentTest : public ::testing::Test {
protected:
  QString CopySample(const std::vector<std::pair<QString, QString>> &rEdits = {},
                     const QString &rName = "sample") {
    return testfiles::CopySample(fDir.path(), rEdits, rName);
  }

  // Writes the recovery file now and returns a copy of it, as a crash
  // would leave it.
  QString CrashCopy() {
    fDocument.RecoveryWriter().Tick();
    fDocument.RecoveryWriter().WaitForWrites();
    EXPECT_TRUE(fDocument.RecoveryFile().Exists());
    // Alone in a folder of its own, as the next start finds it.
    const QString folder = fDir.filePath(QString("crash-%1").arg(++fCrashes));
    EXPECT_TRUE(QDir().mkpath(folder));
    const QString copy = QDir(folder).filePath("recovery-1-1.cpf");
    EXPECT_TRUE(QFile::copy(fDocument.RecoveryFile().Path(), copy));
    return copy;
  }

  // What a second editor makes of the recovery file rCopy.
  void ExpectRecovered(const QString &rCopy, const QString &rOriginal) {
    const auto left = tRecoveryFileC::FindLeft(QFileInfo(rCopy).path());
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].fOriginalFileName, rOriginal);
    tDocumentC other(fDir.filePath("other"));
    const tProjectC &project = other.Project();
    ASSERT_TRUE(
        other.Recover(left[0].fPath, left[0].fOriginalFileName, left[0].fRelativePaths).Opened());
    EXPECT_EQ(other.FileName(), rOriginal);
    EXPECT_TRUE(other.IsChanged());
    EXPECT_EQ(project.SnapshotBytes(), fProject.SnapshotBytes());
    EXPECT_EQ(other.IsRelative(), fDocument.IsRelative()) << "the paths' form is recovered too";
  }

  QTemporaryDir fDir;
  tDocumentC fDocument{fDir.filePath("recovery")};
  tProjectC &fProject = fDocument.Project();
  int fCrashes = 0;
};

// Opening: what each kind of file leaves, the message that says why, and
// that a refused file never leaves half a project or its name behind.
TEST_F(DocumentTest, OpenResults) {
  struct tCaseR {
    const char *fName;
    std::vector<std::pair<QString, QString>> fEdits;
    tOpenE fResult;
    const char *fMessage; // part of it
  };
  const std::vector<tCaseR> cases = {
      {"opens", {}, tOpenE::eOpened, ""},
      {"missing music", {{"pulse.mp3", "gone.mp3"}}, tOpenE::eGaveUp, "Cannot find music file"},
      {"not a project", {{"CorvestaProject", "Other"}}, tOpenE::eFailed, "CorvestaProject"},
      {"damaged", {{"</CorvestaProject>.*", ""}}, tOpenE::eFailed, "line"},
  };
  for (const tCaseR &c : cases) {
    SCOPED_TRACE(c.fName);
    // A changed project before each open: nothing of it may survive.
    fDocument.New();
    fDocument.Apply("Fade In", [](tProjectC &rProject) { rProject.fFadeIn = true; });
    const QString path = CopySample(c.fEdits, QString("case%1").arg(&c - cases.data()));
    const app::tOpenResultR result = fDocument.Open(path);
    EXPECT_EQ(result.fResult, c.fResult);
    EXPECT_TRUE(result.fMessage.contains(c.fMessage)) << result.fMessage.toStdString();
    EXPECT_FALSE(fDocument.IsChanged());
    EXPECT_FALSE(fDocument.CanUndo());
    if (c.fResult == tOpenE::eOpened) {
      EXPECT_EQ(fDocument.FileName(), path);
      EXPECT_EQ(fProject.Count(), 10);
    } else {
      EXPECT_TRUE(fDocument.FileName().isEmpty());
      EXPECT_TRUE(fDocument.NeedsName());
      EXPECT_EQ(fProject.Count(), 0);
      EXPECT_TRUE(fProject.fMusicFile.isEmpty());
    }
  }
}

// A photo the project cannot read is left out: the project then differs
// from its file, which a save would make permanent.
TEST_F(DocumentTest, AnUnreadablePhotoLeavesTheProjectChanged) {
  const QString path = CopySample();
  QFile photo(QFileInfo(path).absolutePath() + "/photos/" +
              QDir(QFileInfo(path).absolutePath() + "/photos").entryList(QDir::Files).first());
  ASSERT_TRUE(photo.open(QIODevice::WriteOnly | QIODevice::Truncate));
  photo.write("not a picture");
  photo.close();
  ASSERT_TRUE(fDocument.Open(path).Opened());
  ASSERT_TRUE(testapp::WaitUntil([&] { return fProject.Count() == 9; }));
  EXPECT_TRUE(testapp::WaitUntil([&] { return fDocument.IsChanged(); }));
}

// Saving, under the same name and under another, and the relative-paths
// flag; after each, a crash leaves a recovery file that brings back the
// work under the project's current name.
TEST_F(DocumentTest, SaveSaveAsRelativeAndRecoveryAfterEach) {
  const QString path = CopySample();
  ASSERT_TRUE(fDocument.Open(path).Opened());

  fDocument.Apply("Fade In", [](tProjectC &rProject) { rProject.fFadeIn = !rProject.fFadeIn; });
  EXPECT_TRUE(fDocument.IsChanged());
  ExpectRecovered(CrashCopy(), path);
  fDocument.SaveTo(path);
  EXPECT_FALSE(fDocument.IsChanged());
  EXPECT_FALSE(fDocument.RecoveryFile().Exists());

  // Save As: the new name is the project's own from now on, also for the
  // recovery file, so that a recovered Save never overwrites the old file.
  const QString other = fDir.filePath("elsewhere.cpf");
  fDocument.SaveTo(other);
  EXPECT_EQ(fDocument.FileName(), other);
  EXPECT_EQ(fProject.fFileName, other);
  fDocument.Apply("Fade Out", [](tProjectC &rProject) { rProject.fFadeOut = !rProject.fFadeOut; });
  ExpectRecovered(CrashCopy(), other);

  // The relative-paths flag is a change of its own, saved and recovered.
  fDocument.SaveTo(other);
  ASSERT_TRUE(fDocument.IsRelative()) << "the sample is written with relative paths";
  fDocument.SetRelative(false);
  EXPECT_TRUE(fDocument.IsChanged());
  fDocument.SetRelative(true);
  EXPECT_FALSE(fDocument.IsChanged());
  fDocument.SetRelative(false);
  ExpectRecovered(CrashCopy(), other);
  fDocument.SetRelative(true);
  fDocument.SaveTo(other);
  EXPECT_FALSE(fDocument.IsChanged());
  EXPECT_FALSE(
      testfiles::ReadBytes(other).contains(QDir::toNativeSeparators(fDir.path()).toLatin1()))
      << "relative paths hold no folder above the file";
}

// A project saved with relative paths opens with the flag set, so that the
// next save keeps it relative and the folder can still move.
TEST_F(DocumentTest, ARelativeProjectStaysRelative) {
  const QString path = CopySample();
  ASSERT_TRUE(fDocument.Open(path).Opened());
  ASSERT_FALSE(fProject.fMusicFile.isEmpty());
  ASSERT_TRUE(testfiles::ReadBytes(path).contains("<MusicFile>pulse.mp3</MusicFile>"))
      << "the sample is written with relative paths";
  EXPECT_TRUE(fDocument.IsRelative());
  EXPECT_FALSE(fDocument.IsChanged());
  fDocument.Apply("Fade In", [](tProjectC &rProject) { rProject.fFadeIn = !rProject.fFadeIn; });
  fDocument.SaveTo(path);
  EXPECT_TRUE(testfiles::ReadBytes(path).contains("<MusicFile>pulse.mp3</MusicFile>"));
}

// Undo back to the saved state clears the changed state; undoing and
// redoing never records a step of its own (redo stays possible).
TEST_F(DocumentTest, UndoBackToTheSavedStateAndRedo) {
  ASSERT_TRUE(fDocument.Open(CopySample()).Opened());
  const QByteArray opened = fProject.SnapshotBytes();
  fDocument.Apply("Fade In", [](tProjectC &rProject) { rProject.fFadeIn = !rProject.fFadeIn; });
  fDocument.NameNextStep("Set Start");
  fProject.fStart = 1234;
  fDocument.Changed();
  EXPECT_EQ(fDocument.UndoText(), "Set Start");
  testapp::ProcessFor(10);
  EXPECT_EQ(fDocument.History().Count(), 2);

  fDocument.Undo();
  fDocument.Undo();
  testapp::ProcessFor(10);
  EXPECT_FALSE(fDocument.IsChanged());
  EXPECT_EQ(fProject.SnapshotBytes(), opened);
  EXPECT_TRUE(fDocument.CanRedo());
  EXPECT_EQ(fDocument.RedoText(), "Fade In");
  fDocument.Redo();
  fDocument.Redo();
  testapp::ProcessFor(10);
  EXPECT_EQ(fProject.fStart, 1234);
  EXPECT_TRUE(fDocument.IsChanged());
  EXPECT_FALSE(fDocument.CanRedo());
}

// The notifications of a drag (a grip crossing many beats) make one step.
TEST_F(DocumentTest, AGestureIsOneStep) {
  ASSERT_TRUE(fDocument.Open(CopySample()).Opened());
  fDocument.BeginGesture();
  for (int time = 100; time <= 1000; time += 100) {
    fDocument.NameNextStep("Set Start");
    fProject.fStart = time;
    fDocument.Changed();
    testapp::ProcessFor(2);
  }
  EXPECT_EQ(fDocument.History().Count(), 0);
  fDocument.EndGesture();
  EXPECT_EQ(fDocument.History().Count(), 1);
  EXPECT_EQ(fDocument.UndoText(), "Set Start");
}

// Pending defaults follow their event by its id: a photo moved before it
// loads still gets them, and another photo moved onto its old time does not.
TEST_F(DocumentTest, PendingDefaultsFollowTheirEvent) {
  ASSERT_TRUE(fDocument.Open(CopySample()).Opened());
  ASSERT_TRUE(testapp::WaitUntil([&] { return fProject.AllLoaded(); }));
  const int dropped = fProject.TimeAt(0), other = fProject.TimeAt(1);
  const int droppedId = fProject.EventAt(0)->Id(), otherId = fProject.EventAt(1)->Id();
  fDocument.AddPendingDefaults(droppedId);
  fProject.MoveEvent(dropped, dropped + 1);
  fProject.MoveEvent(other, dropped);
  QList<int> applied;
  EXPECT_TRUE(fDocument.ApplyPendingDefaults([&](tEventC &rEvent) { applied << rEvent.Id(); }));
  EXPECT_EQ(applied, QList<int>{droppedId});
  EXPECT_FALSE(applied.contains(otherId));
  EXPECT_EQ(fDocument.PendingDefaultsCount(), 0);
}

// The start-up's wish to open a file: Save asks for a name while it stands,
// and any project the person opens or starts replaces it.
TEST_F(DocumentTest, APendingOpenNeedsANameAndYieldsToThePerson) {
  const QString path = CopySample();
  fDocument.SetPendingOpen(path);
  EXPECT_TRUE(fDocument.NeedsName());
  fDocument.New();
  EXPECT_TRUE(fDocument.PendingOpen().isEmpty());
  fDocument.SetPendingOpen(path);
  ASSERT_TRUE(fDocument.Open(path).Opened());
  EXPECT_TRUE(fDocument.PendingOpen().isEmpty());
  EXPECT_FALSE(fDocument.NeedsName());
}

} // namespace
