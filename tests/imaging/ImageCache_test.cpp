#include "QtTestApp.h"
#include "TestPhotos.h"
#include "imaging/ImageCache.h"
#include "imaging/MemoryCache.h"

#include <gtest/gtest.h>

namespace {
QImage Bitmap(int rWidth, int rHeight, QRgb rColour) {
  QImage image(rWidth, rHeight, QImage::Format_RGB32);
  image.fill(rColour);
  return image;
}

int Loaded(const tImageCacheC &rCache) {
  int n = 0;
  InspectCache(rCache.CacheId(), [&](const tCacheC &c) { n = c.LoadedCount(); });
  return n;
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
  EXPECT_TRUE(cache.Contains("/PHOTOS/A.JPG")); // keys fold ASCII case
  const QImage got = cache.Get("/photos/a.jpg");
  ASSERT_EQ(got.size(), QSize(1024, 768));
  EXPECT_EQ(got.format(), QImage::Format_RGB32);
  EXPECT_EQ(got.pixel(5, 5), qRgb(10, 200, 30)); // the memory level is exact
  cache.Clear();
  EXPECT_FALSE(cache.Contains("/photos/a.jpg"));
  EXPECT_TRUE(cache.Get("/photos/a.jpg").isNull());
}

TEST(ImageCache, RecordsRowDistanceTimesHeight) {
  tImageCacheC cache;
  cache.Put("a", Bitmap(1024, 768, qRgb(1, 2, 3)));
  int32_t size = 0;
  InspectCache(cache.CacheId(), [&](const tCacheC &c) { size = c.Entry("a")->Size; });
  EXPECT_EQ(size, 4096 * 768);
  EXPECT_EQ(tImageCacheC::BitmapSize(Bitmap(10, 3, 0)), 40 * 3);
}

TEST(ImageCache, TrimmedPhotosAreRebuiltFromTheJpegStore) {
  tImageCacheC cache;
  for (int i = 0; i < 200; ++i)
    cache.Put(QString("p%1").arg(i), Bitmap(16, 12, qRgb(i, 255 - i, 100)));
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
  a.Put("x", Bitmap(4, 4, qRgb(0, 0, 0)));
  EXPECT_FALSE(b.Contains("x"));
  EXPECT_TRUE(b.Get("x").isNull());
}
