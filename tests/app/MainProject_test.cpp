// The main window's project commands: title, the save question, open, save,
// and projects that do not open.

#include "support/Files.h"
#include "support/MainFixture.h"
#include "support/TestApp.h"

#include "ui/explorer/TExplorerFrame.h"

#include "project/Project.h"
#include "project/options/Options.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <gmock/gmock.h>

using ui::tAnswerE;
using ui::tDialogKindE;

namespace {
// Builds the reply to a question box; the path keeps its default. Replies are queued in fAnswers
// before the command that raises the dialogs, in the order the dialogs appear.
ui::tDialogAnswerR Answer(tAnswerE rAnswer) {
  ui::tDialogAnswerR answer;
  answer.fAnswer = rAnswer;
  return answer;
}
// Builds the reply to a file dialog. An empty path stands for cancelling it, as File({}) does in
// the save question test.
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
  Item("fFadeInItem")->trigger();
  EXPECT_EQ(main.windowTitle(), "Vantorel - <new>*");
  EXPECT_TRUE(main.Project().fFadeIn);

  const QString path = CopySample();
  // The fade-in above left the new project changed, so opening another one asks first and needs
  // this reply waiting.
  fAnswers.push_back(Answer(tAnswerE::eNo)); // the save question
  ASSERT_TRUE(OpenLoaded(path));
  EXPECT_EQ(main.windowTitle(), "Vantorel - [" + path + "]");
  EXPECT_FALSE(main.IsChanged()) << "loading the music leaves the project unchanged";
  Item("fFadeOutItem")->trigger();
  EXPECT_EQ(main.windowTitle(), "Vantorel - [" + path + "]*");
  // The item toggles: the sample is stored with fade-out on, so one trigger turns it off.
  EXPECT_FALSE(main.Project().fFadeOut);
}

TEST_F(MainProject, EnabledStatesFollowLoading) {
  WriteOptionBool("DisableWizard", true);
  TMain &main = MakeMain();
  auto *preview = Child<QPushButton>("fPreviewBtn");
  auto *save = Child<QPushButton>("fSaveBtn");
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
  // The project already has a file name, so the click saves in place and no reply is queued for a
  // dialog.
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
  EXPECT_EQ(main.FileName(), path);
  // Read inside a lambda so that the file is closed again before anything is saved.
  const QByteArray before = [&] {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }();
  const QString copy = fDir.filePath("mine.cpf");
  // Save must ask although FileName() is already set: that name is the template's, and writing
  // there would overwrite it.
  fAnswers.push_back(File(copy));
  Item("fSaveItem")->trigger();
  ASSERT_EQ(CountRequests(tDialogKindE::eSaveFile), 1);
  EXPECT_EQ(fRequests.back().fDefaultExt, "cpf");
  EXPECT_EQ(fRequests.back().fFilter, "Vantorel Project File (*.cpf)|*.cpf|Any File (*.*)|*.*");
  EXPECT_TRUE(QFileInfo::exists(copy));
  EXPECT_EQ(main.windowTitle(), "Vantorel - [" + copy + "]");
  QFile template_(path);
  template_.open(QIODevice::ReadOnly);
  EXPECT_EQ(template_.readAll(), before) << "the template stays as it was";

  // Saved under its own name, the project saves in place from now on.
  Item("fFadeInItem")->trigger();
  Item("fSaveItem")->trigger();
  EXPECT_EQ(CountRequests(tDialogKindE::eSaveFile), 1);
  // Read back from disk: the copy was first written before the fade-in toggle, so equal values
  // prove that the second save reached the file.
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
    // Has the same name as the fixture's queue: c.fAnswers is the script of the case, plain
    // fAnswers the live queue.
    std::vector<ui::tDialogAnswerR> fAnswers;
    bool fOpens;
  };
  const tCaseR cases[] = {
      {"Cancel", {Answer(tAnswerE::eCancel)}, false},
      {"Yes, then the save dialog cancelled", {Answer(tAnswerE::eYes), File({})}, false},
      {"No", {Answer(tAnswerE::eNo), File(path)}, true},
  };
  for (const tCaseR &c : cases) {
    SCOPED_TRACE(c.fName);
    fAnswers.clear();
    fRequests.clear();
    Item("fNewItem")->trigger();
    Item("fFadeInItem")->trigger();
    ASSERT_TRUE(main.IsChanged());
    // Filled only now, so that neither New nor the toggle above can use up a reply meant for Open.
    fAnswers.assign(c.fAnswers.begin(), c.fAnswers.end());
    Item("fOpenItem")->trigger();
    ASSERT_GE(fRequests.size(), 1u);
    EXPECT_EQ(fRequests[0].fText, "Project has changed, would you like to save first?");
    EXPECT_TRUE(fRequests[0].fWithCancel);
    // The open dialog may come up only once the question is settled. With "Yes" the unnamed
    // project needs a save dialog, and cancelling that one stops the open as well.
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
    // The stopped cases leave the project changed, so this New asks and "No" lets it go. After the
    // case that opens, the reply may stay unused; the next pass clears it.
    fAnswers.push_back(Answer(tAnswerE::eNo));
    Item("fNewItem")->trigger();
  }
}

