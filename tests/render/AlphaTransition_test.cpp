/*
 * Checks the dissolve between two photos at two levels: the frame producer that mixes its
 * neighbours' pictures, and the transition kind that sets timing, names and XML and creates that
 * producer. Synthetic producers stand in for the photos, so an expected frame can be worked out
 * from the neighbours' frames at the same time. Producer tests go from the time to an alpha of
 * 0..255 and from the alpha to pixels, with a plain scalar blend as the measure. The last test
 * reaches the kind through the registry, which has to be filled first.
 */
#include "render/kinds/AlphaTransition.h"
#include "render/kinds/AlphaTransitionProducer.h"

#include "support/SyntheticProducers.h"

#include <QDomDocument>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

namespace {

constexpr int kW = 64;
constexpr int kH = 48;

// Goes through the kind's own CreateProducer, so the tests exercise the producer as the kind sets
// it up. Both neighbours are moved in, and either may be null.
IFrameProducerP Dissolve(IFrameProducerP rFrom, IFrameProducerP rTo, int rStart, int rStop) {
  return tAlphaTransitionC().CreateProducer(rStart, rStop, kW, kH, std::move(rFrom), std::move(rTo),
                                            false);
}

// Starts from a null image, so the producer has to give the picture its size and format itself.
QImage FrameOf(const IFrameProducerP &rProducer, int rTime) {
  QImage img;
  rProducer->GetFrame(rTime, img);
  return img;
}

// The blend as first written, one pixel at a time: the reference the faster
// blend must match bit for bit.
void ReferenceBlend(const QImage &rFrom, const QImage &rTo, int rAlpha, QImage &rOut) {
  // Clamped before the cast: a negative alpha would otherwise wrap to a huge weight, and one above
  // 255 would make 255 - a wrap.
  const std::uint32_t a = std::uint32_t(std::clamp(rAlpha, 0, 255));
  const std::uint32_t ia = 255 - a;
  for (int y = 0; y < rOut.height(); ++y) {
    const auto *f = reinterpret_cast<const std::uint32_t *>(rFrom.constScanLine(y));
    const auto *t = reinterpret_cast<const std::uint32_t *>(rTo.constScanLine(y));
    auto *o = reinterpret_cast<std::uint32_t *>(rOut.scanLine(y));
    for (int x = 0; x < rOut.width(); ++x) {
      // Red and blue are mixed in one word, 16 bits apart. The largest sum per channel is 255 *
      // 255 + 128 = 65153, which fits in 16 bits, so blue never carries into red.
      std::uint32_t rb = (f[x] & 0x00FF00FFu) * ia + (t[x] & 0x00FF00FFu) * a + 0x00800080u;
      // Divides by 255 with rounding, without a division. For 255 at alpha 128: 32640 + 128 =
      // 32768, plus its own high byte 128 is 32896, and shifted down by 8 that is 128.
      rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
      std::uint32_t g = ((f[x] >> 8) & 0xFFu) * ia + ((t[x] >> 8) & 0xFFu) * a + 0x80u;
      g = ((g + (g >> 8)) >> 8) & 0xFFu;
      // The top byte is set rather than mixed, so the result is opaque whatever the inputs held
      // there.
      o[x] = 0xFF000000u | rb | (g << 8);
    }
  }
}

// Random bytes, alpha included: the blend must not let the inputs' alpha
// bytes through.
QImage NoiseFrame(int rWidth, int rHeight, std::mt19937 &rRandom) {
  QImage frame(rWidth, rHeight, QImage::Format_RGB32);
  for (int y = 0; y < rHeight; ++y) {
    // Filled as whole words, because setting pixels through a colour would not leave random bytes
    // in the unused byte of Format_RGB32.
    auto *line = reinterpret_cast<std::uint32_t *>(frame.scanLine(y));
    std::generate(line, line + rWidth, [&] { return std::uint32_t(rRandom()); });
  }
  return frame;
}

TEST(AlphaTransitionProducer, AlphaRoundsHalvesToEvenAndStaysInRange) {
  struct Case {
    int start, stop, time, alpha;
  };
  // The exact value is 255 * (time - start) / (stop - start), so a span of 510 puts odd times on a
  // half. 0.5 and 2.5 tell rounding to even from rounding up; 1.5 and 3.5 tell it from cutting
  // off. A span of no length jumps from 0 to 255 at its start.
  const Case cases[] = {
      {0, 500, 0, 0},       {0, 500, 500, 255},      {0, 500, 250, 128}, // 127.5 -> 128
      {0, 510, 1, 0},                                                    // 0.5 -> 0
      {0, 510, 3, 2},                                                    // 1.5 -> 2
      {0, 510, 5, 2},                                                    // 2.5 -> 2
      {0, 510, 7, 4},                                                    // 3.5 -> 4
      {1000, 1500, 900, 0}, {1000, 1500, 1600, 255},                     // outside the span
      {100, 100, 100, 255}, {100, 100, 99, 0},                           // no length
  };
  for (const Case &c : cases) {
    // Null neighbours will do here, since only the alpha is asked for and no frame is rendered.
    tAlphaTransitionProducerC p(nullptr, nullptr, c.start, c.stop, kW, kH, false);
    EXPECT_EQ(p.AlphaAt(c.time), c.alpha) << c.start << ".." << c.stop << " at " << c.time;
  }
}

TEST(AlphaTransitionProducer, EndsEqualTheNeighboursAndTheMiddleIsTheMixWithinOneStep) {
  auto from = std::make_shared<tGradientProducerC>(kW, kH);
  auto to = std::make_shared<tColourProducerC>(qRgb(10, 200, 250), kW, kH);
  const auto p = Dissolve(from, to, 1000, 1500);
  EXPECT_EQ(p->GetStartTime(), 1000);
  EXPECT_EQ(p->GetStopTime(), 1500);

  // The gradient and the colour are asked at the dissolve's own end times, because the producer
  // passes its time on to the neighbours unchanged.
  QImage fromAtStart, toAtStop;
  from->GetFrame(1000, fromAtStart);
  to->GetFrame(1500, toAtStop);
  EXPECT_EQ(MaxImageDiff(FrameOf(p, 1000), fromAtStart), 0);
  EXPECT_EQ(MaxImageDiff(FrameOf(p, 1500), toAtStop), 0);

  for (int t : {1100, 1250, 1377}) {
    // The mix is worked out with the producer's already rounded alpha, 51 at 1100 for example.
    // That leaves the blend's own rounding as the only difference, at most half a step per
    // channel.
    const int a = tAlphaTransitionProducerC(nullptr, nullptr, 1000, 1500, kW, kH, false).AlphaAt(t);
    QImage f, g;
    from->GetFrame(t, f);
    to->GetFrame(t, g);
    const QImage out = FrameOf(p, t);
    ASSERT_EQ(out.size(), QSize(kW, kH));
    double worst = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const QRgb o = out.pixel(x, y), u = f.pixel(x, y), v = g.pixel(x, y);
        EXPECT_EQ(qAlpha(o), 255);
        const auto mix = [a](int c0, int c1) { return c0 * (1 - a / 255.0) + c1 * a / 255.0; };
        worst = std::max({worst, std::abs(qRed(o) - mix(qRed(u), qRed(v))),
                          std::abs(qGreen(o) - mix(qGreen(u), qGreen(v))),
                          std::abs(qBlue(o) - mix(qBlue(u), qBlue(v)))});
      }
    // Rounded to the nearest step, which is within the one step allowed.
    EXPECT_LE(worst, 0.5 + 1e-9) << "at " << t;
  }
}

