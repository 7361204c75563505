// The recovery file: one left by a real process killed with SIGKILL is
// found and restores the project under its own file name; a running
// process's file is never offered; clean exits, saves and discards remove
// it; the timer writes it only while there are unsaved changes.

#include "ProgramHome.h"
#include "imaging/TestPhotos.h"
#include "project/Event.h"
#include "project/Project.h"
#include "project/history/RecoveryFile.h"
#include "project/history/RecoveryWriter.h"
#include "render/kinds/RegisterKinds.h"
#include "support/ChildProgram.h"
#include "support/Files.h"
#include "support/TestApp.h"

#include "QtTestPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace testphotos;

namespace {
class RecoveryFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    fFolder = fDir.filePath("home");
    ASSERT_TRUE(QDir().mkpath(fFolder));
    fPhoto = fDir.filePath("photo.jpg");
    ASSERT_TRUE(WriteJpeg(fPhoto, 64, 48));
    fProject.Clear();
  }
  // Starts the crashing editor; returns its recovery file's path once it
  // is written (the child keeps running).
  QString StartChild(const QString &rOriginal, const QString &rSnapshot) {
    fChildren.push_back(std::make_unique<testapp::tChildProgramC>(
        RECOVERY_FILE_WRITER, QStringList{fFolder, rOriginal, fPhoto, rSnapshot}));
    return fChildren.back()->ReadLine();
  }
  // SIGKILL: no destructor, no clean-up; the lock file stays behind.
  void KillChild() { ASSERT_TRUE(fChildren.back()->Kill()); }

  QTemporaryDir fDir;
  QString fFolder, fPhoto;
  tProjectC fProject;
  std::vector<std::unique_ptr<testapp::tChildProgramC>> fChildren;
};
} // namespace

TEST_F(RecoveryFileTest, AKilledProcessesFileIsFoundAndRestored) {
  const QString original = fDir.filePath(QString::fromUtf8("Ferien Ü 写真.cpf"));
  const QString snapshot = fDir.filePath("snapshot.cpf");
  const QString left = StartChild(original, snapshot);
  ASSERT_TRUE(QFile::exists(left));
  // While its process runs, the file is not left behind.
  EXPECT_TRUE(tRecoveryFileC::FindLeft(fFolder).isEmpty());

  KillChild();
  ASSERT_TRUE(QFile::exists(left));
  const QList<tRecoveryFileC::tLeftR> found = tRecoveryFileC::FindLeft(fFolder);
  ASSERT_EQ(found.size(), 1);
  EXPECT_EQ(found[0].fPath, left);
  EXPECT_EQ(found[0].fOriginalFileName, original);
  EXPECT_EQ(tRecoveryFileC::Question(found[0]),
            "Vantorel did not close properly. Restore the unsaved changes of " + original + "?");

  {
    tRecoveryFileC own(fFolder);
    own.Restore(found[0], fProject);
    EXPECT_EQ(fProject.fFileName, original);
    EXPECT_EQ(fProject.SnapshotBytes(), testfiles::ReadBytes(snapshot));
    EXPECT_EQ(fProject.Count(), 2);
    // The changes are now this process's to keep: its own file holds them
    // and the left one is gone.
    EXPECT_TRUE(own.Exists());
    EXPECT_FALSE(QFile::exists(left));
    EXPECT_TRUE(tRecoveryFileC::FindLeft(fFolder).isEmpty());
    // The restored photos load as those of an opened project do.
    EXPECT_TRUE(testapp::WaitUntil([&] { return fProject.AllLoaded(); }));
    EXPECT_EQ(fProject.Count(), 2);
  }
  // A clean exit leaves nothing, lock files included.
  EXPECT_TRUE(QDir(fFolder).entryList(QDir::Files).isEmpty());
}

TEST_F(RecoveryFileTest, NoMeansTheLeftFileGoes) {
  ASSERT_FALSE(StartChild(QString(), fDir.filePath("snapshot.cpf")).isEmpty());
  KillChild();
  const auto found = tRecoveryFileC::FindLeft(fFolder);
  ASSERT_EQ(found.size(), 1);
  EXPECT_EQ(found[0].fOriginalFileName, QString());
  EXPECT_EQ(tRecoveryFileC::Question(found[0]),
            "Vantorel did not close properly. Restore the unsaved changes of <new>?");
  tRecoveryFileC::Discard(found[0]);
  EXPECT_TRUE(tRecoveryFileC::FindLeft(fFolder).isEmpty());
  EXPECT_TRUE(QDir(fFolder).entryList(QDir::Files).isEmpty());
}

// Two editors at once: each writes its own file, and neither takes the
// other's for left; this process's own file is not offered either.
TEST_F(RecoveryFileTest, RunningEditorsKeepTheirOwnFiles) {
  fProject.fFileName = fDir.filePath("mine.cpf");
  tRecoveryFileC own(fFolder);
  own.Write(fProject);
  const QString other = StartChild(fDir.filePath("other.cpf"), fDir.filePath("snapshot.cpf"));
  ASSERT_FALSE(other.isEmpty());
  EXPECT_NE(other, own.Path());
  EXPECT_TRUE(tRecoveryFileC::FindLeft(fFolder).isEmpty());
  own.Write(fProject);
  EXPECT_TRUE(QFile::exists(other));

  KillChild();
  const auto found = tRecoveryFileC::FindLeft(fFolder);
  ASSERT_EQ(found.size(), 1);
  EXPECT_EQ(found[0].fPath, other);
}

