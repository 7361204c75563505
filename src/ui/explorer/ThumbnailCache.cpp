/*
 * Moves each requested path from a waiting queue to the loader's workers and on to a cache limited
 * by memory. Request queues a path, Feed hands over as many as the limit allows, and Arrived or
 * Missed frees the place and feeds again. The bookkeeping has no lock: worker callbacks touch none
 * of it and only post their result to this object's thread.
 */
#include "ThumbnailCache.h"

#include "imaging/ImageLoader.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <algorithm>

namespace {
// Decoded thumbnails are small (160x120x4 bytes); this holds thousands.
constexpr int kCacheKiloBytes = 256 * 1024;
} // namespace

// Costs are counted in kilobytes: a full 160x120 thumbnail takes 76800 bytes, or 75, so about 3495
// of them fit. With 4 threads up to 8 paths are in flight.
tThumbnailCacheC::tThumbnailCacheC(int rThreadCount, QObject *rParent)
    : QObject(rParent), fCache(kCacheKiloBytes), fMaxInFlight(std::max(2, rThreadCount * 2)) {
  tDecodeOptionsR options;
  options.fFitBox = kBox;
  options.fUseExifThumbnail = true;
  options.fBelowNormalPriority = true;
  fLoader = std::make_unique<tImageLoaderC>(std::max(1, rThreadCount), options);
}

tThumbnailCacheC::~tThumbnailCacheC() {
  fLoader->CancelAll();
  fLoader.reset();
}

// The QPointer turns null when the application deletes the cache, so a later call makes a new one
// instead of returning a dangling reference.
tThumbnailCacheC &tThumbnailCacheC::Session() {
  static QPointer<tThumbnailCacheC> session;
  if (!session)
    session = new tThumbnailCacheC(QThread::idealThreadCount(), QCoreApplication::instance());
  return *session;
}

QImage tThumbnailCacheC::Find(const QString &rPath, const QDateTime &rModified) const {
  const tEntryR *entry = fCache.object(rPath);
  // An outdated entry counts as missing but stays in place, where FindAny can still return it
  // until Arrived replaces it.
  if (!entry || entry->fModified != rModified)
    return {};
  return entry->fImage;
}

QImage tThumbnailCacheC::FindAny(const QString &rPath) const {
  const tEntryR *entry = fCache.object(rPath);
  return entry ? entry->fImage : QImage();
}

void tThumbnailCacheC::Request(const QString &rPath, const QDateTime &rModified, bool rUrgent) {
  if (fInFlight.contains(rPath))
    return;
  if (const tEntryR *entry = fCache.object(rPath); entry && entry->fModified == rModified)
    return;
  if (fFailed.contains(rPath)) {
    // A file changed since it failed gets another chance.
    if (fModified.value(rPath) == rModified)
      return;
    fFailed.remove(rPath);
  }
  const auto waiting = std::find(fWaiting.begin(), fWaiting.end(), rPath);
  if (waiting != fWaiting.end()) {
    if (!rUrgent)
      return;
    // Taken out so that it is queued once only: with a, b, c waiting, an urgent c gives c, a, b.
    fWaiting.erase(waiting);
  }
  fModified.insert(rPath, rModified);
  if (rUrgent)
    fWaiting.push_front(rPath);
  else
    fWaiting.push_back(rPath);
  Feed();
}

void tThumbnailCacheC::Feed() {
  // Places become free only in Arrived and Missed, so both must call this again or the queue would
  // stall.
  while (int(fInFlight.size()) < fMaxInFlight && !fWaiting.empty()) {
    const QString path = fWaiting.front();
    fWaiting.pop_front();
    fInFlight.insert(path);
    // The workers call back on their own threads: they shrink the picture
    // there and post a copy to the window thread. The destructor joins the
    // workers while this object still lives, and a posted call to an object
    // that is gone is dropped.
    fLoader->Request(
        path,
        [this](tImageLoaderC *, const QString &rPath, const QImage &rBitmap) {
          // One side over the box is enough to shrink: 320x120 becomes 160x60.
          QImage thumb = rBitmap.width() > kBox.width() || rBitmap.height() > kBox.height()
                             ? rBitmap.scaled(kBox, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                             : rBitmap.copy();
          thumb = thumb.convertToFormat(QImage::Format_ARGB32_Premultiplied);
          QMetaObject::invokeMethod(
              this, [this, rPath, thumb] { Arrived(rPath, thumb); }, Qt::QueuedConnection);
        },
        [this](tImageLoaderC *, const QString &rPath, const QString &) {
          QMetaObject::invokeMethod(
              this, [this, rPath] { Missed(rPath); }, Qt::QueuedConnection);
        });
  }
}

void tThumbnailCacheC::Arrived(const QString &rPath, const QImage &rImage) {
  fInFlight.remove(rPath);
  const int kiloBytes = std::max<int>(1, int(rImage.sizeInBytes() / 1024));
  // The entry carries the date given with the request. It must be in the cache before Loaded is
  // emitted, since listeners fetch the picture with Find.
  fCache.insert(rPath, new tEntryR{rImage, fModified.take(rPath)}, kiloBytes);
  Feed();
  emit Loaded(rPath);
}

void tThumbnailCacheC::Missed(const QString &rPath) {
  fInFlight.remove(rPath);
  // The date stays in fModified, unlike in Arrived: Request compares it to see whether the file
  // has changed since it failed.
  fFailed.insert(rPath);
  Feed();
  emit Failed(rPath);
}