TEST(AlphaTransitionProducer, BlendMatchesThePixelByPixelMix) {
  // A fixed seed gives the same noise on every run, so a mismatch can be repeated.
  std::mt19937 random(7);
  // Widths around the four pixels mixed at once, and a frame's.
  const QSize sizes[] = {{1, 1}, {2, 3}, {3, 2}, {4, 1}, {5, 4}, {7, 3}, {8, 2}, {13, 5}, {641, 3}};
  // Out-of-range alphas are held within 0..255.
  const int alphas[] = {0, 1, 2, 127, 128, 129, 200, 254, 255, -5, 300};
  for (const QSize &size : sizes) {
    const QImage from = NoiseFrame(size.width(), size.height(), random);
    const QImage to = NoiseFrame(size.width(), size.height(), random);
    for (const int alpha : alphas) {
      // Neither picture is filled beforehand, so pixels the blend leaves out, such as the last
      // ones of a width that is no multiple of four, are likely to show up as a mismatch.
      QImage got(size, QImage::Format_RGB32), want(size, QImage::Format_RGB32);
      BlendFrames(from, to, alpha, got);
      ReferenceBlend(from, to, alpha, want);
      // Whole words: pixel() would hide the alpha bytes of Format_RGB32.
      for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
          ASSERT_EQ(reinterpret_cast<const std::uint32_t *>(got.constScanLine(y))[x],
                    reinterpret_cast<const std::uint32_t *>(want.constScanLine(y))[x])
              << size.width() << "x" << size.height() << " alpha " << alpha << " at (" << x << ", "
              << y << ")";
    }
  }
}

