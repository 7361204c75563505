/*
 * Checks that a photo put into the cache comes back under its path, from the ready bitmaps in
 * memory or, once those are trimmed, from the store behind them. CacheId links the two halves of a
 * test: InspectCache and ClearCache use it to count or drop ready bitmaps while the store stays
 * intact. Flat colours show which photo came back, compared exactly where no JPEG step is involved
 * and with a tolerance where one is.
 */
#include "TestPhotos.h"
#include "imaging/ImageCache.h"
#include "imaging/MemoryCache.h"
#include "project/Event.h"
#include "project/Project.h"
#include "support/TestApp.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QImage Bitmap(int rWidth, int rHeight, QRgb rColour) {
  QImage image(rWidth, rHeight, QImage::Format_RGB32);
  image.fill(rColour);
  return image;
}

// Counts the bitmaps ready in memory, not the photos the cache can still deliver from its store.
int Loaded(const tImageCacheC &rCache) {
  int n = 0;
  InspectCache(rCache.CacheId(), [&](const tCacheC &c) { n = c.LoadedCount(); });
  return n;
}

// The tests paint with 250 and 0, so these limits leave room for JPEG loss while red and blue
// can't be confused.
bool IsRed(QRgb c) {
  return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}
bool IsBlue(QRgb c) {
  return qBlue(c) > 200 && qRed(c) < 60 && qGreen(c) < 60;
}

// JPEG at quality 90 keeps flat colours within a few levels.
void ExpectNear(QRgb a, QRgb b) {
  EXPECT_NEAR(qRed(a), qRed(b), 6);
  EXPECT_NEAR(qGreen(a), qGreen(b), 6);
  EXPECT_NEAR(qBlue(a), qBlue(b), 6);
}
} // namespace

TEST(ImageCache, PutGetContainsAndClear) {
  tImageCacheC cache;
  EXPECT_FALSE(cache.Contains("/photos/a.jpg"));
  EXPECT_TRUE(cache.Get("/photos/a.jpg").isNull());
  cache.Put("/photos/a.jpg", Bitmap(1024, 768, qRgb(10, 200, 30)));
  EXPECT_TRUE(cache.Contains("/photos/a.jpg"));
  // Another spelling names the same file only where the file system ignores
  // letter case.
  EXPECT_EQ(cache.Contains("/PHOTOS/A.JPG"), !kFilePathsCaseSensitive);
  const QImage got = cache.Get("/photos/a.jpg");
  ASSERT_EQ(got.size(), QSize(1024, 768));
  EXPECT_EQ(got.format(), QImage::Format_RGB32);
  EXPECT_EQ(got.pixel(5, 5), qRgb(10, 200, 30)); // the memory level is exact
  // Clear forgets the photo at both levels, whereas ClearCache on the same id drops only the ready
  // bitmaps.
  cache.Clear();
  EXPECT_FALSE(cache.Contains("/photos/a.jpg"));
  EXPECT_TRUE(cache.Get("/photos/a.jpg").isNull());
}

TEST(ImageCache, RecordsRowDistanceTimesHeight) {
  tImageCacheC cache;
  cache.Put("a", Bitmap(1024, 768, qRgb(1, 2, 3)));
  int32_t size = 0;
  InspectCache(cache.CacheId(), [&](const tCacheC &c) { size = c.Entry("a")->Size; });
  // A 32-bit row of 1024 pixels takes 1024 * 4 = 4096 bytes, and there are 768 rows. Likewise 10
  // pixels make 40 bytes a row, times 3 rows.
  EXPECT_EQ(size, 4096 * 768);
  EXPECT_EQ(tImageCacheC::BitmapSize(Bitmap(10, 3, 0)), 40 * 3);
}

TEST(ImageCache, TrimmedPhotosAreRebuiltFromTheJpegStore) {
  tImageCacheC cache;
  for (int i = 0; i < 200; ++i)
    cache.Put(QString("p%1").arg(i), Bitmap(16, 12, qRgb(i, 255 - i, 100)));
  // Only half of the 200 bitmaps stay ready, so the loop below can't be served from memory alone;
  // photos without a ready bitmap must come back through the JPEG store.
  EXPECT_EQ(Loaded(cache), 100);
  for (int i = 0; i < 200; ++i) {
    const QImage got = cache.Get(QString("p%1").arg(i));
    ASSERT_EQ(got.size(), QSize(16, 12)) << i;
    EXPECT_EQ(got.format(), QImage::Format_RGB32);
    ExpectNear(got.pixel(8, 6), qRgb(i, 255 - i, 100));
  }
}

