/*
 * Keeps the current page and works out from it, the range and the page states what the bottom
 * buttons show and allow. Next and Back ask Buttons first, so a disabled or hidden button cannot
 * be bypassed by calling them. A move goes through enter, which sets the page before the entering
 * hook and reports the change after it.
 */
#include "ui/wizard/WizardFlow.h"

#include <algorithm>

namespace ui {

namespace {
const QString kNext = QStringLiteral("Next >");
const QString kDone = QStringLiteral("Done");
const QString kCancel = QStringLiteral("Cancel");
} // namespace

void tWizardFlowC::SetRange(int rFirst, int rLast) {
  fFirstPage = std::clamp(rFirst < 0 ? 0 : rFirst, 0, ePageCount - 1);
  // The lower bound is the first page, so the range holds at least one page: SetRange(3, 1) gives
  // 3 to 3.
  fLastPage = std::clamp(rLast < 0 ? ePageCount - 1 : rLast, fFirstPage, ePageCount - 1);
  fPage = fFirstPage;
}

void tWizardFlowC::Start() {
  enter(fFirstPage);
}

void tWizardFlowC::SetDeactivate(bool rChecked) {
  fDeactivate = rChecked;
  changed();
}

void tWizardFlowC::SetTrackSelected(bool rSelected) {
  fTrackSelected = rSelected;
  changed();
}

void tWizardFlowC::SetPhotos(int rUnloaded, int rCount) {
  fUnloaded = std::max(rUnloaded, 0);
  fPhotoCount = std::max(rCount, 0);
  // With nothing left to load, the next batch starts its bar from zero.
  if (fUnloaded == 0)
    fAdded = 0;
  changed();
}

tWizardFlowC::tButtonsR tWizardFlowC::Buttons() const {
  tButtonsR b;
  b.fNextCaption = kNext;
  b.fCancelCaption = kCancel;
  if (fPage == eIntro) {
    b.fBackEnabled = false;
    if (fDeactivate)
      b.fNextCaption = kDone;
  } else if (fPage == fFirstPage) {
    b.fBackEnabled = false;
    if (fPage == fLastPage) {
      b.fBackVisible = b.fNextVisible = false;
      b.fCancelCaption = kDone;
    }
  } else if (fPage == eMusic) {
    b.fNextEnabled = fTrackSelected;
  } else if (fPage == fLastPage) {
    b.fNextCaption = kDone;
  }
  if (fPage == ePhotos) {
    b.fNextEnabled = fUnloaded == 0 && fPhotoCount > 0;
    b.fBackEnabled = fUnloaded == 0 && fPage != fFirstPage;
    if (fUnloaded > 0) {
      b.fLoadingVisible = true;
      // Photos loading from before this visit do not count for the bar.
      b.fLoadingMax = std::max(fAdded, fUnloaded);
      // With 5 added and 3 unloaded the bar stands at 2 of 5; with none added, at 0 of 3.
      b.fLoadingValue = b.fLoadingMax - fUnloaded;
    }
  }
  return b;
}

tWizardFlowC::tResultE tWizardFlowC::Next() {
  if (!Buttons().fNextEnabled || !Buttons().fNextVisible)
    return eNone;
  if (fOnLeave && !fOnLeave(fPage, true))
    return eNone;
  // Tested before the tick, so a range of the first page alone ends with eOK even when it is set.
  if (fPage == fLastPage)
    return eOK;
  if (fPage == eIntro && fDeactivate)
    return eNoMore;
  enter(fPage + 1);
  return eNone;
}

void tWizardFlowC::Back() {
  if (!Buttons().fBackEnabled || !Buttons().fBackVisible)
    return;
  // The hook's answer is ignored: going back cannot be refused.
  if (fOnLeave)
    fOnLeave(fPage, false);
  enter(std::max(fPage - 1, fFirstPage));
}

void tWizardFlowC::enter(int rPage) {
  fPage = rPage;
  if (fOnEnter)
    fOnEnter(rPage);
  changed();
}

void tWizardFlowC::changed() {
  if (fOnChange)
    fOnChange();
}

} // namespace ui
