/*
 * Keeps an event linked both ways with its effect, transition and overlay, and asks the owning
 * project for its picture's size.
 */
#include "Event.h"

#include "Project.h"

#include <algorithm>

tEventC::tEventC() = default;

tEventC::~tEventC() = default;

// Null simply removes the effect.
void tEventC::SetEffect(std::unique_ptr<tEffectC> rEffect) {
  fEffect = std::move(rEffect);
  if (fEffect)
    fEffect->fEvent = this;
}

void tEventC::SetTransition(std::unique_ptr<tTransitionC> rTransition) {
  fTransition = std::move(rTransition);
  if (fTransition)
    fTransition->fEvent = this;
}

void tEventC::SetOverlay(std::unique_ptr<tOverlayC> rOverlay) {
  fOverlay = std::move(rOverlay);
  if (fOverlay)
    fOverlay->fEvent = this;
}

// The turn wraps, so 3 gives 0; -1 counts as 0 and gives 1.
void tEventC::Rotate() {
  // A file may hold -1 for "never turned".
  fRotate = (std::max(fRotate, 0) + 1) % 4;
  if (fProject)
    fProject->Changed();
}

int tEventC::PhotoWidth() const {
  if (!fLoaded || !fProject)
    return -1;
  // The photo comes back already rotated, so an odd number of quarter turns swaps width and
  // height.
  return fProject->PhotoAtTime(fTime).width();
}

int tEventC::PhotoHeight() const {
  if (!fLoaded || !fProject)
    return -1;
  return fProject->PhotoAtTime(fTime).height();
}
