/*
 * Keeps the timeline's events sorted by time, with a second map from id to event, and has their
 * photos decoded in the background. A path goes to the image loader; its worker thread puts the
 * scaled picture into the cache and posts to the window thread, where a timer tick marks the
 * events loaded. Failed photos take a similar route and lose their events. fLock guards the events
 * and both lookups, fFailedLock only the list of failures. OnEmptyQueue is raised once no event is
 * waiting for its photo.
 */
#include "Project.h"

#include "imaging/ImageCache.h"
#include "imaging/ImageLoader.h"
#include "imaging/PhotoBox.h"

#include <QMetaObject>
#include <QSet>
#include <QStringList>
#include <QTransform>
#include <algorithm>
#include <cmath>

// The library is static: its resources must be registered by hand.
static void InitProjectResources() {
  // The macro declares a function of the global namespace, so this helper has to stand outside the
  // unnamed namespace below.
  Q_INIT_RESOURCE(project);
}

namespace {
constexpr int kLoaderThreads = 10;
constexpr int kLoadTimerInterval = 500;

QImage LoadLoadingImage() {
  static const bool registered = (InitProjectResources(), true);
  (void)registered;
  QImage image(QStringLiteral(":/project/loading.png"));
  if (image.isNull())
    return {};
  return image.convertToFormat(QImage::Format_RGB32);
}
} // namespace

tProjectC::tProjectC(QObject *rParent) : QObject(rParent) {
  fEvents.SetSorted(true);
  fEvents.SetDuplicates(false);
  // Every way the list frees an event comes through here (under fLock).
  fEvents.SetOnFree([this](tEventC *&rEvent) {
    // MoveEvent and TakeEvents set a slot to null to take its event out alive; such a slot has
    // nothing to free, and the event's id stays in fById.
    if (rEvent)
      fById.remove(rEvent->fId);
    delete rEvent;
    rEvent = nullptr;
  });
  fImageCache = std::make_unique<tImageCacheC>();
  tDecodeOptionsR options;
  options.fFitPhotoBox = true;
  fImageLoader = std::make_unique<tImageLoaderC>(kLoaderThreads, options);
  fLoadingImage = LoadLoadingImage();
  fLoadTimer = new QTimer(this);
  fLoadTimer->setInterval(kLoadTimerInterval);
  // One tick serves a batch: a photo arriving at 0 ms starts the countdown, those at 200 and 450
  // ms find it running, and the tick at 500 ms marks all three.
  fLoadTimer->setSingleShot(true);
  connect(fLoadTimer, &QTimer::timeout, this, &tProjectC::loadTimerTick);
}

tProjectC::~tProjectC() {
  fLoadTimer->stop();
  // The workers call back into the project and its cache: they end first.
  fImageLoader.reset();
  {
    std::lock_guard guard(fLock);
    // Emptied by hand because freeing an event also writes to fById, which must still exist then.
    fEvents.Clear();
  }
  fImageCache.reset();
}

// fLastId is not reset, so a handle from before the clearing cannot find an event added later.
void tProjectC::Clear() {
  {
    std::lock_guard guard(fLock);
    fEvents.Clear();
  }
  fImageCache->Clear();
  fImageLoader->CancelAll();
  fStart = -1;
  fStop = -1;
  fFadeIn = false;
  fFadeOut = true;
  fMusicID = -1;
  fMusicFile.clear();
  fLyricsFile.clear();
  fMapFile.clear();
  fFileName.clear();
  fRelativePaths = false;
  fUploadVidID.clear();
  fCaptions = {};
}

void tProjectC::RequestPhoto(const QString &rPath) {
  // A held request is dropped, not queued: ReleasePhotoRequests finds it again by looking for
  // events that are not loaded.
  if (fHoldRequests)
    return;
  fImageLoader->Request(
      rPath,
      [this](tImageLoaderC *, const QString &rLoadedPath, const QImage &rBitmap) {
        photoLoaded(rLoadedPath, rBitmap);
      },
      [this](tImageLoaderC *, const QString &rFailedPath, const QString &rError) {
        photoFailed(rFailedPath, rError);
      });
}

