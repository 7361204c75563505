#include "render/kinds/KenBurnsEffect.h"
#include "render/kinds/KenBurnsFrameProducer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kW = 640;
constexpr int kH = 480;

// Red grows with x (a quarter per pixel), green with y: the photo column and
// row a frame pixel came from can be read back.
QImage RampPhoto(int rWidth, int rHeight) {
  QImage photo(rWidth, rHeight, QImage::Format_RGB32);
  for (int y = 0; y < rHeight; ++y) {
    auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
    for (int x = 0; x < rWidth; ++x)
      line[x] = qRgb(x / 4 % 256, y * 255 / std::max(1, rHeight - 1), 64);
  }
  return photo;
}

// Black left of column rEdge, white from it on.
QImage EdgePhoto(int rWidth, int rHeight, int rEdge) {
  QImage photo(rWidth, rHeight, QImage::Format_RGB32);
  for (int y = 0; y < rHeight; ++y) {
    auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
    for (int x = 0; x < rWidth; ++x)
      line[x] = x < rEdge ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
  }
  return photo;
}

std::shared_ptr<tKenBurnsFrameProducerC> PanRight(const QImage &rPhoto, int rStop, bool rFast) {
  tKenBurnsEffectC effect(rPhoto.width(), rPhoto.height());
  effect.fDirection = tKenBurnsEffectC::ePanRight;
  const IFrameProducerP producer = effect.CreateProducer(0, rStop, kW, kH, rPhoto, rFast);
  return std::const_pointer_cast<tKenBurnsFrameProducerC>(
      std::dynamic_pointer_cast<const tKenBurnsFrameProducerC>(producer));
}

QImage Frame(const IFrameProducer &rProducer, int rTime) {
  QImage frame;
  rProducer.GetFrame(rTime, frame);
  return frame;
}

// How many frame pixels of row rY are black, counting grey as a fraction:
// the edge's position with sub-pixel precision.
double DarkColumns(const QImage &rFrame, int rY) {
  const auto *line = reinterpret_cast<const QRgb *>(rFrame.constScanLine(rY));
  double dark = 0.0;
  for (int x = 0; x < rFrame.width(); ++x)
    dark += (255 - qRed(line[x])) / 255.0;
  return dark;
}

TEST(KenBurnsFrameProducer, WindowAndCoverFitFollowTheRoundedGeometry) {
  const auto producer = PanRight(QImage(1024, 683, QImage::Format_RGB32), 1000, false);
  ASSERT_TRUE(producer);
  // Centre 455: the window is the whole photo's size, 1024 x 683.
  EXPECT_EQ(producer->WindowAt(0), QRect(-57, 0, 1024, 682));
  EXPECT_EQ(producer->WindowAt(1000), QRect(57, 0, 1024, 682));
  // 480 / 683 * 1024 = 719.6 > 640: overflows left and right.
  EXPECT_EQ(producer->TargetAt(0), QRect(-40, 0, 720, 480));
  // Beyond the span the movement goes on.
  EXPECT_DOUBLE_EQ(producer->ViewAt(1500).fX, 569 + 57);
  EXPECT_DOUBLE_EQ(producer->ViewAt(-500).fX, 455 - 57);

  // A tall photo: the cut-out overflows above and below.
  tKenBurnsEffectC zoom(1024, 683);
  zoom.fDirection = tKenBurnsEffectC::eCropCenter;
  zoom.fZoom = tKenBurnsEffectC::eZoomIn;
  const auto zoomer = std::dynamic_pointer_cast<const tKenBurnsFrameProducerC>(
      zoom.CreateProducer(0, 1000, kW, kH, QImage(1024, 683, QImage::Format_RGB32), true));
  // 0.65 of the photo around its centre: 512 +- 332.8, 341 +- 221.975.
  EXPECT_EQ(zoomer->WindowAt(1000), QRect(179, 119, 666, 444));
  // 341 +- 341.5 rounds (halves to even) to 0 and 682.
  EXPECT_EQ(zoomer->WindowAt(0), QRect(0, 0, 1024, 682));
}

