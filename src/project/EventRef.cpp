/*
 * Turns an event into a project and id, and back again through the project's index at each use.
 */
#include "EventRef.h"

#include "Project.h"

tEventRefR::tEventRefR(tProjectC *rProject, int rId) : fProject(rProject), fId(rId) {}

tEventRefR tEventRefR::Of(const tEventC *rEvent) {
  if (!rEvent || !rEvent->fProject)
    return {};
  return {rEvent->fProject, rEvent->Id()};
}

tEventC *tEventRefR::Get() const {
  return fProject ? fProject->FindEvent(fId) : nullptr;
}
