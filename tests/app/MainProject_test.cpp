// The main window's project commands: title, the save question, open, save,
// a missing music file and a broken project file.

#include "support/MainFixture.h"
#include "support/TestApp.h"

#include "ui/explorer/TExplorerFrame.h"

#include "project/Project.h"
#include "project/options/Options.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <gmock/gmock.h>

using ui::tAnswerE;
using ui::tDialogKindE;

namespace {
// Runs the project commands with scripted dialogs. A test queues answers in fAnswers, which the
// window's dialogs take in order, and afterwards reads what was asked from fRequests or
// Messages(). Answers therefore have to be queued before the command that opens the dialog, and in
// the order the dialogs appear. Projects are copies of the sample, some with parts of their text
// replaced to break them in a chosen way. Most checks compare the title, the change flag and the
// files on disk.
ui::tDialogAnswerR Answer(tAnswerE rAnswer) {
  ui::tDialogAnswerR answer;
  answer.fAnswer = rAnswer;
  return answer;
}
// An empty path stands for a cancelled file dialog, as in File({}).
ui::tDialogAnswerR File(const QString &rPath) {
  ui::tDialogAnswerR answer;
  answer.fPath = rPath;
  return answer;
}
} // namespace

class MainProject : public tMainFixtureC {};

TEST_F(MainProject, TitleOfNewAndOfOpenedProjects) {
  WriteOptionBool("DisableWizard", true);
  TMain &main = MakeMain();
  EXPECT_EQ(main.windowTitle(), "Vantorel - <new>");
  // The fade items flip their setting: here one trigger turns fade-in on, and below one trigger
  // turns the opened sample's fade-out off.
  Item("fFadeInItem")->trigger();
  EXPECT_EQ(main.windowTitle(), "Vantorel - <new>*");
  EXPECT_TRUE(main.Project().fFadeIn);

  const QString path = CopySample();
  fAnswers.push_back(Answer(tAnswerE::eNo)); // the save question
  ASSERT_TRUE(OpenLoaded(path));
  EXPECT_EQ(main.windowTitle(), "Vantorel - [" + path + "]");
  EXPECT_FALSE(main.IsChanged()) << "loading the music leaves the project unchanged";
  Item("fFadeOutItem")->trigger();
  EXPECT_EQ(main.windowTitle(), "Vantorel - [" + path + "]*");
  EXPECT_FALSE(main.Project().fFadeOut);
}

TEST_F(MainProject, EnabledStatesFollowLoading) {
  WriteOptionBool("DisableWizard", true);
  TMain &main = MakeMain();
  auto *preview = Child<QPushButton>("fPreviewBtn");
  auto *save = Child<QPushButton>("fSaveBtn");
  // Without a project loaded there is nothing to preview or make into a video, so both commands
  // start disabled.
  EXPECT_FALSE(preview->isEnabled());
  EXPECT_FALSE(Item("fMakeLocalItem")->isEnabled());
  ASSERT_TRUE(OpenLoaded(CopySample()));
  EXPECT_TRUE(preview->isEnabled());
  EXPECT_TRUE(Item("fMakeLocalItem")->isEnabled());
  // With the music in, the explorer shows the photos to drop.
  EXPECT_EQ(main.ExplorerFrame()->CurrentGroup(), TExplorerFrame::eChoosePictures);
  EXPECT_FALSE(save->isEnabled()) << "nothing to save yet";
  Item("fFadeInItem")->trigger();
  EXPECT_TRUE(save->isEnabled());
  // The project already has a file name, so this save writes in place without a dialog and clears
  // the change flag, which disables the button again.
  QTest::mouseClick(save, Qt::LeftButton);
  EXPECT_FALSE(main.IsChanged());
  EXPECT_FALSE(save->isEnabled());
}