TEST(KenBurnsFrameProducer, FramesShowTheMovingCropBoxInBothModes) {
  const QImage photo = RampPhoto(1024, 683);
  for (const bool fast : {true, false}) {
    const auto producer = PanRight(photo, 1000, fast);
    const QImage start = Frame(*producer, 0);
    ASSERT_EQ(start.size(), QSize(kW, kH));
    ASSERT_EQ(start.format(), QImage::Format_RGB32);
    // The visible box is 911 x 683 from column 0, then from column 113.
    EXPECT_NEAR(qRed(start.pixel(0, 240)), 0, 1) << fast;
    EXPECT_NEAR(qRed(start.pixel(639, 240)), 910 / 4, 2) << fast;
    EXPECT_NEAR(qGreen(start.pixel(320, 0)), 0, 1) << fast;
    EXPECT_NEAR(qGreen(start.pixel(320, 479)), 255, 1) << fast;
    const QImage stop = Frame(*producer, 1000);
    EXPECT_NEAR(qRed(stop.pixel(0, 240)), 113 / 4, 2) << fast;
    EXPECT_NEAR(qRed(stop.pixel(639, 240)), 1023 / 4, 1) << fast;
    const QImage middle = Frame(*producer, 500);
    EXPECT_NEAR(qRed(middle.pixel(320, 240)), 512 / 4, 2) << fast;
  }
}

TEST(KenBurnsFrameProducer, QualityKeepsTheGeometryOfTheFastPath) {
  const QImage photo = RampPhoto(1024, 683);
  const QImage fast = Frame(*PanRight(photo, 3000, true), 1234);
  const QImage quality = Frame(*PanRight(photo, 3000, false), 1234);
  double total = 0.0;
  for (int y = 0; y < kH; y += 7)
    for (int x = 0; x < kW; x += 5)
      total += std::abs(qRed(fast.pixel(x, y)) - qRed(quality.pixel(x, y))) +
               std::abs(qGreen(fast.pixel(x, y)) - qGreen(quality.pixel(x, y)));
  const double mean = total / ((kH / 7 + 1) * (kW / 5) * 2);
  EXPECT_LT(mean, 1.0);
}

TEST(KenBurnsFrameProducer, WindowOutsideThePhotoIsWhite) {
  // Centred on the photo's left edge: the left half of the cut-out is white.
  // The larger photo is reduced once for the quality path.
  for (const int scale : {1, 2}) {
    const auto descriptor = std::make_shared<const tDescriptorC>(
        tDescriptorC{0, 240 * scale, 1.0, 0, 240 * scale, 1.0});
    const QImage photo = RampPhoto(640 * scale, 480 * scale);
    for (const bool fast : {true, false}) {
      const tKenBurnsFrameProducerC producer(photo, descriptor, 0, 1000, kW, kH, fast);
      const QImage frame = Frame(producer, 0);
      EXPECT_EQ(frame.pixel(10, 240), qRgb(255, 255, 255)) << fast << scale;
      EXPECT_EQ(frame.pixel(318, 100), qRgb(255, 255, 255)) << fast << scale;
      EXPECT_NE(frame.pixel(322, 100), qRgb(255, 255, 255)) << fast << scale;
      EXPECT_NEAR(qRed(frame.pixel(639, 240)), (319 * scale / 4) % 256, 1) << fast << scale;
    }
  }
}

