/*
 * Drives the wizard's page flow directly, with no window or buttons. A test sets a page range,
 * starts the flow, feeds it the state its pages depend on (the "never again" choice, the selected
 * track, the photo counts) and then checks the page, the result of Next or Cancel, or the computed
 * button state. Next and Back first check whether the button is enabled, then ask the leave
 * callback, and only then move and report the entered page. The range has to be set before the
 * start, because the flow begins on the range's first page.
 */
#include "ui/wizard/WizardFlow.h"

#include <gtest/gtest.h>

#include <vector>

using ui::tWizardFlowC;

namespace {

// One row of the button table: the range, the page to stand on, the state set there, and the
// expected buttons. A range of -1, -1 asks for the default, pages 0 to 6. fUnloaded also supplies
// the expected visibility of the loading bar.
struct tButtonCaseR {
  const char *fName;
  int fFirst, fLast, fPage;
  bool fDeactivate, fTrack;
  int fUnloaded, fCount;
  bool fBackVisible, fBackEnabled, fNextVisible, fNextEnabled;
  const char *fNext, *fCancel;
};

// Walks a flow from its first page to rPage with every leave allowed.
void goTo(tWizardFlowC &rFlow, int rPage) {
  rFlow.Start();
  // A selected track opens the way out of page 1, and one photo with none left to load opens page
  // 2. A refused Next returns eNone as well, so these must be set before the loop, which ends only
  // when the page advances.
  rFlow.SetTrackSelected(true);
  rFlow.SetPhotos(0, 1);
  while (rFlow.Page() < rPage)
    ASSERT_EQ(rFlow.Next(), tWizardFlowC::eNone);
}

// The rows pin down how the rules combine: Back is off on the range's first page, loading photos
// switch off both directions, and the last page reads "Done". A range of one page hides Back and
// Next and lets Cancel read "Done" instead.
TEST(WizardFlow, ButtonsOnEveryPage) {
  const std::vector<tButtonCaseR> cases = {
      {"intro", -1, -1, 0, false, false, 0, 0, true, false, true, true, "Next >", "Cancel"},
      {"intro, never again", -1, -1, 0, true, false, 0, 0, true, false, true, true, "Done",
       "Cancel"},
      {"music, no track", -1, -1, 1, false, false, 0, 0, true, true, true, false, "Next >",
       "Cancel"},
      {"music, track", -1, -1, 1, false, true, 0, 0, true, true, true, true, "Next >", "Cancel"},
      {"photos, empty", -1, -1, 2, false, true, 0, 0, true, true, true, false, "Next >", "Cancel"},
      {"photos, loading", -1, -1, 2, false, true, 3, 5, true, false, true, false, "Next >",
       "Cancel"},
      {"photos, loaded", -1, -1, 2, false, true, 0, 5, true, true, true, true, "Next >", "Cancel"},
      {"effects", -1, -1, 3, false, true, 0, 5, true, true, true, true, "Next >", "Cancel"},
      {"preview", -1, -1, 4, false, true, 0, 5, true, true, true, true, "Next >", "Cancel"},
      {"share", -1, -1, 5, false, true, 0, 5, true, true, true, true, "Next >", "Cancel"},
      {"done", -1, -1, 6, false, true, 0, 5, true, true, true, true, "Done", "Cancel"},
      {"effects alone", 3, 3, 3, false, false, 0, 5, false, false, false, true, "Next >", "Done"},
      {"from effects to preview, first", 3, 4, 3, false, false, 0, 5, true, false, true, true,
       "Next >", "Cancel"},
      {"from effects to preview, last", 3, 4, 4, false, false, 0, 5, true, true, true, true, "Done",
       "Cancel"},
  };
  for (const tButtonCaseR &c : cases) {
    SCOPED_TRACE(c.fName);
    tWizardFlowC flow;
    flow.SetRange(c.fFirst, c.fLast);
    goTo(flow, c.fPage);
    // A failed assertion inside goTo returns only from that helper, so the page is checked again
    // before the buttons are judged.
    ASSERT_EQ(flow.Page(), c.fPage);
    // The row's state is applied only after the walk, because goTo sets its own track and photos,
    // and an early "never again" would end the flow on the intro.
    flow.SetDeactivate(c.fDeactivate);
    flow.SetTrackSelected(c.fTrack);
    flow.SetPhotos(c.fUnloaded, c.fCount);
    const tWizardFlowC::tButtonsR b = flow.Buttons();
    EXPECT_EQ(b.fBackVisible, c.fBackVisible);
    EXPECT_EQ(b.fBackEnabled, c.fBackEnabled);
    EXPECT_EQ(b.fNextVisible, c.fNextVisible);
    EXPECT_EQ(b.fNextEnabled, c.fNextEnabled);
    EXPECT_EQ(b.fNextCaption, c.fNext);
    EXPECT_EQ(b.fCancelCaption, c.fCancel);
    EXPECT_EQ(b.fLoadingVisible, c.fUnloaded > 0);
  }
}

TEST(WizardFlow, RangeDefaultsAndClamps) {
  tWizardFlowC flow;
  flow.SetRange(-1, -1);
  EXPECT_EQ(flow.FirstPage(), 0);
  EXPECT_EQ(flow.LastPage(), 6);
  flow.SetRange(3, 3);
  EXPECT_TRUE(flow.SinglePage());
  flow.SetRange(5, 2); // a last page before the first is the first
  EXPECT_EQ(flow.LastPage(), 5);
  // Both ends lie beyond the last page, 6, and are pulled back to it, leaving a range of one page.
  flow.SetRange(9, 12);
  EXPECT_EQ(flow.FirstPage(), 6);
  EXPECT_EQ(flow.LastPage(), 6);
}

TEST(WizardFlow, Results) {
  {
    SCOPED_TRACE("never again ends on the intro with No");
    tWizardFlowC flow;
    flow.SetRange(-1, -1);
    flow.Start();
    flow.SetDeactivate(true);
    EXPECT_EQ(flow.Next(), tWizardFlowC::eNoMore);
    // Ending this way does not move the flow; it still stands on the intro.
    EXPECT_EQ(flow.Page(), 0);
  }
  {
    SCOPED_TRACE("unchecking it again moves on");
    tWizardFlowC flow;
    flow.Start();
    flow.SetDeactivate(true);
    flow.SetDeactivate(false);
    EXPECT_EQ(flow.Next(), tWizardFlowC::eNone);
    EXPECT_EQ(flow.Page(), 1);
  }
  {
    SCOPED_TRACE("Done on the last page is OK; Cancel of all pages is cancelled");
    tWizardFlowC flow;
    goTo(flow, 6);
    // Cancel only reports a result here: the same flow still answers Next with eOK afterwards.
    EXPECT_EQ(flow.Cancel(), tWizardFlowC::eCancelled);
    EXPECT_EQ(flow.Next(), tWizardFlowC::eOK);
  }
  {
    SCOPED_TRACE("the effects page alone: Cancel (read Done) is OK");
    tWizardFlowC flow;
    flow.SetRange(3, 3);
    flow.Start();
    EXPECT_EQ(flow.Cancel(), tWizardFlowC::eOK);
  }
}

// Two callbacks record what the flow does, so the test can tell a step that was never tried from
// one that was tried and refused.
TEST(WizardFlow, LeavingAndEntering) {
  tWizardFlowC flow;
  std::vector<int> entered;
  std::vector<std::pair<int, bool>> left;
  bool allowMusic = false;
  flow.fOnEnter = [&](int rPage) { entered.push_back(rPage); };
  flow.fOnLeave = [&](int rPage, bool rForward) {
    left.emplace_back(rPage, rForward);
    // Only leaving page 1 forwards can be refused, and only until allowMusic is set; going back
    // from it is always allowed.
    return rPage != 1 || !rForward || allowMusic;
  };
  flow.Start();
  EXPECT_EQ(entered, std::vector<int>{0});
  flow.Back(); // disabled on the intro: no leave, no move
  EXPECT_TRUE(left.empty());
  flow.Next();
  // Next without a track does not even ask the page.
  flow.Next();
  // The one entry is the step off the intro; the second Next stopped before the callback because
  // no track was selected.
  EXPECT_EQ(left.size(), 1u);
  EXPECT_EQ(flow.Page(), 1);
  flow.SetTrackSelected(true);
  // The music page refuses (the download failed): the wizard stays.
  EXPECT_EQ(flow.Next(), tWizardFlowC::eNone);
  EXPECT_EQ(flow.Page(), 1);
  allowMusic = true;
  flow.Next();
  EXPECT_EQ(flow.Page(), 2);
  // Loading photos hold both Next and Back.
  flow.SetPhotos(2, 2);
  flow.Next();
  flow.Back();
  EXPECT_EQ(flow.Page(), 2);
  flow.SetPhotos(0, 2);
  flow.Back();
  EXPECT_EQ(flow.Page(), 1);
  // The refused step adds nothing here, as a page is reported only once the flow has moved to it.
  EXPECT_EQ(entered, (std::vector<int>{0, 1, 2, 1}));
  // Page 1 appears twice going forward, first refused and then allowed. The attempts made while
  // photos were loading are missing because the callback was not asked.
  EXPECT_EQ(left, (std::vector<std::pair<int, bool>>{{0, true}, {1, true}, {1, true}, {2, false}}));
}

TEST(WizardFlow, LoadingBarCountsThisVisitsPhotos) {
  tWizardFlowC flow;
  goTo(flow, 2);
  // The batch size is announced before the counts: with 4 added and 3 still unloaded, the bar
  // stands at 4 - 3 = 1.
  flow.AddedPhotos(4);
  flow.SetPhotos(3, 4);
  tWizardFlowC::tButtonsR b = flow.Buttons();
  EXPECT_TRUE(b.fLoadingVisible);
  EXPECT_EQ(b.fLoadingMax, 4);
  EXPECT_EQ(b.fLoadingValue, 1);
  flow.SetPhotos(0, 4);
  EXPECT_FALSE(flow.Buttons().fLoadingVisible);
  // Once all were loaded the count starts again.
  flow.AddedPhotos(2);
  // The list now holds 6 photos, but the bar covers only the 2 new ones, so its value is 2 - 1 =
  // 1.
  flow.SetPhotos(1, 6);
  b = flow.Buttons();
  EXPECT_EQ(b.fLoadingMax, 2);
  EXPECT_EQ(b.fLoadingValue, 1);
}

} // namespace
