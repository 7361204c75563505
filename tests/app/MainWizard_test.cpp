// The window runs the new-project wizard: from "New Project Wizard..." and
// New, and on its effects page alone from "Set Effects..." and the effects
// button; its result sets "DisableWizard".

#include "support/MainFixture.h"
#include "support/TestApp.h"

#include "project/Event.h"
#include "project/Project.h"
#include "project/options/Options.h"
#include "support/ServiceProcess.h"
#include "ui/explorer/TExplorerFrame.h"
#include "ui/explorer/TLibraryContent.h"
#include "ui/wizard/TBuildWizard.h"

#include <QCheckBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

namespace {

// Watches for the window's wizard and, once it shows, runs rSteps on it;
// one still open after a while is closed so that a failure cannot hang.
class tWizardWatchC {
public:
  // The limit is kept in ticks of 20 milliseconds: the default of 8000 gives 400 ticks. The watch
  // has to exist before the wizard is started, because the wizard blocks its caller and only this
  // timer acts on it.
  tWizardWatchC(TMain &rMain, std::function<void(TBuildWizard &)> rSteps, int rLimitMs = 8000)
      : fMain(rMain), fSteps(std::move(rSteps)), fLimit(rLimitMs / 20) {
    fTimer.setInterval(20);
    QObject::connect(&fTimer, &QTimer::timeout, [this] {
      TBuildWizard *wizard = fMain.Wizard();
      if (!wizard || !wizard->isVisible())
        return;
      // Ticks are counted only while a wizard is visible, so the time before it opens does not use
      // up the limit.
      if (++fTicks > fLimit) {
        wizard->done(99);
        return;
      }
      if (fShown)
        return;
      // The mark is set first so that the steps run once, however many ticks follow. The title and
      // the page are read before the steps too, since those may turn the page or close the wizard.
      fShown = true;
      fTitle = wizard->windowTitle();
      fPage = wizard->fPages->currentIndex();
      fSteps(*wizard);
    });
    fTimer.start();
  }
  bool fShown = false;
  QString fTitle;
  // Stays at -1, which is no page index, when the wizard was never seen.
  int fPage = -1;

private:
  TMain &fMain;
  std::function<void(TBuildWizard &)> fSteps;
  QTimer fTimer;
  int fLimit;
  int fTicks = 0;
};

void click(QWidget *rWidget) {
  QTest::mouseClick(rWidget, Qt::LeftButton);
}

// QTest clicks the middle of a widget by default, which can miss the box and its text when the
// widget is wide. Six pixels from the left edge falls on the box itself.
void clickBox(QCheckBox *rBox) {
  QTest::mouseClick(rBox, Qt::LeftButton, {}, QPoint(6, rBox->height() / 2));
}

class MainWizard : public tMainFixtureC {};

struct tMenuCaseR {
  const char *fName;
  bool fDisabled;     // "DisableWizard" before
  const char *fItem;  // the menu item triggered
  bool fNeverAgain;   // "Do not show this wizard again" checked and Enter, else Escape
  bool fExpectWizard; // whether the wizard shows
  bool fDisabledAfter;
};

TEST_F(MainWizard, NewAndTheMenuItem) {
  // The menu item shows the wizard even when it is turned off, while New respects the option.
  // Escape leaves the option as it was: false stays false in the third case. Checking the box and
  // pressing Enter turns false into true in the last.
  const std::vector<tMenuCaseR> cases = {
      {"the menu item with the wizard turned off", true, "fWizardItem", false, true, true},
      {"New with the wizard turned off", true, "fNewItem", false, false, true},
      {"New with the wizard on, cancelled", false, "fNewItem", false, true, false},
      {"never again", false, "fWizardItem", true, true, true},
  };
  // With the wizard turned off, start-up does not run New by itself, so the first wizard seen is
  // the one a case asks for.
  WriteOptionBool("DisableWizard", true);
  TMain &main = MakeMain();
  testapp::ProcessFor(100);
  for (const tMenuCaseR &c : cases) {
    SCOPED_TRACE(c.fName);
    WriteOptionBool("DisableWizard", c.fDisabled);
    tWizardWatchC watch(main, [&](TBuildWizard &rWizard) {
      if (c.fNeverAgain) {
        clickBox(rWizard.fDeactivateBtn);
        QTest::keyClick(&rWizard, Qt::Key_Return);
      } else {
        QTest::keyClick(&rWizard, Qt::Key_Escape);
      }
    });
    // The item is triggered from the event loop inside ProcessFor, after the watch is in place.
    QTimer::singleShot(0, Item(c.fItem), &QAction::trigger);
    testapp::ProcessFor(400);
    EXPECT_EQ(watch.fShown, c.fExpectWizard);
    if (c.fExpectWizard) {
      EXPECT_EQ(watch.fTitle, "New Project");
      EXPECT_EQ(watch.fPage, 0);
    }
    // The window gives up its wizard once it has ended, so a null pointer here means that none is
    // left open for the next case.
    EXPECT_EQ(main.Wizard(), nullptr);
    EXPECT_EQ(ReadOptionBool("DisableWizard", false), c.fDisabledAfter);
    EXPECT_EQ(main.windowTitle(), "Vantorel - <new>");
  }
}

TEST_F(MainWizard, SetEffectsRunsTheEffectsPageAlone) {
  TMain &main = Open();
  for (const bool fromButton : {false, true}) {
    SCOPED_TRACE(fromButton ? "the effects button" : "Set Effects...");
    bool doneOnly = false;
    tWizardWatchC watch(main, [&](TBuildWizard &rWizard) {
      // On the effects page alone there is nowhere to go, so Back and Next are hidden and the
      // cancel button serves as "Done"; clicking it ends the wizard.
      doneOnly = !rWizard.fBackBtn->isVisible() && !rWizard.fNextBtn->isVisible() &&
                 rWizard.fCancelBtn->text() == "Done";
      QTest::mouseClick(rWizard.fCancelBtn, Qt::LeftButton);
    });
    if (fromButton) {
      QPushButton *button = Child<QPushButton>("fEffectsBtn");
      ASSERT_TRUE(button->isEnabled());
      QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
    } else {
      ASSERT_TRUE(Item("fSetEffectsItem")->isEnabled());
      QTimer::singleShot(0, Item("fSetEffectsItem"), &QAction::trigger);
    }
    testapp::ProcessFor(400);
    EXPECT_TRUE(watch.fShown);
    EXPECT_EQ(watch.fTitle, "Change Project");
    EXPECT_EQ(watch.fPage, 3);
    EXPECT_TRUE(doneOnly);
    EXPECT_EQ(main.Wizard(), nullptr);
  }
}

TEST_F(MainWizard, FinishingWithEffectsTurnedOffKeepsOnlyTheTexts) {
  TMain &main = Open();
  const tProjectC &project = main.Project();
  // Counts the events for which the given test holds. It goes through the project afresh at each
  // call, so the same lambdas serve before the wizard, after it and after the undo.
  const auto count = [&](auto rHas) {
    int n = 0;
    for (int i = 0; i < project.Count(); ++i)
      n += rHas(*project.EventAt(i)) ? 1 : 0;
    return n;
  };
  const auto effects = [](const tEventC &rEvent) { return rEvent.Effect() != nullptr; };
  const auto transitions = [](const tEventC &rEvent) { return rEvent.Transition() != nullptr; };
  const auto texts = [](const tEventC &rEvent) { return rEvent.Overlay() != nullptr; };
  const int textsBefore = count(texts);
  // The sample must have some of each kind to begin with, or the zeros expected later would prove
  // nothing.
  ASSERT_GT(count(effects), 0);
  ASSERT_GT(count(transitions), 0);
  ASSERT_GT(textsBefore, 0);
  tWizardWatchC watch(main, [](TBuildWizard &rWizard) {
    clickBox(rWizard.fNoEffectsChk);
    for (int i = 0; i < 3; ++i)
      click(rWizard.fNextBtn);
  });
  // The call returns only when the wizard has closed, so the steps above run from the watch's
  // timer while this line waits.
  EXPECT_EQ(main.RunWizard("New Project", 4, 6), 1);
  EXPECT_TRUE(watch.fShown);
  EXPECT_EQ(count(effects), 0);
  EXPECT_EQ(count(transitions), 0);
  EXPECT_EQ(count(texts), textsBefore);
  // One step in the history takes them all back.
  Item("fUndoItem")->trigger();
  testapp::ProcessFor(20);
  EXPECT_GT(count(effects), 0);
  EXPECT_GT(count(transitions), 0);
}

// The music page against the real reference service (seeded): a track of
// the library, downloaded through the wizard's download window, becomes the
// project's music before the photo page shows.
class MainWizardLibrary : public tMainFixtureC {
protected:
  // Started at the first call and kept until the program ends, so that tests of this class share
  // one running service.
  static tServiceProcessC &Service() {
    static tServiceProcessC service(true);
    return service;
  }
};

// Scrolling comes first because an item out of view has no useful rectangle. The rectangle is in
// the viewport's coordinates, so the click goes to the viewport and not to the tree.
void clickItem(QTreeWidget *rTree, QTreeWidgetItem *rItem) {
  rTree->scrollToItem(rItem);
  QTest::mouseClick(rTree->viewport(), Qt::LeftButton, {}, rTree->visualItemRect(rItem).center());
}

TEST_F(MainWizardLibrary, TheMusicPageTakesALibraryTrack) {
  WriteOptionBool("DisableWizard", true);
  // The address is written before the window is made, so that the library is loaded from the
  // test's service from the start.
  WriteOptionString("ServiceURL", Service().Endpoint());
  TMain &main = MakeMain();
  TExplorerFrame &explorer = *main.ExplorerFrame();
  ASSERT_TRUE(testapp::WaitUntil(
      [&] {
        return explorer.MusicContent()->Categories()->topLevelItemCount() == 1 &&
               !explorer.MusicContent()->IsBusy();
      },
      30000));
  int pageAfterNext = -1, id = 0;
  // Both this and the page index start with values the checks at the end reject, so steps that
  // never ran cannot pass.
  bool nextWithoutTrack = true;
  tWizardWatchC watch(
      main,
      [&](TBuildWizard &rWizard) {
        QTest::keyClick(&rWizard, Qt::Key_Return);
        nextWithoutTrack = rWizard.fNextBtn->isEnabled();
        const QList<QTreeWidgetItem *> samples =
            rWizard.fmusictree->findItems("Samples", Qt::MatchExactly | Qt::MatchRecursive);
        // A failed ASSERT leaves only this lambda, not the test; the wizard is then still open,
        // and the watch's limit closes it.
        ASSERT_EQ(samples.size(), 1);
        clickItem(rWizard.fmusictree, samples[0]);
        ASSERT_TRUE(
            testapp::WaitUntil([&] { return rWizard.fMusic->topLevelItemCount() > 0; }, 30000));
        clickItem(rWizard.fMusic, rWizard.fMusic->topLevelItem(0));
        ASSERT_FALSE(explorer.WizardTracks().isEmpty());
        // The id is taken while the wizard still has its chosen track, and the expected file name
        // is built from it later: an id of 7 gives "/Media/7.mp3".
        id = explorer.WizardTracks()[0].Track.id;
        click(rWizard.fNextBtn);
        pageAfterNext = rWizard.fPages->currentIndex();
        // The wizard is cancelled on the photo page, yet the music stays in the project: it was
        // set on leaving the music page.
        QTest::keyClick(&rWizard, Qt::Key_Escape);
      },
      120000);
  QTimer::singleShot(0, Item("fWizardItem"), &QAction::trigger);
  // The wizard pointer is null before the wizard opens as well as after it closes, so the wait
  // also requires that it has been seen.
  ASSERT_TRUE(testapp::WaitUntil([&] { return watch.fShown && !main.Wizard(); }, 120000));
  EXPECT_FALSE(nextWithoutTrack);
  EXPECT_EQ(pageAfterNext, 2);
  EXPECT_TRUE(main.IsMusicLoaded());
  EXPECT_EQ(main.Project().fMusicFile,
            qEnvironmentVariable("VANTOREL_HOME") + QString("/Media/%1.mp3").arg(id));
  EXPECT_EQ(main.Project().fMusicID, id);
}

} // namespace