TEST(ImageCache, EachCacheHasItsOwnMemoryCache) {
  tImageCacheC a, b;
  EXPECT_NE(a.CacheId(), b.CacheId());
  // The same key is asked of both caches, so a shared memory cache would show up as a hit in b.
  a.Put("x", Bitmap(4, 4, qRgb(0, 0, 0)));
  EXPECT_FALSE(b.Contains("x"));
  EXPECT_TRUE(b.Get("x").isNull());
}

TEST(ImageCache, PathsAreOnePhotoExactlyWhenTheFileSystemSaysSo) {
  const QRgb red = qRgb(250, 0, 0), blue = qRgb(0, 0, 250);
  const struct {
    const char *first, *second;
    bool samePhoto; // on this platform
  } cases[] = {
      {"/photos/A.jpg", "/photos/a.jpg", !kFilePathsCaseSensitive},
      {"/photos/a.jpg", "/photos/a.jpg ", !kFilePathsCaseSensitive},
      {"/photos/a.jpg", "/photos/a.jpg", true},
  };
  // Red goes in first, blue second. When both paths name one photo, blue replaces red and both
  // reads give blue; otherwise the first path must still give red.
  for (const auto &c : cases) {
    tImageCacheC cache;
    cache.Put(c.first, Bitmap(16, 12, red));
    cache.Put(c.second, Bitmap(16, 12, blue));
    // Both levels: the ready bitmaps, and the store once they are trimmed.
    for (const bool trimmed : {false, true}) {
      // Dropping the ready bitmaps forces the second pass through the store, which must tell paths
      // apart by the same rule as the memory level.
      if (trimmed)
        ClearCache(cache.CacheId());
      const QImage first = cache.Get(c.first), second = cache.Get(c.second);
      ASSERT_FALSE(first.isNull()) << c.first;
      ASSERT_FALSE(second.isNull()) << c.second;
      EXPECT_TRUE(IsBlue(second.pixel(8, 6))) << c.second;
      EXPECT_EQ(IsBlue(first.pixel(8, 6)), c.samePhoto) << c.first << " trimmed " << trimmed;
      EXPECT_EQ(IsRed(first.pixel(8, 6)), !c.samePhoto) << c.first << " trimmed " << trimmed;
    }
  }
}

TEST(ImageCache, ProjectShowsTwoFilesNamedAlikeAsTheirOwnPhotos) {
  // Where letter case is ignored, the second save would overwrite the first, leaving no two photos
  // to tell apart.
  if (!kFilePathsCaseSensitive)
    GTEST_SKIP() << "A.jpg and a.jpg are one file here";
  QTemporaryDir dir;
  QImage red(64, 48, QImage::Format_RGB32), blue(64, 48, QImage::Format_RGB32);
  red.fill(qRgb(250, 0, 0));
  blue.fill(qRgb(0, 0, 250));
  ASSERT_TRUE(red.save(dir.filePath("A.jpg")));
  ASSERT_TRUE(blue.save(dir.filePath("a.jpg")));
  tProjectC project;
  for (const auto &[time, name] : {std::pair{0, "A.jpg"}, std::pair{1000, "a.jpg"}}) {
    auto *event = new tEventC;
    event->fFileName = dir.filePath(name);
    project.AddEvent(time, event);
  }
  // The pixels mean something only once both photos are loaded, so wait for that before reading
  // them.
  ASSERT_TRUE(testapp::WaitUntil([&] { return project.AllLoaded(); }));
  EXPECT_TRUE(IsRed(project.PhotoAtTime(0).pixel(100, 100)));
  EXPECT_TRUE(IsBlue(project.PhotoAtTime(1000).pixel(100, 100)));
}

TEST(ImageCache, KeepsAPhotoThatCannotBeCompressed) {
  tImageCacheC cache;
  // Wider than a JPEG file can be: the store keeps the bitmap itself.
  const QImage wide = Bitmap(70000, 2, qRgb(10, 20, 30));
  // A JPEG side is limited to 65535 pixels, and 70000 exceeds it.
  EXPECT_TRUE(cache.Put("wide", wide));
  ClearCache(cache.CacheId()); // as a trim of the memory level would
  ASSERT_TRUE(cache.Contains("wide"));
  const QImage got = cache.Get("wide");
  ASSERT_EQ(got.size(), wide.size());
  // The last pixel of the last row must match exactly, since no lossy step touched this bitmap.
  EXPECT_EQ(got.pixel(69999, 1), qRgb(10, 20, 30));
  // Nothing to keep: the path stays unknown, so the photo is loaded again.
  EXPECT_FALSE(cache.Put("null", QImage()));
  EXPECT_FALSE(cache.Contains("null"));
}