// A project that cannot be opened (a broken file, its music missing or no
// music at all) is told in a message that names it, and the project open
// before stays as it was: its photos, its music, its changes, its title.
TEST_F(MainProject, AProjectThatDoesNotOpenLeavesTheCurrentOneAsItWas) {
  TMain &main = Open();
  const QString current = main.FileName();
  Item("fFadeInItem")->trigger();
  const QString title = main.windowTitle();
  ASSERT_TRUE(title.endsWith("*"));
  // Taken after the toggle, so the unsaved change is part of what must survive the failed opens.
  const QByteArray before = main.Project().SnapshotBytes();

  const QString broken = fDir.filePath("holiday.cpf");
  {
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The first 700 bytes end in the middle of the project, which makes it unreadable. The block
    // closes the file, and so flushes it, before it is opened.
    file.write(testfiles::ReadBytes(current).left(700));
  }
  const QString gone =
      CopySample({{"<MusicFile>pulse.mp3</MusicFile>", "<MusicFile>gone.mp3</MusicFile>"}}, "gone");
  const QString noMusic = CopySample({}, "nomusic");
  {
    QFile music(QFileInfo(noMusic).absolutePath() + "/pulse.mp3");
    ASSERT_TRUE(music.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file exists and can be opened but holds no music, so the open gets past "cannot be
    // found" and fails with "cannot be read".
    music.write(QByteArray(8192, 'x'));
  }
  // The patterns are anchored at both ends and leave open only the line number and the music's
  // folder. \S+ matches no blanks, so the test folder's path must have none.
  const struct {
    QString fPath;
    QString fMessage; // a regular expression
  } cases[] = {
      {broken, R"(^Could not open holiday\.cpf: the file is damaged \(line \d+\)\.$)"},
      {gone, R"(^Could not open gone\.cpf: its music \S+gone\.mp3 cannot be found\.$)"},
      {noMusic, R"(^Could not open nomusic\.cpf: its music \S+pulse\.mp3 cannot be read \(it )"
                R"(is not a music file, or it is damaged\)\.$)"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fPath.toStdString());
    fRequests.clear();
    fAnswers.push_back(Answer(tAnswerE::eNo)); // the save question
    fAnswers.push_back(File(c.fPath));
    Item("fOpenItem")->trigger();
    // Two messages for each case: the save question at index 0, then the failure at index 1.
    // Clearing fRequests at the top of the loop keeps these places fixed.
    ASSERT_EQ(Messages().size(), 2) << Messages().join('|').toStdString();
    EXPECT_TRUE(QRegularExpression(c.fMessage).match(Messages()[1]).hasMatch())
        << Messages()[1].toStdString();
    EXPECT_EQ(main.FileName(), current);
    EXPECT_EQ(main.windowTitle(), title);
    EXPECT_TRUE(main.IsChanged());
    EXPECT_EQ(main.Project().SnapshotBytes(), before);
    // Music and photos must outlive the failure, so the current project may not be let go before
    // the new one has proved usable.
    EXPECT_TRUE(main.IsMusicLoaded());
    EXPECT_FALSE(main.IsLoadingBoxOpen());
    EXPECT_EQ(main.Project().Count(), 10);
  }
  // Still usable: a good project opens.
  fAnswers.push_back(Answer(tAnswerE::eNo));
  ASSERT_TRUE(OpenLoaded(CopySample({}, "good")));
  EXPECT_FALSE(main.IsChanged());
}

TEST_F(MainProject, AProjectWithoutMusicClosesItsLoadingBox) {
  WriteOptionBool("DisableWizard", true);
  TMain &main = MakeMain();
  const QString path =
      CopySample({{"<MusicFile>pulse.mp3</MusicFile>", "<MusicFile></MusicFile>"}});
  main.ProjectChosen(path, false);
  // Waits for the photos alone: without a music file IsMusicLoaded() stays false, and a wait for
  // it would run out.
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
  // Counted in the sample itself, so adding photos there does not break the test. If the sample
  // cannot be read, -1 makes the expected count -3, which no project can have.
  const int photos = [] {
    QFile sample(VANTOREL_SOURCE_DIR "/resources/sample/sample.cpf");
    return sample.open(QIODevice::ReadOnly) ? int(sample.readAll().count("<File>")) : -1;
  }();
  // Two ways to fail: gone.jpg does not exist, while broken.jpg, written below, exists but is no
  // picture.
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
  // Time for a second message to turn up; without it, one message for each photo could pass the
  // check for a single one.
  testapp::ProcessFor(300);
  ASSERT_EQ(Messages().size(), 1);
  const QStringList lines = Messages()[0].split('\n');
  // One heading and one line for each photo left out. The order of the photos is not fixed, hence
  // the unordered match below.
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], "2 photos could not be read and were left out of the project:");
  EXPECT_THAT(lines.mid(1),
              ::testing::UnorderedElementsAre(folder.absoluteFilePath("photos/gone.jpg"),
                                              folder.absoluteFilePath("photos/broken.jpg")));
}

TEST_F(MainProject, ClosingAChangedProjectAsks) {
  WriteOptionBool("DisableWizard", true);
  TMain &main = MakeMain();
  Item("fFadeInItem")->trigger();
  fAnswers.push_back(Answer(tAnswerE::eCancel));
  // close() returns false when the window refuses to close, as it must after "Cancel".
  EXPECT_FALSE(main.close());
  EXPECT_TRUE(main.isVisible());
  fAnswers.push_back(Answer(tAnswerE::eNo));
  EXPECT_TRUE(main.close());
  // Both attempts asked: the cancelled one must leave the project marked as changed, or the second
  // would close without a question.
  EXPECT_EQ(Messages().size(), 2);
}
