/*
 * Drives the build wizard through its own modal loop with simulated mouse and key events, checking
 * titles, button states, callbacks and the result code. Run blocks, so runWith queues the steps on
 * a timer before calling it, and each step runs while the wizard is open. The walk test goes
 * through the seven pages with one refusal and one step back. The endings test opens a fresh
 * wizard per way of closing, and the last test inspects a wizard that is never shown.
 */
#include "ui/controls/TPhotoGrid.h"
#include "ui/wizard/TBuildWizard.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the wizard modally while rSteps drive it with real events; a wizard
// left open by a failed step closes with 99 after a while.
int runWith(TBuildWizard &rWizard, const QString &rTitle, int rFirst, int rLast,
            std::function<void()> rSteps) {
  // Queued before Run is called, since the zero timer can fire only once the modal event loop is
  // turning. The wizard is the timer's context, so a pending call is dropped if the wizard is
  // destroyed first.
  QTimer::singleShot(0, &rWizard, [&rWizard, rSteps] {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&rWizard));
    rSteps();
  });
  // An ASSERT that fails inside the steps returns from their lambda alone and leaves the wizard
  // open. This timer then ends Run, and 99 differs from every result the tests expect.
  QTimer::singleShot(10000, &rWizard, [&rWizard] { rWizard.done(99); });
  return rWizard.Run(rTitle, rFirst, rLast);
}

void click(QWidget *rWidget) {
  QTest::mouseClick(rWidget, Qt::LeftButton);
}

// A check box toggles on its box and caption, not on the free width a
// layout gives it.
void check(QCheckBox *rBox) {
  QTest::mouseClick(rBox, Qt::LeftButton, {}, QPoint(6, rBox->height() / 2));
}

QString shownTitle(const TBuildWizard &rWizard) {
  return rWizard.fTitleLbl->text();
}

