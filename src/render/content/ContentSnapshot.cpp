// Copying what a content needs out of the project, under its lock.

#include "project/Project.h"
#include "render/content/ContentParts.h"

namespace content_parts {

namespace {
// tProjectC offers Lock/Unlock rather than a mutex.
class tProjectLockC {
public:
  explicit tProjectLockC(const tProjectC &rProject) : fProject(rProject) { fProject.Lock(); }
  ~tProjectLockC() { fProject.Unlock(); }
  tProjectLockC(const tProjectLockC &) = delete;
  tProjectLockC &operator=(const tProjectLockC &) = delete;

private:
  const tProjectC &fProject;
};

template <class tKindT> std::shared_ptr<const tKindT> CloneOf(const tKindT *rKind) {
  return rKind ? std::shared_ptr<const tKindT>(rKind->Clone()) : nullptr;
}
} // namespace

tProjectCopyR CopyProject(const tProjectC &rProject, int rStart, int rStop, bool rWithKinds) {
  tProjectCopyR copy;
  tProjectLockC lock(rProject);
  copy.fFadeIn = rProject.fFadeIn;
  copy.fFadeOut = rProject.fFadeOut;
  const int count = rProject.Count();
  for (int i = 0; i < count; ++i) {
    const int time = rProject.TimeAt(i);
    const int next = i + 1 < count ? rProject.TimeAt(i + 1) : rStop;
    if (!(next > rStart && time < rStop))
      continue;
    tEventCopyR event;
    event.fTime = time;
    event.fNextTime = next;
    if (const tEventC *source = rProject.EventAt(i)) {
      event.fFileName = source->fFileName;
      event.fTurns = source->fRotate;
      if (rWithKinds) {
        event.fEffect = CloneOf(source->Effect());
        event.fTransition = CloneOf(source->Transition());
        event.fOverlay = CloneOf(source->Overlay());
      }
    }
    copy.fEvents.push_back(std::move(event));
  }
  return copy;
}

} // namespace content_parts
