/*
 * Keeps photos on two levels: ready bitmaps in a registered memory cache that may drop them, and a
 * store of JPEG copies that can rebuild them. Put fills both; Get tries the memory cache, then
 * decodes the stored copy and puts the bitmap back. fLock guards the store alone, and store
 * lookups pass through LookupKey to match the list's key rule.
 */
#include "ImageCache.h"

#include "MemoryCache.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <atomic>

namespace {
// Gives each cache object its own registry name, even when several are created at once.
std::atomic<int> gNextImageCacheNumber{1};

// One pixel format for all bitmaps; transparency is lost here, and a null image stays null.
QImage ToBitmap(const QImage &rImage) {
  return rImage.format() == QImage::Format_RGB32 ? rImage
                                                 : rImage.convertToFormat(QImage::Format_RGB32);
}
} // namespace

tCacheInfoR tImageCacheC::Settings(const QString &rName) {
  tCacheInfoR info;
  info.MaxCount = 200;
  // 200 MiB; the target below is 150 MiB.
  info.MaxBytes = 209715200;
  info.TargetCount = 100;
  info.TargetBytes = 157286400;
  info.TargetStubs = 200;
  info.MaxStubs = 400;
  info.UseWeight = 1.0;
  info.SizeWeight = 1e-16;
  info.PriorityWeight = 1.0;
  // Five minutes, written as a fraction of a day.
  info.StaleAge = 5.0 / (24.0 * 60.0);
  info.Name = rName;
  info.Keys = tKeyRuleE::eFilePath;
  return info;
}

// A 640 x 480 RGB32 bitmap counts as 2560 * 480 = 1228800 bytes.
int32_t tImageCacheC::BitmapSize(const QImage &rBitmap) {
  return static_cast<int32_t>(rBitmap.bytesPerLine() * rBitmap.height());
}

tImageCacheC::tImageCacheC() {
  fStore.SetSorted(true);
  ApplyKeyRule(fStore, tKeyRuleE::eFilePath);
  fStore.SetDuplicates(false);
  fStore.SetOnFree([](tStoredR &rStored) { rStored = {}; });
  const QString name = QStringLiteral("ImageCache.%1").arg(gNextImageCacheNumber++);
  // The cache holds its own QImage; copies share pixels until written, and
  // nobody writes a cached bitmap.
  fCacheId = RegisterCache(
      Settings(name),
      [](const void *rSource, int32_t) -> void * {
        return new QImage(ToBitmap(*static_cast<const QImage *>(rSource)));
      },
      [](void *&rData) {
        delete static_cast<QImage *>(rData);
        rData = nullptr;
      });
}

tImageCacheC::~tImageCacheC() {
  UnregisterCache(fCacheId);
  std::lock_guard guard(fLock);
  fStore.Clear();
}

bool tImageCacheC::Put(const QString &rPath, const QImage &rBitmap) {
  if (rBitmap.isNull())
    return false;
  const QImage bitmap = ToBitmap(rBitmap);
  tStoredR stored;
  {
    QBuffer buffer(&stored.Jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    if (!writer.write(bitmap)) {
      // Too large for JPEG, or no codec: without a stored copy a trimmed
      // photo would never come back.
      stored.Jpeg.clear();
      // Get looks at Bitmap first, so filling it marks the entry as uncompressed.
      stored.Bitmap = bitmap;
    }
  }
  // The memory cache gets the original pixels; after a trim, Get returns the JPEG version, which
  // can differ slightly.
  CachePut(fCacheId, rPath, &bitmap, BitmapSize(bitmap));
  std::lock_guard guard(fLock);
  const QString key = LookupKey(rPath, tKeyRuleE::eFilePath);
  if (fStore.Contains(key))
    fStore.SetValue(fStore.IndexOf(key), stored);
  else
    fStore.Add(key, stored);
  return true;
}

// Asks only the store, so a photo trimmed from memory still counts as present.
bool tImageCacheC::Contains(const QString &rPath) const {
  std::lock_guard guard(fLock);
  return fStore.Contains(LookupKey(rPath, tKeyRuleE::eFilePath));
}

QImage tImageCacheC::Get(const QString &rPath) {
  QImage result;
  // Copied while the registry lock is held, so no trim can free it first.
  if (CacheGetWith(fCacheId, rPath, [&result](const void *rData, int32_t) {
        result = *static_cast<const QImage *>(rData);
      }))
    return result;
  tStoredR stored;
  {
    std::lock_guard guard(fLock);
    // Copied out so that the slow decoding below runs without fLock.
    stored = fStore.Find(LookupKey(rPath, tKeyRuleE::eFilePath));
  }
  if (!stored.Bitmap.isNull()) {
    result = stored.Bitmap;
  } else {
    if (stored.Jpeg.isEmpty())
      return {};
    QBuffer buffer(&stored.Jpeg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    result = ToBitmap(reader.read());
    if (result.isNull())
      return {};
  }
  CachePut(fCacheId, rPath, &result, BitmapSize(result));
  return result;
}

void tImageCacheC::Clear() {
  std::lock_guard guard(fLock);
  fStore.Clear();
  // The cache's copy and free callbacks do not take fLock, which is not recursive; keep it so,
  // since it is held during this call.
  ClearCache(fCacheId);
}