TEST(TBuildWizard, WalksEveryPageWithRealEvents) {
  TBuildWizard wizard;
  int refusals = 1;
  std::vector<int> entered;
  wizard.fOnEnterPage = [&](int rPage) { entered.push_back(rPage); };
  // The window refuses the music page once, as when the download fails.
  wizard.fOnLeavePage = [&](int rPage, bool rForward) {
    // The order of the conditions matters: refusals is decremented only on a forward move from
    // page 1. The first try sees 1 and is refused, the second sees 0 and passes, and the third,
    // after the step back, sees -1 and passes too.
    return !(rPage == 1 && rForward && refusals-- > 0);
  };
  int shares = 0;
  bool sharedNoEffects = false;
  wizard.fOnShare = [&](bool rNoEffects) {
    ++shares;
    sharedNoEffects = rNoEffects;
  };
  const int result = runWith(wizard, "New Project", -1, -1, [&] {
    EXPECT_EQ(wizard.windowTitle(), "New Project");
    EXPECT_EQ(shownTitle(wizard), "Welcome to the Vantorel Wizard");
    EXPECT_FALSE(wizard.fBackBtn->isEnabled());
    check(wizard.fDeactivateBtn);
    EXPECT_EQ(wizard.fNextBtn->text(), "Done");
    // Unchecked again because with the box set Enter would end the wizard, as the first case of
    // Endings shows.
    check(wizard.fDeactivateBtn);
    EXPECT_EQ(wizard.fNextBtn->text(), "Next >");
    // Enter is Next.
    QTest::keyClick(&wizard, Qt::Key_Return);
    EXPECT_EQ(shownTitle(wizard), "Select music from our catalog");
    EXPECT_FALSE(wizard.fNextBtn->isEnabled());
    // The explorer lists the tracks; a click on one allows Next.
    auto *track = new QTreeWidgetItem(wizard.fMusic, {"Song", "Artist", "3:10"});
    // The track is listed but not yet selected, so Next is still disabled and the click must leave
    // the page unchanged.
    click(wizard.fNextBtn);
    EXPECT_EQ(wizard.fPages->currentIndex(), 1);
    // Item views take mouse events on their viewport, and visualItemRect gives viewport
    // coordinates.
    QTest::mouseClick(wizard.fMusic->viewport(), Qt::LeftButton, {},
                      wizard.fMusic->visualItemRect(track).center());
    ASSERT_TRUE(wizard.fNextBtn->isEnabled());
    click(wizard.fNextBtn); // refused by the window: stays
    EXPECT_EQ(wizard.fPages->currentIndex(), 1);
    click(wizard.fNextBtn);
    EXPECT_EQ(shownTitle(wizard), "Add your photos");
    EXPECT_FALSE(wizard.fNextBtn->isEnabled()) << "no photos yet";
    // Photos loading: the label and the bar show, Next and Back wait.
    wizard.Flow().AddedPhotos(4);
    // The first number counts photos still to load: with 3 of 4 left, the bar stands at 4 - 3 = 1.
    wizard.Flow().SetPhotos(3, 4);
    EXPECT_TRUE(wizard.fLoadingLbl->isVisible());
    EXPECT_TRUE(wizard.fLoadingProgress->isVisible());
    EXPECT_EQ(wizard.fLoadingProgress->maximum(), 4);
    EXPECT_EQ(wizard.fLoadingProgress->value(), 1);
    EXPECT_FALSE(wizard.fBackBtn->isEnabled());
    click(wizard.fBackBtn);
    EXPECT_EQ(wizard.fPages->currentIndex(), 2);
    wizard.Flow().SetPhotos(0, 4);
    EXPECT_FALSE(wizard.fLoadingLbl->isVisible());
    click(wizard.fBackBtn);
    EXPECT_EQ(wizard.fPages->currentIndex(), 1);
    click(wizard.fNextBtn);
    wizard.Flow().SetPhotos(0, 4);
    click(wizard.fNextBtn);
    EXPECT_EQ(shownTitle(wizard), "Modify Your Effects");
    click(wizard.fNextBtn);
    EXPECT_EQ(shownTitle(wizard), "Preview your movie");
    check(wizard.fNoEffectsChk);
    click(wizard.fNextBtn);
    EXPECT_EQ(shownTitle(wizard), "Share your movie");
    click(wizard.fShareButton);
    click(wizard.fNextBtn);
    EXPECT_EQ(shownTitle(wizard), "Congratulations");
    EXPECT_EQ(wizard.fNextBtn->text(), "Done");
    EXPECT_EQ(wizard.fCancelBtn->text(), "Cancel");
    click(wizard.fNextBtn);
  });
  EXPECT_EQ(result, 1);
  // The refused click adds no entry. The second 1, 2 pair comes from going Back to the music page
  // and forward again.
  EXPECT_EQ(entered, (std::vector<int>{0, 1, 2, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(shares, 1);
  EXPECT_TRUE(sharedNoEffects);
}

// One way to close the wizard: the page range given to Run, the steps that close it, and the
// result expected. A range of -1, -1 starts at the intro, while 3, 3 shows the effects page alone.
struct tEndCaseR {
  const char *fName;
  int fFirst, fLast;
  std::function<void(TBuildWizard &)> fSteps;
  int fResult;
};

TEST(TBuildWizard, Endings) {
  const std::vector<tEndCaseR> cases = {
      {"never again, Enter", -1, -1,
       [](TBuildWizard &rW) {
         check(rW.fDeactivateBtn);
         QTest::keyClick(&rW, Qt::Key_Return);
       },
       7},
      {"Escape on the intro", -1, -1,
       [](TBuildWizard &rW) { QTest::keyClick(&rW, Qt::Key_Escape); }, 2},
      {"Cancel button", -1, -1, [](TBuildWizard &rW) { click(rW.fCancelBtn); }, 2},
      {"effects alone: only Done", 3, 3,
       [](TBuildWizard &rW) {
         EXPECT_EQ(rW.windowTitle(), "Change Project");
         EXPECT_EQ(rW.fTitleLbl->text(), "Modify Your Effects");
         EXPECT_FALSE(rW.fBackBtn->isVisible());
         EXPECT_FALSE(rW.fNextBtn->isVisible());
         // With a single page the Cancel button serves as Done, so clicking it gives 1 instead of
         // the 2 it gives on the intro.
         EXPECT_EQ(rW.fCancelBtn->text(), "Done");
         click(rW.fCancelBtn);
       },
       1},
      {"effects alone: Escape", 3, 3,
       [](TBuildWizard &rW) { QTest::keyClick(&rW, Qt::Key_Escape); }, 1},
      {"effects alone: Enter", 3, 3, [](TBuildWizard &rW) { QTest::keyClick(&rW, Qt::Key_Return); },
       1},
  };
  for (const tEndCaseR &c : cases) {
    SCOPED_TRACE(c.fName);
    TBuildWizard wizard;
    int closes = 0;
    wizard.fOnClose = [&] { ++closes; };
    const QString title = c.fFirst == 3 ? "Change Project" : "New Project";
    // Capturing by reference is sound here because runWith returns only after the modal run has
    // ended.
    EXPECT_EQ(runWith(wizard, title, c.fFirst, c.fLast, [&] { c.fSteps(wizard); }), c.fResult);
    EXPECT_EQ(closes, 1);
  }
}

TEST(TBuildWizard, ControlsAreNamedAndSized) {
  TBuildWizard wizard;
  for (QWidget *widget : wizard.findChildren<QWidget *>()) {
    const QString name = widget->objectName();
    // Unnamed widgets and those with the qt_ prefix, which Qt gives to its internal children, are
    // exempt from needing an accessible name.
    if (name.isEmpty() || name.startsWith("qt_"))
      continue;
    EXPECT_FALSE(widget->accessibleName().isEmpty()) << name.toStdString();
  }
  for (int page = 0; page < wizard.fPages->count(); ++page)
    EXPECT_EQ(wizard.fPages->widget(page)->accessibleName(), TBuildWizard::PageTitle(page));
  EXPECT_EQ(wizard.fImage->size(), QSize(560, 420));
  EXPECT_EQ(wizard.fEffectsImage->size(), QSize(300, 225));
  EXPECT_EQ(wizard.fProjectImages->PhotoWidth(), 98);
  EXPECT_EQ(wizard.fProjectImages->PhotoHeight(), 74);
  EXPECT_EQ(wizard.fEffectBtn->text(), "No Effect");
  EXPECT_EQ(wizard.fTransitionBtn->text(), "No Transition");
  EXPECT_EQ(wizard.fOverlayBtn->text(), "No Text");
  // isVisible would be false for any child of a window not yet shown, so isVisibleTo asks whether
  // the label would appear along with the wizard.
  EXPECT_FALSE(wizard.fLoadingLbl->isVisibleTo(&wizard));
}

} // namespace