TEST_F(RecoveryFileTest, WriteHoldsTheProjectAndRemoveTakesItAway) {
  auto *event = new tEventC;
  event->fFileName = fPhoto;
  fProject.AddEvent(1500, event);
  fProject.fFileName = fDir.filePath("a.cpf");
  fProject.fRelativePaths = true; // the recovery file holds full paths all the same
  tRecoveryFileC recovery(fFolder);
  EXPECT_FALSE(recovery.Exists());
  recovery.Write(fProject);
  ASSERT_TRUE(recovery.Exists());

  tProjectC read;
  read.Clear();
  read.LoadFromFile(recovery.Path());
  EXPECT_EQ(read.SnapshotBytes(), fProject.SnapshotBytes());
  EXPECT_EQ(read.EventAtTime(1500)->fFileName, fPhoto);

  fProject.RemoveEvent(1500);
  recovery.Write(fProject);
  read.Clear();
  read.LoadFromFile(recovery.Path());
  EXPECT_EQ(read.Count(), 0);

  recovery.Remove(); // saved or discarded
  EXPECT_FALSE(recovery.Exists());
  EXPECT_TRUE(QDir(fFolder).entryList(QDir::Files).isEmpty());
}

// A write that cannot be made is reported; the next one works again.
TEST_F(RecoveryFileTest, AWriteThatCannotBeMadeThrows) {
  tRecoveryFileC recovery(fDir.filePath("blocked"));
  // The program's folder is a file: nothing can be created in it.
  ASSERT_TRUE(QFile(fDir.filePath("blocked")).open(QIODevice::WriteOnly));
  EXPECT_THROW(recovery.Write(fProject), std::runtime_error);

  tRecoveryFileC other(fFolder);
  other.Write(fProject);
  const QByteArray before = testfiles::ReadBytes(other.Path());
  // Its place taken by a folder that the new file cannot replace.
  ASSERT_TRUE(QFile::remove(other.Path()));
  ASSERT_TRUE(QDir().mkpath(other.Path() + "/x"));
  fProject.fStart = 4321;
  EXPECT_THROW(other.Write(fProject), std::runtime_error);
  EXPECT_TRUE(QDir(other.Path() + "/x").exists());
  EXPECT_TRUE(QDir(other.Path()).removeRecursively());
  other.Write(fProject);
  EXPECT_NE(testfiles::ReadBytes(other.Path()), before);
}

// The writer writes a change within its delay while the project has unsaved
// changes, and the changes that follow; the file goes once there are none. A
// failure is reported once per run of failures, and the next change tries
// again.
TEST_F(RecoveryFileTest, TheWriterFollowsChangesWhileThereAreUnsavedOnes) {
  bool unsaved = false;
  tRecoveryFileC recovery(fFolder);
  tRecoveryWriterC writer(
      recovery, fProject, [&] { return unsaved; }, 20);
  QStringList failed;
  QObject::connect(&writer, &tRecoveryWriterC::OnWriteFailed,
                   [&failed](tRecoveryWriterC *, const QString &rMessage) { failed << rMessage; });
  writer.Changed();
  testapp::ProcessFor(100);
  EXPECT_FALSE(recovery.Exists());

  unsaved = true;
  fProject.fStart = 1234;
  writer.Changed();
  ASSERT_TRUE(testapp::WaitUntil([&] { return recovery.Exists(); }));
  fProject.fStart = 5678;
  // Unchanged projects are not written again by a tick without a change.
  testapp::ProcessFor(60);
  EXPECT_FALSE(testfiles::ReadBytes(recovery.Path()).contains("<Start>5678</Start>"));
  writer.Changed();
  EXPECT_TRUE(testapp::WaitUntil(
      [&] { return testfiles::ReadBytes(recovery.Path()).contains("<Start>5678</Start>"); }));

  unsaved = false;
  writer.Changed();
  EXPECT_TRUE(testapp::WaitUntil([&] { return !recovery.Exists(); }));

  ASSERT_TRUE(QDir().mkpath(recovery.Path() + "/x"));
  unsaved = true;
  for (int i = 0; i < 3; ++i) {
    fProject.fStart = 100 + i;
    writer.Changed();
    testapp::ProcessFor(60);
    writer.WaitForWrites();
  }
  EXPECT_TRUE(testapp::WaitUntil([&] { return !failed.isEmpty(); }));
  testapp::ProcessFor(50);
  EXPECT_EQ(failed.count(), 1);
  EXPECT_TRUE(failed.first().contains(recovery.Path())) << failed.first().toStdString();
  EXPECT_TRUE(QDir(recovery.Path()).removeRecursively());
  writer.Changed();
  EXPECT_TRUE(testapp::WaitUntil([&] { return recovery.Exists(); }));
}
