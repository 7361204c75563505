#include "DistributionMgr.h"

#include "PhotoGrid.h"
#include "project/Event.h"
#include "project/Project.h"
#include "project/kinds/KindRegistry.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {
// The marker type of a photo position in a beat map.
constexpr int cPhotoMarker = 1;
const QString cEffectType = QStringLiteral("ken_burns");
const QString cTransitionType = QStringLiteral("alpha_dissolve");
} // namespace

tDistributionMgrC::tDistributionMgrC(tProjectC &rProject, IPhotoGrid *rGrid,
                                     const tIntegerListC<int> &rMarkers, int rEndTime,
                                     QObject *rParent)
    : QObject(rParent), fProject(rProject), fGrid(rGrid), fMarkers(rMarkers), fEndTime(rEndTime) {
  fPhotoMarkers.SetSorted(true);
  for (int i = 0; i < fMarkers.Count(); ++i)
    if (fMarkers.Values(i) == cPhotoMarker)
      fPhotoMarkers.Add(fMarkers.Keys(i), cPhotoMarker);
  fPhotos.SetSorted(false);
  fPhotos.SetDuplicates(true);
  // Only events held here while taken are freed with the list.
  fPhotos.SetOnFree([](tEventC *&rEvent) {
    delete rEvent;
    rEvent = nullptr;
  });
  // The connections end with the manager, which gives the project's
  // notifications back to their other listeners alone.
  connect(&fProject, &tProjectC::OnRepaint, this, &tDistributionMgrC::projectRepaint);
  connect(&fProject, &tProjectC::OnChange, this, &tDistributionMgrC::projectChange);
}

tDistributionMgrC::~tDistributionMgrC() = default;

int tDistributionMgrC::MaxPhotos() const {
  return fPhotoMarkers.Count() > 0 ? fPhotoMarkers.Count() : fMarkers.Count();
}

int tDistributionMgrC::PhotoCount() const {
  return fTaken ? fPhotos.Count() : fProject.Count();
}

bool tDistributionMgrC::AddPhoto(const QString &rPath) {
  return addAt(-1, rPath);
}

bool tDistributionMgrC::InsertPhoto(int rIndex, const QString &rPath) {
  return addAt(rIndex, rPath);
}

bool tDistributionMgrC::addAt(int rIndex, const QString &rPath) {
  take();
  if (fPhotos.Count() >= MaxPhotos()) {
    // The taken photos go back at once: a refusal must not leave the
    // project empty until the next change.
    update();
    return false;
  }
  auto event = std::make_unique<tEventC>();
  event->fNew = true;
  event->fFileName = rPath;
  event->fProject = &fProject;
  if (rIndex < 0 || rIndex >= fPhotos.Count())
    fPhotos.Add(0, event.release());
  else
    fPhotos.Insert(rIndex, 0, event.release());
  update();
  return true;
}

void tDistributionMgrC::MovePhoto(int rFrom, int rTo) {
  take();
  const int count = fPhotos.Count();
  if (rFrom >= 0 && rFrom < count && rTo >= 0 && rTo <= count) {
    tEventC *event = fPhotos.Values(rFrom);
    fPhotos.SetValue(rFrom, nullptr); // taken out, not freed
    fPhotos.Delete(rFrom);
    const int at = rFrom < rTo ? rTo - 1 : rTo;
    if (at >= fPhotos.Count())
      fPhotos.Add(event->fTime, event);
    else
      fPhotos.Insert(at, event->fTime, event);
  }
  update();
}

void tDistributionMgrC::DeletePhoto(int rIndex) {
  take();
  if (rIndex >= 0 && rIndex < fPhotos.Count())
    fPhotos.Delete(rIndex);
  update();
}

void tDistributionMgrC::RotatePhoto(int rIndex) {
  if (tEventC *event = fProject.EventAt(rIndex))
    event->Rotate();
}

void tDistributionMgrC::Redistribute() {
  take();
  update();
}

void tDistributionMgrC::BeginUpdate() {
  ++fUpdateCount;
}

void tDistributionMgrC::EndUpdate() {
  if (fUpdateCount > 0)
    --fUpdateCount;
  update();
}

void tDistributionMgrC::take() {
  if (fTaken)
    return;
  fTaken = true;
  fPhotos.Clear();
  fProject.TakeEvents(fPhotos);
}

void tDistributionMgrC::update() {
  if (fUpdateCount > 0)
    return;
  if (fTaken)
    distribute();
  ApplyDefaults();
  fProject.Changed();
}

int tDistributionMgrC::markerTime(int rIndex) const {
  return rIndex >= 0 && rIndex < fMarkers.Count() ? fMarkers.Keys(rIndex) : -1;
}