TEST(AlphaTransitionProducer, DissolveWithADissolveForANeighbourMixesTheRightFrames) {
  // The inner dissolve renders while the outer one holds its other input;
  // neither may write into the other's pictures. The inner one on either
  // side.
  auto a = std::make_shared<tGradientProducerC>(kW, kH);
  auto b = std::make_shared<tColourProducerC>(qRgb(10, 200, 250), kW, kH);
  auto c = std::make_shared<tColourProducerC>(qRgb(250, 20, 5), kW, kH);
  // The inner span 0..1000 covers the outer 200..700, so at both times asked the inner dissolve is
  // itself part way through a mix.
  const IFrameProducerP inner = Dissolve(a, b, 0, 1000);
  for (const bool innerFirst : {true, false}) {
    const IFrameProducerP from = innerFirst ? inner : IFrameProducerP(c);
    const IFrameProducerP to = innerFirst ? IFrameProducerP(c) : inner;
    const IFrameProducerP outer = Dissolve(from, to, 200, 700);
    QImage frame; // reused from frame to frame, as the encoder does
    for (const int time : {300, 450}) {
      outer->GetFrame(time, frame);
      QImage expected(kW, kH, QImage::Format_RGB32);
      // The expected frame is built after the outer one has rendered, from two separate pictures,
      // so a buffer shared inside the producers cannot spoil it in the same way.
      ReferenceBlend(
          FrameOf(from, time), FrameOf(to, time),
          tAlphaTransitionProducerC(nullptr, nullptr, 200, 700, kW, kH, false).AlphaAt(time),
          expected);
      EXPECT_EQ(MaxImageDiff(frame, expected), 0) << innerFirst << " at " << time;
    }
  }
}

TEST(AlphaTransitionProducer, MixOfExtremesIsExactMean) {
  auto black = std::make_shared<tColourProducerC>(qRgb(0, 0, 0), kW, kH);
  auto white = std::make_shared<tColourProducerC>(qRgb(255, 255, 255), kW, kH);
  // 0..510 at 255 gives alpha 127.5 -> 128: 255 * 128 / 255 = 128 exactly.
  const QImage mid = FrameOf(Dissolve(black, white, 0, 510), 255);
  // Opposite corners cover the first and the last pixel of the frame.
  EXPECT_EQ(mid.pixel(0, 0), qRgb(128, 128, 128));
  EXPECT_EQ(mid.pixel(kW - 1, kH - 1), qRgb(128, 128, 128));
}

TEST(AlphaTransitionProducer, AsksBothNeighboursAtTheSameTimeAndReplacesTheBitmap) {
  auto from = std::make_shared<tColourProducerC>(qRgb(255, 0, 0), kW, kH, 0, 1000);
  auto to = std::make_shared<tColourProducerC>(qRgb(0, 0, 255), kW, kH, 750, 3000);
  const auto p = Dissolve(from, to, 750, 1250);
  // Wrong in size and format on purpose: the producer must replace a picture it cannot use instead
  // of drawing into it.
  QImage held(5, 7, QImage::Format_ARGB32_Premultiplied);
  held.fill(Qt::transparent);
  p->GetFrame(1200, held);
  EXPECT_EQ(held.size(), QSize(kW, kH));
  // The old photo is asked beyond its own end when the dissolve is centred.
  EXPECT_EQ(from->Asked(), std::vector<int>{1200});
  // Comparing the whole list also shows that each neighbour is rendered just once per frame.
  EXPECT_EQ(to->Asked(), std::vector<int>{1200});
}

