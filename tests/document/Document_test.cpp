// The editor's document without a window: opening, saving, the changed
// state, undo and the recovery file, as the window and the wizard use them.

#include "project/ProgramHome.h"
#include "support/Files.h"
#include "support/SampleProject.h"
#include "support/TestApp.h"

#include "support/GeneratedSong.h"
#include "support/ReadOnlyFolder.h"

#include "app/document/BeatMapJob.h"
#include "app/document/Document.h"
#include "app/document/FileMessages.h"
#include "media/BeatMap.h"
#include "media/TrackFiles.h"
#include "project/Event.h"
#include "project/Project.h"
#include "project/history/RecoveryFile.h"
#include "project/history/RecoveryWriter.h"
#include "project/history/UndoHistory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdlib>
#include <cstring>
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

// Opening: a file that opens replaces the project; one that does not is
// told in a message that names it, and leaves the work as it was, changes
// and all, since nothing of the current project goes before the new one
// stands.
TEST_F(DocumentTest, OpenResults) {
  struct tCaseR {
    const char *fName;
    std::vector<std::pair<QString, QString>> fEdits;
    QByteArray fMusic; // the music file's bytes, when it is to be spoilt
    tOpenE fResult;
    const char *fMessage; // a regular expression, %1 the file's name
  };
  const std::vector<tCaseR> cases = {
      {"opens", {}, {}, tOpenE::eOpened, ""},
      {"missing music",
       {{"pulse.mp3", "gone.mp3"}},
       {},
       tOpenE::eGaveUp,
       R"(^Could not open %1: its music \S+gone\.mp3 cannot be found\.$)"},
      {"music that is no music",
       {},
       QByteArray(4096, 'x'),
       tOpenE::eGaveUp,
       R"(^Could not open %1: its music \S+pulse\.mp3 cannot be read \(it is not a music )"
       R"(file, or it is damaged\)\.$)"},
      {"not a project",
       {{"CorvestaProject", "Other"}},
       {},
       tOpenE::eFailed,
       R"(^Could not open %1: it is not a Vantorel project\.$)"},
      {"damaged",
       {{"</CorvestaProject>.*", ""}},
       {},
       tOpenE::eFailed,
       R"(^Could not open %1: the file is damaged \(line \d+\)\.$)"},
  };
  const QString first = CopySample({}, "first");
  for (const tCaseR &c : cases) {
    SCOPED_TRACE(c.fName);
    // A changed project before each open: all of it must survive a refusal.
    ASSERT_TRUE(fDocument.Open(first).Opened());
    fDocument.Apply("Fade In", [](tProjectC &rProject) { rProject.fFadeIn = !rProject.fFadeIn; });
    const QByteArray before = fProject.SnapshotBytes();
    const QString path = CopySample(c.fEdits, QString("case%1").arg(&c - cases.data()));
    if (!c.fMusic.isEmpty()) {
      QFile music(QFileInfo(path).absolutePath() + "/pulse.mp3");
      ASSERT_TRUE(music.open(QIODevice::WriteOnly | QIODevice::Truncate));
      music.write(c.fMusic);
    }
    const app::tOpenResultR result = fDocument.Open(path);
    EXPECT_EQ(result.fResult, c.fResult);
    if (c.fResult == tOpenE::eOpened) {
      EXPECT_TRUE(result.fMessage.isEmpty());
      EXPECT_EQ(fDocument.FileName(), path);
      EXPECT_EQ(fProject.Count(), 10);
      EXPECT_FALSE(fDocument.IsChanged());
      EXPECT_FALSE(fDocument.CanUndo());
      continue;
    }
    const QRegularExpression message(
        QString(c.fMessage).arg(QRegularExpression::escape(QFileInfo(path).fileName())));
    EXPECT_TRUE(message.match(result.fMessage).hasMatch()) << result.fMessage.toStdString();
    EXPECT_EQ(fDocument.FileName(), first);
    EXPECT_TRUE(fDocument.IsChanged());
    EXPECT_EQ(fDocument.UndoText(), "Fade In");
    EXPECT_EQ(fProject.SnapshotBytes(), before);
  }
  // A file that is not there, or is a folder.
  const struct {
    QString fPath;
    const char *fMessage;
  } unreadable[] = {
      {fDir.filePath("nowhere.cpf"), "Could not open nowhere.cpf: the file does not exist."},
      {fDir.filePath("first"), "Could not open first: it is a folder, not a file."}};
  for (const auto &c : unreadable) {
    const app::tOpenResultR result = fDocument.Open(c.fPath);
    EXPECT_EQ(result.fResult, tOpenE::eFailed);
    EXPECT_EQ(result.fMessage, c.fMessage);
    EXPECT_EQ(fDocument.FileName(), first);
  }
}