void tProjectC::ReleasePhotoRequests() {
  // Must come first, or RequestPhoto below would drop these requests too.
  fHoldRequests = false;
  QStringList waiting;
  QSet<QString> queued;
  {
    std::lock_guard guard(fLock);
    for (int i = 0; i < fEvents.Count(); ++i) {
      tEventC *event = fEvents.Values(i);
      if (event->fLoaded)
        continue;
      if (fImageCache->Contains(event->fFileName))
        event->fLoaded = true;
      else if (!queued.contains(event->fFileName)) {
        // Events that share a file cause one request: two on the same uncached photo ask once, and
        // the timer tick later marks both.
        queued.insert(event->fFileName);
        waiting << event->fFileName;
      }
    }
  }
  for (const QString &path : waiting)
    RequestPhoto(path);
  // With nothing requested no worker will report back, so the signal has to come from here.
  if (waiting.isEmpty() && AllLoaded())
    emit OnEmptyQueue(this);
}

// Called after the event is in the list and without fLock held. A cached photo brings no worker
// callback, so its event is marked, and the end of loading noticed, at once.
void tProjectC::queueOrMarkLoaded(tEventC *rEvent) {
  const QString path = rEvent->fFileName;
  if (!fImageCache->Contains(path)) {
    RequestPhoto(path);
    return;
  }
  {
    std::lock_guard guard(fLock);
    rEvent->fLoaded = true;
  }
  if (AllLoaded())
    emit OnEmptyQueue(this);
}

// Takes ownership and replaces: an event already at rTime is freed first, so rEvent must not be
// that event.
void tProjectC::AddEvent(int rTime, tEventC *rEvent) {
  if (!rEvent)
    return;
  {
    std::lock_guard guard(fLock);
    fEvents.Remove(rTime);
    adopt(rEvent);
    rEvent->fTime = rTime;
    fEvents.Add(rTime, rEvent);
  }
  queueOrMarkLoaded(rEvent);
}

// Unlike AddEvent, leaves an occupied time alone. On false the caller still owns rEvent; on true
// the project does.
bool tProjectC::InsertEvent(tEventC *rEvent) {
  if (!rEvent)
    return false;
  {
    std::lock_guard guard(fLock);
    if (fEvents.Contains(rEvent->fTime))
      return false;
    adopt(rEvent);
    fEvents.Add(rEvent->fTime, rEvent);
  }
  queueOrMarkLoaded(rEvent);
  return true;
}

void tProjectC::InsertEvents(std::vector<std::unique_ptr<tEventC>> rEvents) {
  std::vector<tIntegerListC<tEventC *>::tEntryR> entries;
  entries.reserve(rEvents.size());
  for (auto &event : rEvents)
    if (event)
      entries.push_back({event->fTime, event.get()});
  std::vector<tEventC *> refused;
  {
    std::lock_guard guard(fLock);
    refused = fEvents.AddAll(std::move(entries));
    // Sorted by address for the binary searches here and in the loop below.
    std::sort(refused.begin(), refused.end());
    // In the order given, so that ids follow the file.
    for (auto &event : rEvents)
      if (event && !std::binary_search(refused.begin(), refused.end(), event.get()))
        adopt(event.get());
  }
  // As queueOrMarkLoaded for each, but the all-loaded check runs once: per
  // event it would be a pass over every event.
  bool anyCached = false;
  for (auto &event : rEvents) {
    // The list already holds the accepted events, so the unique_ptr must let go of them; a refused
    // one was never adopted and is deleted here.
    tEventC *e = event.release();
    if (!e)
      continue;
    if (std::binary_search(refused.begin(), refused.end(), e)) {
      delete e;
    } else if (!fImageCache->Contains(e->fFileName)) {
      RequestPhoto(e->fFileName);
    } else {
      std::lock_guard guard(fLock);
      e->fLoaded = true;
      anyCached = true;
    }
  }
  if (anyCached && AllLoaded())
    emit OnEmptyQueue(this);
}

void tProjectC::RemoveEvent(int rTime) {
  std::lock_guard guard(fLock);
  fEvents.Remove(rTime);
}