void tDistributionMgrC::distribute() {
  const int count = fPhotos.Count();
  if (count == 0) {
    fTaken = false;
    return;
  }
  const auto setTime = [this](int rPhoto, int rTime) { fPhotos.Values(rPhoto)->fTime = rTime; };
  if (fPhotoMarkers.Count() > 0) {
    for (int i = 0; i < count; ++i)
      setTime(i, fPhotoMarkers.Keys(qMin(i, fPhotoMarkers.Count() - 1)));
    fProject.fStop = count < fPhotoMarkers.Count() ? fPhotoMarkers.Keys(count) : fEndTime;
    fProject.fStart = fPhotoMarkers.Keys(0);
  } else if (qint64(count) * cPhotoSpacing >= fEndTime || !spaceOverMarkers()) {
    // Spread over every marker: no more photos than markers are taken, so
    // each lands on a marker of its own.
    const double step = double(fMarkers.Count()) / count;
    // nearbyint rounds halves to even in the default rounding mode.
    for (int d = 0; d < count; ++d)
      setTime(d, markerTime(int(std::nearbyint(step * d))));
    fProject.fStop = fEndTime;
  }
  emit OnDistribute(this);

  std::vector<std::unique_ptr<tEventC>> events;
  events.reserve(count);
  for (int i = 0; i < count; ++i) {
    events.emplace_back(fPhotos.Values(i));
    fPhotos.SetValue(i, nullptr);
  }
  fPhotos.Clear();
  // Two photos on one marker time: the project keeps the first.
  fProject.InsertEvents(std::move(events));
  fProject.Changed();
  fTaken = false;
}

bool tDistributionMgrC::spaceOverMarkers() {
  const int count = fPhotos.Count();
  const int markers = fMarkers.Count();
  std::vector<int> times(count);
  times[0] = 0;
  int c = 1;
  const auto advance = [&](qint64 rLimit) {
    while (c + 1 < markers - 1 && markerTime(c + 1) <= rLimit)
      ++c;
  };
  for (int b = 1; b < count; ++b) {
    advance(qint64(b) * cPhotoSpacing);
    // Across a gap of more than the spacing the marker found is the one
    // the photo before took, and the project keeps one photo per time: the
    // next marker takes this photo.
    while (c < markers && markerTime(c) <= times[b - 1])
      ++c;
    if (c >= markers)
      return false;
    times[b] = markerTime(c);
  }
  advance(qint64(count) * cPhotoSpacing);
  for (int b = 0; b < count; ++b)
    fPhotos.Values(b)->fTime = times[b];
  // With markers too sparse to move past the last photo, stopping on its
  // own time would leave it unseen: the track's end closes it instead.
  fProject.fStop = markerTime(c) > times[count - 1] ? markerTime(c) : fEndTime;
  return true;
}

void tDistributionMgrC::ApplyDefaults() {
  const tEffectClassR *effectClass = FindEffectClass(cEffectType);
  const tTransitionClassR *transitionClass = FindTransitionClass(cTransitionType);
  // Only the window thread changes the event list, and a photo's size is
  // read from the image cache, which is not to be locked under the
  // project's lock: the events are walked without holding it.
  const int count = fProject.Count();
  for (int i = 0; i < count; ++i) {
    tEventC *event = fProject.EventAt(i);
    const int time = event->fTime;
    const int next = i + 1 < count ? fProject.TimeAt(i + 1) : fProject.fStop;
    const int prev = i > 0 ? fProject.TimeAt(i - 1) : 0;
    if (next - time < cMinimumSpan) {
      event->SetEffect(nullptr);
      continue;
    }
    if (!event->fLoaded || !event->fNew)
      continue;
    if (effectClass && effectClass->fCreatePreset)
      event->SetEffect(
          effectClass->fCreatePreset(cEffectPreset, event->PhotoWidth(), event->PhotoHeight()));
    event->fNew = false;
    if (time - prev < cMinimumSpan)
      event->SetTransition(nullptr);
    else if (!event->Transition() && transitionClass && transitionClass->fCreate)
      event->SetTransition(transitionClass->fCreate());
  }
}

void tDistributionMgrC::projectRepaint() {
  // Between Take and the end of Distribute the project holds no photos.
  if (fTaken)
    return;
  ApplyDefaults();
  if (fUpdateCount == 0 && fGrid) {
    fGrid->Reload();
    fGrid->Repaint();
  }
  emit OnRepaint(this);
}

void tDistributionMgrC::projectChange() {
  emit OnChange(this);
}
