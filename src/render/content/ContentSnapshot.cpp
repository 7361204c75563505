// Copying what a content needs out of the project, holding its lock only
// while copying.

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

tProjectCopyR CopyProject(const tProjectC &rProject, int rStart, int rStop,
                          const tVideoFormatR &rFormat, bool rWithKinds) {
  tProjectCopyR copy;
  struct tPhotoR {
    QString fFileName;
    int fTurns = 0;
  };
  std::vector<tPhotoR> photos;
  {
    tProjectLockC lock(rProject);
    copy.fFadeIn = rProject.fFadeIn;
    copy.fFadeOut = rProject.fFadeOut;
    copy.fCaptions = rProject.fCaptions;
    copy.fLyricsFile = rProject.fLyricsFile;
    const int count = rProject.Count();
    for (int i = 0; i < count; ++i) {
      const int time = rProject.TimeAt(i);
      const int next = i + 1 < count ? rProject.TimeAt(i + 1) : rStop;
      if (!(next > rStart && time < rStop))
        continue;
      tEventCopyR event;
      event.fTime = time;
      event.fNextTime = next;
      copy.fEvents.push_back(std::move(event));
      const tEventC *source = rProject.EventAt(i);
      photos.push_back(source ? tPhotoR{source->fFileName, source->fRotate} : tPhotoR{});
    }
  }
  // Decoding photos from the compressed cache is the slow part; it needs no
  // project lock.
  for (size_t i = 0; i < photos.size(); ++i)
    copy.fEvents[i].fPhoto = rProject.Photo(photos[i].fFileName, photos[i].fTurns);
  if (!rWithKinds)
    return copy;

  // The kinds are copied once the photos' sizes are known: an effect settles
  // its movement on the event itself first, so that this content, the next
  // one and the saved file agree. An event edited in between shows its new
  // kinds here and its new photo in the next content.
  tProjectLockC lock(rProject);
  for (tEventCopyR &event : copy.fEvents) {
    const tEventC *source = rProject.EventAtTime(event.fTime);
    if (!source)
      continue;
    if (const tEffectC *effect = source->Effect()) {
      effect->Prepare(event.fPhoto.size(), rFormat.fWidth, rFormat.fHeight);
      event.fEffect = CloneOf(effect);
    }
    event.fTransition = CloneOf(source->Transition());
    event.fOverlay = CloneOf(source->Overlay());
  }
  return copy;
}

} // namespace content_parts