TEST_F(MainProject, SaveOfATemplateAsksForANameAndSavesThere) {
  WriteOptionBool("DisableWizard", true);
  TMain &main = MakeMain();
  const QString path = CopySample();
  // A template chosen in the explorer.
  emit main.ExplorerFrame()->OnOpenProject(path, 1);
  ASSERT_TRUE(WaitLoaded());
  // The window holds the template's path as its file name, so a name being present isn't enough
  // for a save to write in place; the save below still has to ask.
  EXPECT_EQ(main.FileName(), path);
  // The bytes are taken before the save, to prove afterwards that the template wasn't written to.
  const QByteArray before = [&] {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }();
  const QString copy = fDir.filePath("mine.cpf");
  fAnswers.push_back(File(copy));
  Item("fSaveItem")->trigger();
  ASSERT_EQ(CountRequests(tDialogKindE::eSaveFile), 1);
  EXPECT_EQ(fRequests.back().fDefaultExt, "cpf");
  EXPECT_EQ(fRequests.back().fFilter, "Corvesta Project File (*.cpf)|*.cpf|Any File (*.*)|*.*");
  EXPECT_TRUE(QFileInfo::exists(copy));
  EXPECT_EQ(main.windowTitle(), "Vantorel - [" + copy + "]");
  QFile template_(path);
  template_.open(QIODevice::ReadOnly);
  EXPECT_EQ(template_.readAll(), before) << "the template stays as it was";

  // Saved under its own name, the project saves in place from now on.
  Item("fFadeInItem")->trigger();
  // No answer is queued for this save, and the count of save dialogs must stay at 1. The copy is
  // then read back from disk, so the fade-in change is proven to be in the file and not just in
  // memory.
  Item("fSaveItem")->trigger();
  EXPECT_EQ(CountRequests(tDialogKindE::eSaveFile), 1);
  tProjectC reread;
  reread.LoadFromFile(copy);
  EXPECT_EQ(reread.fFadeIn, main.Project().fFadeIn);
  EXPECT_EQ(reread.Count(), main.Project().Count());
}

TEST_F(MainProject, TheSaveQuestionCanStopAnOpen) {
  WriteOptionBool("DisableWizard", true);
  TMain &main = MakeMain();
  const QString path = CopySample();
  struct tCaseR {
    const char *fName;
    std::vector<ui::tDialogAnswerR> fAnswers;
    bool fOpens;
  };
  // In the second row the question is answered Yes, but the save dialog is cancelled. Nothing has
  // been saved then, so the open has to stop as well or the changes would be lost. In the third
  // row the second answer goes to the open dialog.
  const tCaseR cases[] = {
      {"Cancel", {Answer(tAnswerE::eCancel)}, false},
      {"Yes, then the save dialog cancelled", {Answer(tAnswerE::eYes), File({})}, false},
      {"No", {Answer(tAnswerE::eNo), File(path)}, true},
  };
  for (const tCaseR &c : cases) {
    SCOPED_TRACE(c.fName);
    fAnswers.clear();
    fRequests.clear();
    // Starts the row from a new, unnamed project with one change. New asks nothing here, because
    // the project is unchanged at this point.
    Item("fNewItem")->trigger();
    Item("fFadeInItem")->trigger();
    ASSERT_TRUE(main.IsChanged());
    fAnswers.assign(c.fAnswers.begin(), c.fAnswers.end());
    Item("fOpenItem")->trigger();
    // Ends the test before fRequests[0] is read from an empty list.
    ASSERT_GE(fRequests.size(), 1u);
    EXPECT_EQ(fRequests[0].fText, "Project has changed, would you like to save first?");
    EXPECT_TRUE(fRequests[0].fWithCancel);
    EXPECT_EQ(CountRequests(tDialogKindE::eOpenFile), c.fOpens ? 1 : 0);
    if (c.fOpens) {
      ASSERT_TRUE(WaitLoaded());
      EXPECT_EQ(main.FileName(), path);
      EXPECT_FALSE(main.IsChanged());
    } else {
      EXPECT_TRUE(main.FileName().isEmpty());
      EXPECT_TRUE(main.IsChanged());
    }
    fAnswers.clear();
    // After the two stopped rows the project is still changed, so New asks and No discards it.
    // After the row that opens, nothing is asked and the answer is cleared at the top of the loop.
    fAnswers.push_back(Answer(tAnswerE::eNo));
    Item("fNewItem")->trigger();
  }
}

TEST_F(MainProject, AMissingMusicFileLeavesANewEmptyProject) {
  WriteOptionBool("DisableWizard", true);
  TMain &main = MakeMain();
  const QString path =
      CopySample({{"<MusicFile>pulse.mp3</MusicFile>", "<MusicFile>gone.mp3</MusicFile>"}});
  // The checks follow without waiting, so the message, the return to a new project and the closing
  // of the loading box all have to happen before this call returns.
  main.ProjectChosen(path, false);
  const QString music = QFileInfo(path).absolutePath() + "/gone.mp3";
  ASSERT_EQ(Messages().size(), 1);
  // Splitting at the double quotes gives the path as field 1: field 0 is the text before the first
  // quote and field 2 the full stop.
  EXPECT_EQ(QFileInfo(Messages()[0].section('"', 1, 1)).absoluteFilePath(), music);
  EXPECT_TRUE(Messages()[0].startsWith("Cannot find music file \""));
  EXPECT_TRUE(Messages()[0].endsWith("\"."));
  EXPECT_EQ(main.windowTitle(), "Vantorel - <new>");
  EXPECT_EQ(main.Project().Count(), 0);
  EXPECT_FALSE(main.IsLoadingBoxOpen());
}