TEST(AlphaTransitionProducer, NeighbourOfAnotherSizeOrMissingIsDrawnOnBlack) {
  // At half size, (1, 1) lies on the photo and the far corner beside it only if the picture is
  // drawn unscaled from the top left. Centred, it would begin at (16, 12) and leave (1, 1) black.
  auto small = std::make_shared<tColourProducerC>(qRgb(200, 100, 50), kW / 2, kH / 2);
  const auto p = Dissolve(small, nullptr, 0, 500);
  const QImage start = FrameOf(p, 0);
  ASSERT_EQ(start.size(), QSize(kW, kH));
  EXPECT_EQ(start.pixel(1, 1), qRgb(200, 100, 50));
  EXPECT_EQ(start.pixel(kW - 1, kH - 1), qRgb(0, 0, 0));
  EXPECT_EQ(FrameOf(p, 500).pixel(1, 1), qRgb(0, 0, 0));
}

TEST(AlphaTransition, FitTimingFollowsHowLongThePreviousPhotoWasShown) {
  struct Case {
    int shown, start, length;
  };
  // The event starts at 10000. Shown for more than 1000 ms, the previous photo gives 10000 - 500 =
  // 9500; for 501 to 1000 ms, 10000 - 250 = 9750; for 500 ms or less there is no dissolve. The
  // rows sit on both sides of each limit.
  const Case cases[] = {
      {5000, 9500, 500}, {1200, 9500, 500}, {1001, 9500, 500}, // ends at the event's start
      {1000, 9750, 500}, {800, 9750, 500},  {501, 9750, 500},  // centred on the event's start
      {500, 10000, 0},   {0, 10000, 0},     {-20, 10000, 0},   // a cut
  };
  const tAlphaTransitionC kind;
  for (const Case &c : cases) {
    // Both go in as the event's own start and length and come out as the transition's.
    int start = 10000, length = 4000;
    kind.FitTiming(c.shown, 4000, start, length);
    EXPECT_EQ(start, c.start) << "shown " << c.shown;
    EXPECT_EQ(length, c.length) << "shown " << c.shown;
  }
}

TEST(AlphaTransition, DescribesItselfAndRoundTripsItsElement) {
  const tAlphaTransitionC kind;
  EXPECT_EQ(kind.TypeName(), "alpha_dissolve");
  EXPECT_EQ(kind.DisplayName(), "Dissolve");
  EXPECT_EQ(tAlphaTransitionC::PresetNames(), QStringList{"Dissolve"});
  ASSERT_NE(tAlphaTransitionC::CreatePreset(0), nullptr);
  EXPECT_EQ(tAlphaTransitionC::CreatePreset(0)->TypeName(), "alpha_dissolve");
  EXPECT_EQ(QJsonDocument(kind.SettingsJson()).toJson(QJsonDocument::Compact),
            R"({"type":"alpha_dissolve"})");

  QString out;
  kind.WriteXml(out);
  EXPECT_EQ(out, "\t\t\t<Transition type=\"alpha_dissolve\"/>\r\n");

  QDomDocument doc;
  // Given a root element, as in a project file, because ReadXml takes the Transition element
  // itself.
  ASSERT_TRUE(doc.setContent(QStringLiteral("<Event>") + out + QStringLiteral("</Event>")));
  tAlphaTransitionC read;
  read.ReadXml(doc.documentElement().firstChildElement("Transition"));
  QString again;
  // Written from a clone of the element just read, so a setting lost in reading or in cloning
  // would change the text.
  read.Clone()->WriteXml(again);
  EXPECT_EQ(again, out);
}

} // namespace

#include "project/kinds/KindRegistry.h"
#include "render/kinds/RegisterKinds.h"

namespace {
TEST(AlphaTransition, ContentAssemblyFindsItByNameForTheFades) {
  registerBuiltinKinds();
  // The registry must be filled before this lookup. Upper case finds the lower-case name, so case
  // does not matter.
  const tTransitionClassR *kind = FindTransitionClass("ALPHA_DISSOLVE");
  ASSERT_NE(kind, nullptr);
  EXPECT_EQ(kind->fDisplayName, "Dissolve");
  auto black = std::make_shared<tColourProducerC>(qRgb(0, 0, 0), kW, kH);
  auto photo = std::make_shared<tGradientProducerC>(kW, kH);
  // A fade in is a dissolve with a black producer as the old photo: black at 0, the photo alone at
  // 500.
  const auto p = CreateTransitionProducer("alpha_dissolve", 0, 500, kW, kH, black, photo, true);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(FrameOf(p, 0).pixel(kW - 1, kH - 1), qRgb(0, 0, 0));
  QImage end;
  photo->GetFrame(500, end);
  EXPECT_EQ(MaxImageDiff(FrameOf(p, 500), end), 0);
}
} // namespace
