#pragma once
// Scaled photos by file path, on two levels: ready bitmaps in a memory cache
// of the registry (trimmed by count, size and use), and every photo ever put
// kept JPEG-compressed in the store until Clear. Paths compare as the
// platform's file system compares them.

#include "base/lists/StringList.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <mutex>

struct tCacheInfoR;

class tImageCacheC {
public:
  tImageCacheC();
  ~tImageCacheC();
  tImageCacheC(const tImageCacheC &) = delete;
  tImageCacheC &operator=(const tImageCacheC &) = delete;

  // Called from loader threads. A bitmap that JPEG cannot hold is stored as
  // it is; false (and nothing stored) for a null bitmap.
  bool Put(const QString &rPath, const QImage &rBitmap);
  bool Contains(const QString &rPath) const;
  // A copy of the photo, rebuilt from the store when the memory cache has
  // dropped it; a null image when the path was never put.
  QImage Get(const QString &rPath);
  void Clear();

  int32_t CacheId() const { return fCacheId; }
  // The settings the memory cache is registered with (rName filled in).
  static tCacheInfoR Settings(const QString &rName);
  // Bytes a bitmap is accounted for: row distance times height.
  static int32_t BitmapSize(const QImage &rBitmap);

private:
  mutable std::mutex fLock;
  int32_t fCacheId = 0;
  // One photo of the store: its JPEG file, or the bitmap itself when it
  // could not be compressed. Both are shared on copy, so a reader keeps
  // them alive while a concurrent Clear drops the entry.
  struct tStoredR {
    QByteArray Jpeg;
    QImage Bitmap;
  };
  tStringListC<tStoredR> fStore;
};