TEST(KenBurnsFrameProducer, QualitySlowPanAdvancesEvenlyEveryFrame) {
  // A pan across a 1024 x 683 photo (centre 455 -> 569 in 10 s, window 0.8
  // of the photo, inside it throughout) shown in a low strip of 640 x 48 to
  // keep the test quick: 1.28 photo pixels per frame pixel, so 0.38 photo
  // (0.3 frame) pixels per frame at 30 fps. The
  // rounded window moves by 0 or 1 photo pixel per frame; the quality path
  // must glide.
  const QImage photo = EdgePhoto(1024, 683, 500);
  const auto pan = std::make_shared<const tDescriptorC>(tDescriptorC{455, 341, 0.8, 569, 341, 0.8});
  constexpr int kStripH = 48;
  const double scale = 1024.0 * 0.8 / kW; // photo pixels per frame pixel
  const double rate = 114.0 / 10000.0;    // photo pixels per ms

  auto worstStepError = [&](bool rFast) {
    const tKenBurnsFrameProducerC producer(photo, pan, 0, 10000, kW, kStripH, rFast);
    double worst = 0.0;
    double previous = 0.0;
    int previousTime = 0;
    for (int i = 0; i <= 90; ++i) {
      const int time = int(std::lround(i * 1000.0 / 30.0));
      const double dark = DarkColumns(Frame(producer, time), kStripH / 2);
      if (i > 0) {
        const double expected = -(time - previousTime) * rate / scale;
        worst = std::max(worst, std::abs((dark - previous) - expected));
      }
      previous = dark;
      previousTime = time;
    }
    return worst;
  };
  EXPECT_LT(worstStepError(false), 0.03);
  // The test sees jitter where there is some: the rounded fast path jumps.
  EXPECT_GT(worstStepError(true), 0.3);

  // And the edge sits where the movement puts it.
  const tKenBurnsFrameProducerC producer(photo, pan, 0, 10000, kW, kStripH, false);
  const double dark = DarkColumns(Frame(producer, 5000), kStripH / 2);
  EXPECT_NEAR(dark, kW / 2.0 + (500.0 - 512.0) / scale, 0.1);
}

TEST(KenBurnsFrameProducer, ReusesOrReplacesTheCallersBitmap) {
  const auto producer = PanRight(RampPhoto(1024, 683), 1000, false);
  QImage wrong(10, 10, QImage::Format_ARGB32);
  producer->GetFrame(0, wrong);
  EXPECT_EQ(wrong.size(), QSize(kW, kH));
  EXPECT_EQ(wrong.format(), QImage::Format_RGB32);
  const uchar *bits = wrong.constBits();
  producer->GetFrame(100, wrong);
  EXPECT_EQ(wrong.constBits(), bits);
}

TEST(KenBurnsFrameProducer, DegenerateInputsStillGiveAFrame) {
  const QImage photo = RampPhoto(200, 100);
  const tDescriptorC cases[] = {
      {100, 50, 0.0, 100, 50, 0.0},      // zero zoom from a damaged file
      {100, 50, 1.0e300, 100, 50, -1.0}, // absurd and negative zooms
      {-2000000000, 2000000000, 1.0, 2000000000, -2000000000, 1.0},
  };
  for (const tDescriptorC &d : cases) {
    for (const bool fast : {true, false}) {
      const tKenBurnsFrameProducerC producer(photo, std::make_shared<const tDescriptorC>(d), 0,
                                             1000, kW, kH, fast);
      for (const int time : {0, 500, 1000, 5000}) {
        const QImage frame = Frame(producer, time);
        EXPECT_EQ(frame.size(), QSize(kW, kH));
      }
    }
  }
  // No photo (the loading picture missing): a white frame.
  const tKenBurnsFrameProducerC empty(QImage(), std::make_shared<const tDescriptorC>(), 0, 1000, kW,
                                      kH, false);
  EXPECT_EQ(Frame(empty, 0).pixel(5, 5), qRgb(255, 255, 255));
  // A zero-length span shows the start.
  const tKenBurnsFrameProducerC still(
      photo, std::make_shared<const tDescriptorC>(tDescriptorC{10, 20, 1.0, 90, 80, 0.5}), 100, 100,
      kW, kH, true);
  EXPECT_DOUBLE_EQ(still.ViewAt(100).fX, 10.0);
}

} // namespace
