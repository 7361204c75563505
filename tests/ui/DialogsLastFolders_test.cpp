// Where the file dialogs start: each kind of file keeps its last folder in
// the options, a kind never used starts in the system's folder for it or
// the home folder, and never in the program's data folder. The dialogs are
// answered by a script, as the editor's tests do.

#include "project/ProgramFolder.h"
#include "project/options/ExRegistry.h"
#include "project/options/Options.h"
#include "ui/DialogService.h"

#include <QDir>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>

using ui::tDialogServiceC;
using ui::tFolderKindE;
using ui::tLastFoldersC;

namespace {

class DialogsLastFoldersTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(fDir.isValid());
    // A home of its own, without the system's folders until a test makes
    // them, and no user-dirs file naming others.
    fOldHome = qgetenv("HOME");
    fOldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", Path("home").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", Path("config").toLocal8Bit());
    qputenv("VANTOREL_HOME", Path("program").toLocal8Bit());
    for (const char *folder : {"home", "config", "program/sample", "a", "b"})
      QDir(fDir.path()).mkpath(folder);
    SetSettingsFile(Path("settings.ini"));
    tDialogServiceC::SetScript([this](const ui::tDialogRequestR &rRequest) {
      fRequests.push_back(rRequest);
      ui::tDialogAnswerR answer;
      if (!fAnswers.empty()) {
        answer = fAnswers.front();
        fAnswers.pop_front();
      }
      return answer;
    });
  }
  void TearDown() override {
    tDialogServiceC::SetScript(nullptr);
    SetSettingsFile(QString());
    qputenv("HOME", fOldHome);
    if (fOldConfig.isEmpty())
      qunsetenv("XDG_CONFIG_HOME");
    else
      qputenv("XDG_CONFIG_HOME", fOldConfig);
    qunsetenv("VANTOREL_HOME");
  }
  QString Path(const QString &rName) const { return QDir(fDir.path()).filePath(rName); }
  // Opens a dialog of rKind that chooses rAnswer (empty: cancelled) and
  // returns where it started.
  QString Open(tFolderKindE rKind, const QString &rAnswer = {}, const QString &rPreferred = {}) {
    ui::tDialogAnswerR answer;
    answer.fPath = rAnswer;
    fAnswers.push_back(answer);
    tDialogServiceC::OpenFile(nullptr, "Open", "Any File (*.*)|*.*", rKind, rPreferred);
    EXPECT_EQ(fRequests.back().fFolderKind, rKind);
    return fRequests.back().fDirectory;
  }

  QTemporaryDir fDir;
  QByteArray fOldHome, fOldConfig;
  std::deque<ui::tDialogAnswerR> fAnswers;
  std::vector<ui::tDialogRequestR> fRequests;
};

} // namespace

TEST_F(DialogsLastFoldersTest, AKindNeverUsedStartsInTheSystemsFolderElseHome) {
  struct tCaseR {
    tFolderKindE fKind;
    const char *fFolder;
  };
  const tCaseR cases[] = {{tFolderKindE::eMusic, "Music"},
                          {tFolderKindE::ePhotos, "Pictures"},
                          {tFolderKindE::eProjects, "Documents"},
                          {tFolderKindE::eVideos, "Videos"}};
  for (const tCaseR &c : cases) {
    SCOPED_TRACE(c.fFolder);
    EXPECT_EQ(Open(c.fKind), Path("home"));
    QDir(Path("home")).mkdir(c.fFolder);
    EXPECT_EQ(Open(c.fKind), Path("home/") + c.fFolder);
    // The program's data folder is never where a dialog starts, even when
    // the caller prefers it (a new project's folder used to be it).
    EXPECT_EQ(Open(c.fKind, {}, ProgramFolder()), Path("home/") + c.fFolder);
    EXPECT_EQ(Open(c.fKind, {}, Path("program/sample")), Path("home/") + c.fFolder);
    // Another existing folder the caller prefers (the project's) comes
    // first.
    EXPECT_EQ(Open(c.fKind, {}, Path("b")), Path("b"));
  }
  // The dialogs without a kind keep out of the program's folder too.
  tDialogServiceC::OpenFile(nullptr, "Open", "Any File (*.*)|*.*", ProgramFolder());
  EXPECT_EQ(fRequests.back().fDirectory, Path("home"));
  tDialogServiceC::SaveFile(nullptr, "Save", "Any File (*.*)|*.*", "", Path("program/x.cpf"));
  EXPECT_EQ(fRequests.back().fDirectory, Path("home/x.cpf"));
  tDialogServiceC::OpenFile(nullptr, "Open", "Any File (*.*)|*.*", Path("a"));
  EXPECT_EQ(fRequests.back().fDirectory, Path("a"));
}

TEST_F(DialogsLastFoldersTest, EachKindRemembersItsOwnLastFolder) {
  EXPECT_EQ(Open(tFolderKindE::eMusic, Path("a/song.mp3")), Path("home"));
  EXPECT_EQ(Open(tFolderKindE::eMusic), Path("a"));
  EXPECT_EQ(Open(tFolderKindE::ePhotos), Path("home")) << "music's folder is music's";
  // Several photos: the folder of the first.
  ui::tDialogAnswerR photos;
  photos.fPaths = {Path("b/1.jpg"), Path("b/2.jpg")};
  fAnswers.push_back(photos);
  EXPECT_EQ(
      tDialogServiceC::OpenFiles(nullptr, "Add Photos", "Pictures|*.jpg", tFolderKindE::ePhotos),
      photos.fPaths);
  EXPECT_TRUE(fRequests.back().fMultiple);
  EXPECT_EQ(Open(tFolderKindE::ePhotos), Path("b"));
  // A cancelled dialog changes nothing; the folders live in the options,
  // for the next start.
  EXPECT_EQ(Open(tFolderKindE::eMusic), Path("a"));
  EXPECT_EQ(ReadOptionString("LastFolder-Music"), Path("a"));
  EXPECT_EQ(ReadOptionString("LastFolder-Photos"), Path("b"));
  EXPECT_EQ(ReadOptionString("LastFolder-Projects"), "");
  // A save dialog: the suggested name in the kind's folder; the folder of
  // what was saved is kept.
  fAnswers.push_back({ui::tAnswerE::eOk, Path("a/trip.cpf")});
  EXPECT_EQ(tDialogServiceC::SaveFile(nullptr, "Save Project", "Project (*.cpf)|*.cpf", "cpf",
                                      tFolderKindE::eProjects, "trip"),
            Path("a/trip.cpf"));
  EXPECT_EQ(fRequests.back().fDirectory, Path("home/trip"));
  EXPECT_EQ(Open(tFolderKindE::eProjects), Path("a"));
  // A suggestion with its folder: that folder, unless it is the program's.
  tDialogServiceC::SaveFile(nullptr, "Save", "Any File (*.*)|*.*", "", tFolderKindE::eProjects,
                            Path("b/other"));
  EXPECT_EQ(fRequests.back().fDirectory, Path("b/other"));
  tDialogServiceC::SaveFile(nullptr, "Save", "Any File (*.*)|*.*", "", tFolderKindE::eProjects,
                            Path("program/sample/sample"));
  EXPECT_EQ(fRequests.back().fDirectory, Path("a/sample"));
  // A remembered folder that went away: the system's folder again.
  QDir(Path("a")).removeRecursively();
  EXPECT_EQ(Open(tFolderKindE::eMusic), Path("home"));
}