// Saving where nothing can be written: the message names the file and its
// folder and says why in words, and the project keeps its own name.
TEST_F(DocumentTest, ASaveThatCannotBeWrittenSaysWhy) {
  testfiles::tReadOnlyFolderC folder(fDir.filePath("locked"));
  if (!folder.IsValid())
    GTEST_SKIP() << "no read-only folder can be made here";
  const QString path = CopySample();
  ASSERT_TRUE(fDocument.Open(path).Opened());
  fDocument.Apply("Fade In", [](tProjectC &rProject) { rProject.fFadeIn = !rProject.fFadeIn; });
  const QString target = folder.Path() + "/holiday.cpf";
  try {
    fDocument.SaveTo(target);
    FAIL() << "saved";
  } catch (const std::runtime_error &rError) {
    EXPECT_EQ(QString::fromUtf8(rError.what()),
              QString("Could not save holiday.cpf in %1: the folder is read-only.")
                  .arg(QDir::toNativeSeparators(folder.Path())));
  }
  EXPECT_EQ(fDocument.FileName(), path);
  EXPECT_TRUE(fDocument.IsChanged());
}

// A song without a beat map: its beats are found off the calling thread and
// the map is saved where the lookup finds it for this song from then on; a
// cancelled search saves nothing.
TEST_F(DocumentTest, TheBeatsOfASongWithoutAMapAreFoundAndKept) {
  const QString song = fDir.filePath("my song.mp3");
  ASSERT_TRUE(testfiles::WriteSong(song, 16.0));
  ASSERT_TRUE(app::tBeatMapJobC::NeedsDetection(song));

  struct tRunR {
    QString fMap, fError;
    bool fCancelled = false, fFinished = false;
    QList<int> fProgress;
  };
  auto run = [](app::tBeatMapJobC &rJob, bool rCancel) {
    tRunR result;
    QObject::connect(&rJob, &app::tBeatMapJobC::Progress,
                     [&result](int rPercent) { result.fProgress << rPercent; });
    QObject::connect(&rJob, &app::tBeatMapJobC::Finished,
                     [&result](const QString &rMap, const QString &rError, bool rCancelled) {
                       result.fMap = rMap;
                       result.fError = rError;
                       result.fCancelled = rCancelled;
                       result.fFinished = true;
                     });
    rJob.Start();
    if (rCancel)
      rJob.Cancel();
    EXPECT_TRUE(testapp::WaitUntil([&] { return result.fFinished; }, 60000));
    EXPECT_FALSE(rJob.IsRunning());
    return result;
  };

  {
    // Cancelled at once: no map, the song still needs one.
    app::tBeatMapJobC job(song);
    const tRunR result = run(job, true);
    EXPECT_TRUE(result.fCancelled);
    EXPECT_TRUE(result.fMap.isEmpty());
    EXPECT_TRUE(app::tBeatMapJobC::NeedsDetection(song));
    EXPECT_FALSE(QFileInfo::exists(DetectedMapPath(song)));
  }
  {
    app::tBeatMapJobC job(song);
    const tRunR result = run(job, false);
    EXPECT_FALSE(result.fCancelled);
    EXPECT_TRUE(result.fError.isEmpty()) << result.fError.toStdString();
    EXPECT_EQ(result.fMap, QFileInfo(DetectedMapPath(song)).absoluteFilePath());
    ASSERT_FALSE(result.fProgress.isEmpty());
    EXPECT_GE(result.fProgress.last(), 95);
  }
  EXPECT_FALSE(app::tBeatMapJobC::NeedsDetection(song));
  // The song as the document opens it: the map found, its beats 0.5 s apart.
  fDocument.SetMusic(song, -1);
  ASSERT_EQ(QFileInfo(fProject.fMapFile).absoluteFilePath(),
            QFileInfo(DetectedMapPath(song)).absoluteFilePath());
  tIntegerListC<int> markers;
  markers.SetSorted(true);
  LoadBeatMap(fProject.fMapFile, markers);
  ASSERT_GE(markers.Count(), 24);
  int nearHalfSecond = 0;
  for (int i = 1; i < markers.Count(); ++i)
    nearHalfSecond += std::abs(markers.Keys(i) - markers.Keys(i - 1) - 500) <= 50 ? 1 : 0;
  EXPECT_GE(nearHalfSecond, (markers.Count() - 1) * 7 / 10);

  // Another song of the same name elsewhere is another song.
  QDir(fDir.path()).mkdir("other");
  const QString other = fDir.filePath("other/my song.mp3");
  ASSERT_TRUE(testfiles::WriteSong(other, 16.0, 1));
  EXPECT_TRUE(app::tBeatMapJobC::NeedsDetection(other));

  // Its beats found where no map can be saved: said in plain words, as a
  // failed save rather than as beats not found.
  testfiles::tReadOnlyFolderC metadata(QFileInfo(DetectedMapPath(other)).absolutePath());
  if (!metadata.IsValid())
    GTEST_SKIP() << "no read-only folder can be made here";
  app::tBeatMapJobC job(other);
  const tRunR result = run(job, false);
  EXPECT_TRUE(result.fMap.isEmpty());
  EXPECT_TRUE(job.SaveFailed());
  EXPECT_EQ(result.fError, "the folder is read-only");
  EXPECT_TRUE(app::BeatsNotSaved(other, result.fError)
                  .startsWith("The beats of my song.mp3 were found, but could not be saved (the "
                              "folder is read-only). Photos are placed on the beats"));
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
// The system's words for an error, as a save's reason: ours for the usual
// ones, never a capital or a second full stop in the sentence around them.
TEST(FileMessages, SystemTextsBecomePlainReasons) {
  const struct {
    int fErrno;
    const char *fExpected;
  } known[] = {{ENOSPC, "the disk is full"},
               {EROFS, "the folder is read-only"},
               {EFBIG, "the file would be too large"}};
  for (const auto &c : known)
    EXPECT_EQ(app::PlainSystemText(QString::fromLocal8Bit(std::strerror(c.fErrno))), c.fExpected);
  EXPECT_EQ(app::PlainSystemText("The file was not written completely."),
            "the file was not written completely");
  EXPECT_EQ(app::PlainSystemText("The process cannot access the file. "),
            "the process cannot access the file");
  EXPECT_EQ(app::CouldNotSave("/tmp/a.cpf", app::PlainSystemText("Disk quota exceeded.")),
            QString("Could not save a.cpf in %1: disk quota exceeded.")
                .arg(QDir::toNativeSeparators("/tmp")));
}

// Unsaved changes whose music has gone by the next start: the message
// names the project they belong to, never the recovery file.
TEST_F(DocumentTest, ChangesThatCannotBeRestoredAreToldByTheirProject) {
  const QString path = CopySample();
  ASSERT_TRUE(fDocument.Open(path).Opened());
  fDocument.Apply("Fade In", [](tProjectC &rProject) { rProject.fFadeIn = !rProject.fFadeIn; });
  const QString copy = CrashCopy();
  const QString music = fProject.fMusicFile;
  ASSERT_TRUE(QFile::remove(music));
  const auto left = tRecoveryFileC::FindLeft(QFileInfo(copy).path());
  ASSERT_EQ(left.size(), 1);
  tDocumentC other(fDir.filePath("other"));
  const app::tOpenResultR result =
      other.Recover(left[0].fPath, left[0].fOriginalFileName, left[0].fRelativePaths);
  EXPECT_FALSE(result.Opened());
  EXPECT_EQ(result.fMessage,
            QString("The unsaved changes of sample.cpf could not be restored: its music %1 "
                    "cannot be found.")
                .arg(QDir::toNativeSeparators(music)));
}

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