// An event already at rNewTime is freed and replaced: moving 2000 to 5000 drops the one at 5000.
// The moved event keeps its id, so handles on it stay valid. Without an event at rOldTime nothing
// changes.
void tProjectC::MoveEvent(int rOldTime, int rNewTime) {
  std::lock_guard guard(fLock);
  if (rOldTime == rNewTime)
    return;
  // FindIndex takes fLock again, so the mutex must allow the same thread to lock it twice.
  const int index = FindIndex(rOldTime);
  if (index < 0)
    return;
  tEventC *event = fEvents.Values(index);
  fEvents.SetValue(index, nullptr); // taken out, not freed
  fEvents.Delete(index);
  fEvents.Remove(rNewTime);
  event->fTime = rNewTime;
  fEvents.Add(rNewTime, event);
}

int tProjectC::Count() const {
  std::lock_guard guard(fLock);
  return fEvents.Count();
}

int tProjectC::IndexOf(int rTime) const {
  std::lock_guard guard(fLock);
  return fEvents.IndexOf(rTime);
}

int tProjectC::FindIndex(int rTime) const {
  std::lock_guard guard(fLock);
  const int index = fEvents.IndexOf(rTime);
  // The index from IndexOf is no proof of a hit, so the key found there is compared with rTime.
  return fEvents.Keys(index) == rTime && index < fEvents.Count() ? index : -1;
}

int tProjectC::TimeAt(int rIndex) const {
  std::lock_guard guard(fLock);
  return fEvents.Keys(rIndex);
}

tEventC *tProjectC::EventAt(int rIndex) const {
  std::lock_guard guard(fLock);
  return rIndex >= 0 && rIndex < fEvents.Count() ? fEvents.Values(rIndex) : nullptr;
}

tEventC *tProjectC::EventAtTime(int rTime) const {
  std::lock_guard guard(fLock);
  return fEvents.Find(rTime);
}

// Gives nullptr for an event that was freed, and also for one lent out by TakeEvents until it is
// added again.
tEventC *tProjectC::FindEvent(int rId) const {
  std::lock_guard guard(fLock);
  return fById.value(rId, nullptr);
}

// The caller holds fLock, which guards fLastId and fById.
void tProjectC::adopt(tEventC *rEvent) {
  // An event that TakeEvents lent out comes back under its old id: a handle
  // taken before the photos were spread still finds it.
  if (rEvent->fProject != this || rEvent->fId == 0)
    rEvent->fId = ++fLastId;
  rEvent->fProject = this;
  fById.insert(rEvent->fId, rEvent);
}

QString tProjectC::FileNameAt(int rIndex) const {
  std::lock_guard guard(fLock);
  const tEventC *event = rIndex >= 0 && rIndex < fEvents.Count() ? fEvents.Values(rIndex) : nullptr;
  return event ? event->fFileName : QString();
}

QImage tProjectC::PhotoAtTime(int rTime) const {
  QString path;
  int turns = 0;
  {
    std::lock_guard guard(fLock);
    const tEventC *event = fEvents.Find(rTime);
    if (!event)
      return fLoadingImage.copy();
    // Path and turns are copied so that the rotation in Photo runs without holding fLock.
    path = event->fFileName;
    turns = event->fRotate;
  }
  return Photo(path, turns);
}

QImage tProjectC::Photo(const QString &rPath, int rRotate) const {
  QImage photo = fImageCache->Get(rPath);
  if (photo.isNull())
    return fLoadingImage.copy();
  // A file may hold -1 for an unturned photo.
  const int turns = rRotate > 0 ? rRotate % 4 : 0;
  // Whole turns fall away: 5 quarter turns leave 1, a rotation by 90 degrees.
  if (turns != 0)
    photo = photo.transformed(QTransform().rotate(90.0 * turns));
  return photo;
}

QImage tProjectC::PhotoAt(int rIndex) const {
  return PhotoAtTime(TimeAt(rIndex));
}

// Lends the events to the caller, who then owns them. The destination is unsorted and accepts
// equal times, so none is refused. Each event keeps its id and project, by which adopt recognises
// it on return.
void tProjectC::TakeEvents(tIntegerListC<tEventC *> &rDestination) {
  std::lock_guard guard(fLock);
  rDestination.SetSorted(false);
  rDestination.SetDuplicates(true);
  for (int i = 0; i < fEvents.Count(); ++i) {
    tEventC *event = fEvents.Values(i);
    fEvents.SetValue(i, nullptr);
    rDestination.Add(event->fTime, event);
  }
  fEvents.Clear();
  // The emptied slots skip the free step that removes ids, so the map is cleared separately.
  fById.clear();
}