TEST_F(MainProject, ABrokenProjectFileIsShownAndTheWindowGoesOn) {
  WriteOptionBool("DisableWizard", true);
  TMain &main = MakeMain();
  const QString broken = fDir.filePath("broken.cpf");
  QFile file(broken);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Well-formed XML with the wrong root node, so the error comes from the project reader and not
  // from the XML parser.
  file.write("<?xml version=\"1.0\"?>\n<Other/>\n");
  // Closing writes out QFile's buffer, so the window reads the whole text.
  file.close();
  fAnswers.push_back(File(broken));
  Item("fOpenItem")->trigger(); // the action's error reaches the window's handler
  ASSERT_EQ(Messages().size(), 1);
  EXPECT_EQ(Messages()[0], "expected \"CorvestaProject\" node, not found");
  EXPECT_EQ(main.windowTitle(), "Vantorel - <new>");
  // Still usable: a good project opens.
  fAnswers.push_back(File(CopySample()));
  Item("fOpenItem")->trigger();
  EXPECT_TRUE(WaitLoaded());
}

TEST_F(MainProject, AProjectWithoutMusicClosesItsLoadingBox) {
  WriteOptionBool("DisableWizard", true);
  TMain &main = MakeMain();
  const QString path =
      CopySample({{"<MusicFile>pulse.mp3</MusicFile>", "<MusicFile></MusicFile>"}});
  main.ProjectChosen(path, false);
  // Waits for the photos alone, since the music flag stays false in this project.
  ASSERT_TRUE(testapp::WaitUntil([&] { return main.IsPhotosLoaded(); }, 30000));
  EXPECT_FALSE(main.IsLoadingBoxOpen());
  EXPECT_FALSE(main.IsMusicLoaded());
  EXPECT_EQ(main.FileName(), path);
}

// The project leaves out photos it cannot read; the window says which, in
// one message once the loading box has closed.
TEST_F(MainProject, PhotosThatCannotBeReadAreLeftOutAndToldInOneMessage) {
  WriteOptionBool("DisableWizard", true);
  TMain &main = MakeMain();
  // Counts the photos in the sample itself, so the test holds when the sample changes. If the
  // sample can't be opened, -1 leads to an expected count of -3, which no project can have.
  const int photos = [] {
    QFile sample(VANTOREL_SOURCE_DIR "/resources/sample/sample.cpf");
    return sample.open(QIODevice::ReadOnly) ? int(sample.readAll().count("<File>")) : -1;
  }();
  // One photo is renamed to a file that doesn't exist, the other to one written below with text in
  // it, which covers both ways a photo can fail to load.
  const QString path =
      CopySample({{"02-ocean\\.jpg", "gone.jpg"}, {"03-tower\\.jpg", "broken.jpg"}});
  const QDir folder = QFileInfo(path).dir();
  QFile broken(folder.filePath("photos/broken.jpg"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not a picture");
  broken.close();
  ASSERT_TRUE(OpenLoaded(path));
  EXPECT_EQ(main.Project().Count(), photos - 2);
  ASSERT_TRUE(testapp::WaitUntil([this] { return !Messages().isEmpty(); }, 5000));
  // Gives a second message time to arrive, so the count of 1 really means one message for both
  // photos.
  testapp::ProcessFor(300);
  ASSERT_EQ(Messages().size(), 1);
  const QStringList lines = Messages()[0].split('\n');
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], "2 photos could not be read and were left out of the project:");
  // The paths are compared in any order; the headline is left out by mid(1).
  EXPECT_THAT(lines.mid(1),
              ::testing::UnorderedElementsAre(folder.absoluteFilePath("photos/gone.jpg"),
                                              folder.absoluteFilePath("photos/broken.jpg")));
}

TEST_F(MainProject, ClosingAChangedProjectAsks) {
  WriteOptionBool("DisableWizard", true);
  TMain &main = MakeMain();
  Item("fFadeInItem")->trigger();
  fAnswers.push_back(Answer(tAnswerE::eCancel));
  EXPECT_FALSE(main.close());
  EXPECT_TRUE(main.isVisible());
  fAnswers.push_back(Answer(tAnswerE::eNo));
  EXPECT_TRUE(main.close());
  // The save question counts as a message too: one for the refused close and one for the close
  // that went through.
  EXPECT_EQ(Messages().size(), 2);
}
