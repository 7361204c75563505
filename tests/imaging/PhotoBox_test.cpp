/*
 * Checks the sizes FitPhotoBox gives for the 1024x768 box and the bitmap ScaleToPhotoBox makes
 * from them; everything runs in memory.
 */
#include "imaging/PhotoBox.h"

#include <gtest/gtest.h>

// The side that reaches the box first sets the scale: 3000x1000 is scaled by 1024/3000, so its
// height becomes 341.33 and is held as 341.
TEST(PhotoBox, FitsTheBoxKeepingAspectAndEnlargingSmallPhotos) {
  const struct {
    QSize photo, held;
  } cases[] = {
      {{400, 300}, {1024, 768}},   {{3000, 1000}, {1024, 341}}, {{1000, 3000}, {256, 768}},
      {{4000, 3000}, {1024, 768}}, {{1024, 768}, {1024, 768}},  {{1, 1}, {768, 768}},
      {{3, 512}, {4, 768}},     // 4.5 rounds to the even 4
      {{5, 512}, {8, 768}},     // 7.5 rounds to the even 8
      {{2048, 5}, {1024, 2}},   // 2.5 rounds to 2
      {{2048, 7}, {1024, 4}},   // 3.5 rounds to 4
      {{100000, 1}, {1024, 1}}, // never 0 pixels high
  };
  for (const auto &c : cases)
    EXPECT_EQ(FitPhotoBox(c.photo), c.held) << c.photo.width() << "x" << c.photo.height();
  EXPECT_TRUE(FitPhotoBox({0, 10}).isEmpty());
}

// A held size already touches one side of the box, so fitting it again must change nothing, even
// where rounding bent the aspect, as with 3x512 held as 4x768.
TEST(PhotoBox, RuleIsStableOnItsOwnResults) {
  for (int w = 1; w < 5000; w += 37)
    for (int h = 1; h < 5000; h += 41) {
      const QSize held = FitPhotoBox({w, h});
      ASSERT_EQ(FitPhotoBox(held), held) << w << "x" << h;
    }
}

TEST(PhotoBox, ScaleGivesA32BitBitmapOfTheHeldSize) {
  QImage photo(300, 100, QImage::Format_ARGB32);
  photo.fill(Qt::red);
  const QImage held = ScaleToPhotoBox(photo);
  EXPECT_EQ(held.size(), QSize(1024, 341));
  EXPECT_EQ(held.format(), QImage::Format_RGB32);
  EXPECT_EQ(held.pixel(500, 170), qRgb(255, 0, 0));
  EXPECT_TRUE(ScaleToPhotoBox(QImage()).isNull());
}