void tProjectC::Changed() {
  emit OnRepaint(this);
  emit OnChange(this);
}

// For changes that need no redrawing: unlike Changed, it does not raise OnRepaint.
void tProjectC::ContentChanged() {
  emit OnChange(this);
}

int64_t tProjectC::TimeToSample(int64_t rMs) const {
  // Without music there is no sample clock.
  return MsToSamples(fSoundBuffer ? fSoundBuffer->SampleRate() : 0, rMs);
}

// True for a project without events. No null slot can be met here, since MoveEvent and TakeEvents
// remove theirs before releasing fLock.
bool tProjectC::AllLoaded() const {
  std::lock_guard guard(fLock);
  for (int i = 0; i < fEvents.Count(); ++i)
    if (!fEvents.Values(i)->fLoaded)
      return false;
  return true;
}

// Worker thread.
void tProjectC::photoLoaded(const QString &rPath, const QImage &rBitmap) {
  const QImage scaled = ScaleToPhotoBox(rBitmap);
  if (scaled.isNull()) {
    photoFailed(rPath, QStringLiteral("cannot scale picture"));
    return;
  }
  // Stored before the tick is posted, because the tick learns from the cache which photos have
  // arrived.
  fImageCache->Put(rPath, scaled);
  // The timer lives on the window thread; enabling an enabled timer leaves
  // its countdown running.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (!fLoadTimer->isActive())
          fLoadTimer->start();
      },
      Qt::QueuedConnection);
}

// Worker thread: the removal and the notifications happen on the window
// thread, like the timer's. Failures are gathered while one hand-over is
// pending, so a burst of failing photos costs one pass over the events, not
// one pass per photo.
void tProjectC::photoFailed(const QString &rPath, const QString &rError) {
  bool handOver = false;
  {
    std::lock_guard guard(fFailedLock);
    // Only the failure that finds the list empty posts: of three in a burst the first does, and
    // one pass handles them all.
    handOver = fFailed.empty();
    fFailed.emplace_back(rPath, rError);
  }
  if (handOver)
    QMetaObject::invokeMethod(this, &tProjectC::removeFailedPhotos, Qt::QueuedConnection);
}

void tProjectC::removeFailedPhotos() {
  std::vector<std::pair<QString, QString>> failed;
  {
    std::lock_guard guard(fFailedLock);
    // The swap empties fFailed, so a failure arriving from now on posts a new pass.
    failed.swap(fFailed);
  }
  QSet<QString> paths;
  paths.reserve(static_cast<qsizetype>(failed.size()));
  for (const auto &failure : failed)
    paths.insert(failure.first);
  {
    std::lock_guard guard(fLock);
    // Removes every event that uses a failed file, not just one.
    fEvents.DeleteIf([&](const tEventC *rEvent) { return paths.contains(rEvent->fFileName); });
  }
  // Raised without fLock and after the removal, so receivers see the timeline without the failed
  // photos.
  for (const auto &[path, error] : failed)
    emit OnPhotoFailed(this, path, error);
  emit OnRepaint(this);
  // The failed photos may have been the last ones waited for, in which case no timer tick would
  // follow to report it.
  if (AllLoaded())
    emit OnEmptyQueue(this);
}

void tProjectC::loadTimerTick() {
  fLoadTimer->stop();
  bool allLoaded = true;
  {
    std::lock_guard guard(fLock);
    for (int i = 0; i < fEvents.Count(); ++i) {
      tEventC *event = fEvents.Values(i);
      // Checked against the cache for each event, since the tick is not told which photos arrived.
      if (!event->fLoaded && fImageCache->Contains(event->fFileName))
        event->fLoaded = true;
      allLoaded = allLoaded && event->fLoaded;
    }
  }
  if (allLoaded)
    emit OnEmptyQueue(this);
  // Raised even while photos are missing, so those that have arrived replace the loading picture.
  emit OnRepaint(this);
}
