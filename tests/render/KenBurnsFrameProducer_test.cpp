#include "render/kinds/KenBurnsEffect.h"
#include "render/kinds/KenBurnsFrameProducer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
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

// The quality path as first written, one pixel at a time: the reference the
// faster rendering must match bit for bit.
namespace reference {

quint32 Lerp(quint32 rA, quint32 rB, quint32 rWeight) {
  const quint32 inverse = 256 - rWeight;
  const quint32 rb =
      (((rA & 0x00FF00FFu) * inverse + (rB & 0x00FF00FFu) * rWeight + 0x00800080u) >> 8) &
      0x00FF00FFu;
  const quint32 ag =
      (((rA >> 8) & 0x00FF00FFu) * inverse + ((rB >> 8) & 0x00FF00FFu) * rWeight + 0x00800080u) &
      0xFF00FF00u;
  return rb | ag;
}

struct tTapsR {
  std::vector<int> fFirst;
  std::vector<int> fSecond;
  std::vector<quint32> fWeight;
};

tTapsR LinearTaps(int rCount, double rOrigin, double rStep, int rSide) {
  tTapsR taps;
  taps.fFirst.resize(rCount);
  taps.fSecond.resize(rCount);
  taps.fWeight.resize(rCount);
  for (int i = 0; i < rCount; ++i) {
    const double s = rOrigin + (i + 0.5) * rStep - 0.5;
    // Up to a pixel beyond the photo's edge repeats the edge pixel.
    if (!(s >= -1.5 && s <= rSide + 0.5)) {
      taps.fFirst[i] = -1;
      taps.fSecond[i] = -1;
      taps.fWeight[i] = 0;
      continue;
    }
    const double base = std::floor(s);
    const int first = int(base);
    taps.fFirst[i] = std::clamp(first, 0, rSide - 1);
    taps.fSecond[i] = std::clamp(first + 1, 0, rSide - 1);
    taps.fWeight[i] = quint32(std::lround((s - base) * 256.0));
  }
  return taps;
}

// The photo as the producer reduces it for the quality path, and the scale
// of that reduction.
struct tSourceR {
  QImage fImage;
  double fScaleX = 1.0;
  double fScaleY = 1.0;
};

tSourceR Source(const QImage &rPhoto, const tDescriptorC &rMove, int rWidth, int rHeight) {
  tSourceR source{rPhoto.convertToFormat(QImage::Format_RGB32)};
  const double pw = rPhoto.width(), ph = rPhoto.height();
  const double perZoom = rHeight * pw / ph > rWidth ? ph / rHeight : pw / rWidth;
  const double largest = perZoom * std::max(std::fabs(rMove.StartZoom), std::fabs(rMove.StopZoom));
  if (!(largest > 1.0) || !std::isfinite(largest))
    return source;
  const int width = int(std::lround(pw / largest));
  const int height = int(std::lround(ph / largest));
  if (width < 2 || height < 2)
    return source;
  source.fImage = rPhoto.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_RGB32);
  source.fScaleX = width / pw;
  source.fScaleY = height / ph;
  return source;
}

QImage Render(const tSourceR &rSource, const tKenBurnsFrameProducerC::tViewR &rView,
              int rPhotoWidth, int rPhotoHeight, int rWidth, int rHeight) {
  const QImage &src = rSource.fImage;
  const double ww = rPhotoWidth * rView.fZoom;
  const double wh = rPhotoHeight * rView.fZoom;
  if (!(ww >= 1.0 && wh >= 1.0))
    return QImage(); // the rounded path's business
  const double step = rHeight / wh * ww > rWidth ? wh / rHeight : ww / rWidth;
  const tTapsR columns = LinearTaps(rWidth, (rView.fX - rWidth / 2.0 * step) * rSource.fScaleX,
                                    step * rSource.fScaleX, src.width());
  const tTapsR rows = LinearTaps(rHeight, (rView.fY - rHeight / 2.0 * step) * rSource.fScaleY,
                                 step * rSource.fScaleY, src.height());
  QImage frame(rWidth, rHeight, QImage::Format_RGB32);
  for (int y = 0; y < rHeight; ++y) {
    auto *out = reinterpret_cast<quint32 *>(frame.scanLine(y));
    for (int x = 0; x < rWidth; ++x) {
      if (rows.fFirst[y] < 0 || columns.fFirst[x] < 0) {
        out[x] = 0xFFFFFFFFu;
        continue;
      }
      const auto *top = reinterpret_cast<const quint32 *>(src.constScanLine(rows.fFirst[y]));
      const auto *bottom = reinterpret_cast<const quint32 *>(src.constScanLine(rows.fSecond[y]));
      const int x0 = columns.fFirst[x], x1 = columns.fSecond[x];
      const quint32 upper = Lerp(top[x0], top[x1], columns.fWeight[x]);
      const quint32 lower = Lerp(bottom[x0], bottom[x1], columns.fWeight[x]);
      out[x] = Lerp(upper, lower, rows.fWeight[y]);
    }
  }
  return frame;
}

} // namespace reference

