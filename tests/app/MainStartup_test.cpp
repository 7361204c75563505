// The program's start: options, the last or command-line project, the
// administrator items, and the window's size and splitters across runs.

#include "support/Files.h"
#include "support/MainFixture.h"
#include "support/TestApp.h"

#include "project/Project.h"
#include "project/options/Options.h"

#include "ui/dialogs/TAbout.h"

#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTimer>

class MainStartup : public tMainFixtureC {};

TEST_F(MainStartup, WithoutWizardOrLastProjectTheEditorStartsEmpty) {
  WriteOptionBool("DisableWizard", true);
  TMain &main = MakeMain();
  testapp::ProcessFor(1300); // past the load timer, which is not started
  EXPECT_EQ(main.windowTitle(), "Vantorel - <new>");
  EXPECT_EQ(main.Project().Count(), 0);
  EXPECT_TRUE(fRequests.empty());
  fMain.reset();
  EXPECT_EQ(ReadOptionString("LastProject"), "");
}

TEST_F(MainStartup, WithTheWizardSwitchedOnAndNoProjectTheEditorStartsEmptyToo) {
  TMain &main = MakeMain();
  testapp::ProcessFor(1300); // the load timer runs New
  EXPECT_EQ(main.windowTitle(), "Vantorel - <new>");
  EXPECT_TRUE(fRequests.empty());
}

TEST_F(MainStartup, OpensTheLastOrTheCommandLineProject) {
  const QString last = CopySample({}, "last");
  const QString given = CopySample({}, "given");
  struct tCaseR {
    const char *fName;
    QString fCommandLine, fOpened;
  };
  const tCaseR cases[] = {{"last project", {}, last}, {"command line", given, given}};
  for (const tCaseR &c : cases) {
    SCOPED_TRACE(c.fName);
    WriteOptionString("LastProject", last);
    TMain &main = MakeMain(c.fCommandLine);
    ASSERT_TRUE(WaitLoaded());
    EXPECT_EQ(main.windowTitle(), "Vantorel - [" + c.fOpened + "]");
    EXPECT_EQ(main.Project().Count(), 10);
    fMain.reset();
    EXPECT_EQ(ReadOptionString("LastProject"), c.fOpened);
  }
}

// Work begun before start-up's own load has run stays: a change to the new
// project, or a project opened and changed.
TEST_F(MainStartup, WorkBegunBeforeStartUpsLoadStays) {
  const QString last = CopySample({}, "last");
  const QString chosen = CopySample({}, "chosen");
  for (const bool open : {false, true}) {
    SCOPED_TRACE(open ? "opened" : "new");
    WriteOptionString("LastProject", last);
    TMain &main = MakeMain();
    if (open) {
      main.ProjectChosen(chosen, false);
      ASSERT_TRUE(WaitLoaded());
    }
    Item("fFadeInItem")->trigger();
    if (!open) {
      // Saved before start-up has opened the last project, the new project
      // asks for a name rather than overwriting that file.
      const QByteArray lastBytes = testfiles::ReadBytes(last);
      Item("fSaveItem")->trigger(); // its dialog cancelled
      EXPECT_EQ(CountRequests(ui::tDialogKindE::eSaveFile), 1);
      EXPECT_EQ(testfiles::ReadBytes(last), lastBytes);
    }
    testapp::ProcessFor(1500);
    EXPECT_TRUE(main.IsChanged());
    EXPECT_EQ(main.windowTitle(), open ? "Vantorel - [" + chosen + "]*" : "Vantorel - <new>*");
    fAnswers.push_back({}); // closing: the save question answered No
    fAnswers.back().fAnswer = ui::tAnswerE::eNo;
    fMain.reset();
  }
}

TEST_F(MainStartup, AdministratorItemsOnlyInAdminMode) {
  struct tCaseR {
    QString fMode;
    bool fShown;
  };
  const tCaseR cases[] = {{"ADMIN", true}, {"admin", false}, {"", false}};
  for (const tCaseR &c : cases) {
    SCOPED_TRACE(c.fMode.toStdString());
    WriteOptionString("Mode", c.fMode);
    MakeMain();
    for (const char *item : {"fSaveRelativeItem", "fMakeUploadItem"})
      EXPECT_EQ(Item(item)->isVisible(), c.fShown) << item;
    // A person's own song is the way in for everyone.
    EXPECT_TRUE(Item("fOpenItem")->isVisible());
    EXPECT_TRUE(Item("fOpenMusicItem")->isVisible());
    fMain.reset();
  }
}

TEST_F(MainStartup, SizeAndSplittersComeBack) {
  WriteOptionBool("DisableWizard", true);
  TMain &first = MakeMain();
  first.resize(900, 640);
  testapp::ProcessFor(20);
  Child<QSplitter>("fMainSplitter")->setSizes({300, 200});
  const QList<int> sizes = Child<QSplitter>("fMainSplitter")->sizes();
  ASSERT_TRUE(first.close());
  fMain.reset();
  TMain &second = MakeMain();
  EXPECT_EQ(second.size(), QSize(900, 640));
  EXPECT_EQ(Child<QSplitter>("fMainSplitter")->sizes(), sizes);
}

TEST_F(MainStartup, AboutShowsTheVersion) {
  WriteOptionBool("DisableWizard", true);
  TMain &main = MakeMain();
  QString version;
  QTimer::singleShot(100, &main, [&] {
    version = main.About()->VersionLabel()->text();
    QTest::mouseClick(main.About()->OkButton(), Qt::LeftButton);
  });
  Item("fAboutItem")->trigger();
  EXPECT_EQ(version, "Version 0.9.2.0");
  EXPECT_FALSE(main.About()->isVisible());
}