// Every pixel its own random colour, so that any tap or weight off by one
// shows.
QImage NoisePhoto(int rWidth, int rHeight, unsigned rSeed) {
  std::mt19937 random(rSeed);
  QImage photo(rWidth, rHeight, QImage::Format_RGB32);
  for (int y = 0; y < rHeight; ++y) {
    auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
    for (int x = 0; x < rWidth; ++x)
      line[x] = 0xFF000000u | (random() & 0xFFFFFFu);
  }
  return photo;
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

TEST(KenBurnsFrameProducer, QualityMatchesThePixelByPixelResampling) {
  struct tCaseR {
    const char *fName;
    int fPhotoW, fPhotoH;
    tDescriptorC fMove;
    int fWidth, fHeight;
  };
  // Times run over the span 0..1000 (and beyond it); a move of one photo
  // pixel over the span gives fractional centres whose weights reach 0 and
  // 256 (at 1 and 999).
  const tCaseR cases[] = {
      {"reduced photo, pan", 1600, 1067, {700, 533, 1.0, 900, 533, 1.0}, kW, kH},
      {"reduced photo, zoom in", 2001, 1333, {1000, 666, 1.0, 1100, 600, 0.5}, kW, kH},
      {"odd sizes, zoom in", 333, 257, {160, 120, 0.9, 170, 140, 0.4}, 641, 479},
      {"zoom out beyond the photo", 333, 257, {166, 128, 1.0, 166, 128, 3.5}, kW, kH},
      {"window over the corner", 500, 400, {0, 0, 0.7, 500, 400, 1.3}, kW, kH},
      {"one-to-one, whole-pixel taps", 640, 480, {320, 240, 1.0, 321, 241, 1.0}, kW, kH},
      {"half steps", 321, 241, {160, 120, 1.0, 161, 121, 1.0}, kW, kH},
      {"narrower than the frame", 90, 700, {45, 350, 1.0, 45, 300, 0.8}, kW, kH},
      {"wider than the frame", 3000, 40, {1500, 20, 0.2, 1400, 21, 0.3}, kW, kH},
      {"one pixel", 1, 1, {0, 0, 1.5, 1, 1, 3.0}, kW, kH},
      {"two by two", 2, 2, {1, 1, 1.0, 0, 2, 0.7}, kW, kH},
      {"one column", 1, 9, {0, 4, 1.5, 1, 5, 2.5}, kW, kH},
      {"one row", 9, 1, {4, 0, 1.5, 5, 1, 2.5}, kW, kH},
      {"two columns", 2, 9, {1, 4, 1.0, 1, 5, 1.5}, kW, kH},
      {"small odd frame", 57, 43, {28, 21, 1.0, 30, 20, 0.4}, 7, 5},
      {"one-pixel frame", 57, 43, {28, 21, 1.0, 30, 20, 0.4}, 1, 1},
      {"frame of three columns", 57, 43, {28, 21, 1.0, 30, 20, 0.4}, 3, 40},
  };
  unsigned seed = 1;
  for (const tCaseR &c : cases) {
    const QImage photo = NoisePhoto(c.fPhotoW, c.fPhotoH, seed++);
    const tKenBurnsFrameProducerC producer(photo, std::make_shared<const tDescriptorC>(c.fMove), 0,
                                           1000, c.fWidth, c.fHeight, false);
    const reference::tSourceR source = reference::Source(photo, c.fMove, c.fWidth, c.fHeight);
    QImage frame;
    for (const int time : {-300, 0, 1, 250, 333, 500, 777, 999, 1000, 1400}) {
      producer.GetFrame(time, frame);
      const QImage expected = reference::Render(source, producer.ViewAt(time), c.fPhotoW, c.fPhotoH,
                                                c.fWidth, c.fHeight);
      ASSERT_FALSE(expected.isNull()) << c.fName << " at " << time << " has no window";
      ASSERT_EQ(frame.size(), expected.size()) << c.fName;
      for (int y = 0; y < c.fHeight; ++y) {
        const auto *got = reinterpret_cast<const quint32 *>(frame.constScanLine(y));
        const auto *want = reinterpret_cast<const quint32 *>(expected.constScanLine(y));
        const auto mismatch = std::mismatch(got, got + c.fWidth, want);
        ASSERT_EQ(mismatch.first, got + c.fWidth)
            << c.fName << " at " << time << ": pixel (" << (mismatch.first - got) << ", " << y
            << ") is " << std::hex << *mismatch.first << " instead of " << *mismatch.second;
      }
    }
  }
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
