/*
 * Checks how a content picks the producer for a given time, and how the media provider turns that
 * choice into finished frames and sample blocks. Producers with known colours or computable sound
 * are added for spans that include both ends; the tests then ask the content directly or read
 * through a provider built on it. In those tests the content is filled before the provider is made
 * and declared before it, so it outlives the provider. The overlay images are checked last for
 * their logo areas.
 */
#include "render/content/Content.h"
#include "render/content/ContentMediaProvider.h"
#include "render/content/Overlays.h"
#include "render/producers/FadeSound.h"
#include "render/producers/StaticFrame.h"
#include "render/producers/StaticSound.h"
#include "support/SoundFixture.h"
#include "support/SyntheticProducers.h"

#include <QPainter>
#include <gtest/gtest.h>
#include <vector>

namespace {
using S = tSoundFixtureC;

IFrameProducerP Colour(QRgb rColour, int rStart, int rStop) {
  return std::make_shared<tColourProducerC>(rColour, 64, 48, rStart, rStop);
}

// Returns 0 when no producer covers the time. That cannot be mistaken for a colour, because qRgb
// always sets alpha to 255 and so even black is not 0.
QRgb ColourAt(const tContentC &rContent, int rTime) {
  const IFrameProducerP p = rContent.FrameProducerAt(rTime);
  if (!p)
    return 0;
  QImage frame;
  p->GetFrame(rTime, frame);
  return frame.pixel(0, 0);
}
} // namespace

TEST(Content, LookupFindsTheLatestStartThatStillCovers) {
  tContentC content;
  const QRgb a = qRgb(255, 0, 0), b = qRgb(0, 255, 0), c = qRgb(0, 0, 255);
  content.AddFrameProducer(Colour(a, 0, 999));
  content.AddFrameProducer(Colour(b, 1000, 1999));
  content.AddFrameProducer(Colour(c, 3000, 3500)); // a gap 2000..2999 before it
  const struct {
    int time;
    QRgb expected; // 0: no producer
  } cases[] = {{-1, 0},   {0, a},    {999, a},  {1000, b}, {1500, b}, {1999, b},
               {2000, 0}, {2999, 0}, {3000, c}, {3500, c}, {3501, 0}};
  // Both ends of a span count: 999 still gives a and 1000 already gives b. At 2000 the latest
  // start is b's, but b stops at 1999, so the lookup must check the stop as well and report
  // nothing.
  for (const auto &k : cases)
    EXPECT_EQ(ColourAt(content, k.time), k.expected) << k.time;
}

TEST(Content, TransitionsAnswerBeforePhotosAndDuplicateStartsAreRefused) {
  tContentC content;
  const QRgb photo = qRgb(10, 10, 10), join = qRgb(200, 200, 200), late = qRgb(1, 2, 3);
  content.AddFrameProducer(Colour(photo, 0, 5000));
  EXPECT_TRUE(content.AddTransitionProducer(Colour(join, 1000, 1500), "alpha_dissolve"));
  // The start time is the key in each list, so a second producer at 1000 is refused even though
  // its span differs. Photos and transitions have separate lists, each with its own starts.
  EXPECT_FALSE(content.AddTransitionProducer(Colour(late, 1000, 4000)));
  EXPECT_FALSE(content.AddFrameProducer(Colour(late, 0, 100)));
  EXPECT_EQ(content.Frames().Count(), 1);
  EXPECT_EQ(content.Transitions().Count(), 1);
  EXPECT_EQ(content.Transitions().Values(0).fKind, "alpha_dissolve");

  EXPECT_EQ(ColourAt(content, 999), photo);
  EXPECT_EQ(ColourAt(content, 1000), join);
  EXPECT_EQ(ColourAt(content, 1500), join);
  EXPECT_EQ(ColourAt(content, 1501), photo); // not the refused one reaching to 4000
}

TEST(Content, ProducersLiveAsLongAsTheContentHoldsThem) {
  std::weak_ptr<const IFrameProducer> watch;
  {
    tContentC content;
    IFrameProducerP p = Colour(qRgb(1, 1, 1), 0, 10);
    watch = p;
    // Moving empties p, so from here only the content keeps the producer alive. With a copy, the
    // check below would pass even if the content held nothing.
    content.AddFrameProducer(std::move(p));
    EXPECT_FALSE(watch.expired());
  }
  EXPECT_TRUE(watch.expired());
}

TEST(ContentMediaProvider, ReadCrossesFromTheStaticPartIntoTheFadeOutInOneBlock) {
  // 4 s of stereo 16-bit at 8000 Hz, content starting 1 s into the music.
  S sound(8000, 2, 16, 40000);
  const int offset = 8000, total = 24000, fadeFrom = 8000;
  tContentC content;
  content.SetSoundFormat(8000, 16, 2, total);
  // The two sounds meet without a gap or overlap: frames 0 to 7999 are static, 8000 to 23999 fade.
  // Both get the same music offset, so the music runs on across the join.
  content.AddSoundProducer(
      std::make_shared<tStaticSoundC>(0, fadeFrom - 1, sound.Buffer(), offset));
  content.AddSoundProducer(
      std::make_shared<tFadeSoundC>(fadeFrom, total - 1, sound.Buffer(), offset, 1.0, 0.0));
  const tContentMediaProviderC provider(content, QImage());
  EXPECT_EQ(provider.GetSampleCount(), total);
  EXPECT_EQ(provider.GetChannels(), 2);

  // The filler value makes samples that the read leaves untouched show up as mismatches.
  std::vector<int16_t> out(2 * 100, int16_t(0x7777));
  int count = 100;
  // Starts at frame 7995, so 5 frames come from the static part and 95 from the fade. The count
  // goes in as the frames wanted and comes back as the frames delivered.
  provider.ReadSamples(out.data(), fadeFrom - 5, count);
  ASSERT_EQ(count, 100);
  for (int k = 0; k < 100; ++k) {
    const int pos = fadeFrom - 5 + k;
    for (int c = 0; c < 2; ++c) {
      const int16_t music = S::Sample16(offset + pos, c);
      // The gain is 1 at frame 8000 and reaches exactly 0 at the last one, 23999: 1 - 15999 /
      // 15999. Dividing by the full length of 16000 would never reach silence.
      const double gain =
          pos < fadeFrom ? 1.0 : 1.0 - double(pos - fadeFrom) / double(total - 1 - fadeFrom);
      EXPECT_EQ(out[2 * k + c], int16_t(std::nearbyint(gain * music))) << pos;
    }
  }

  // The end of the content: fewer frames than wanted, the last one silent.
  count = 100;
  // From 23990 only 10 frames remain. The last of them is k = 9, whose stereo pair lies at out[18]
  // and out[19].
  provider.ReadSamples(out.data(), total - 10, count);
  EXPECT_EQ(count, 10);
  EXPECT_EQ(out[18], 0);
  EXPECT_EQ(out[19], 0);
  count = 100;
  provider.ReadSamples(out.data(), total, count);
  EXPECT_EQ(count, 0);
}

TEST(ContentMediaProvider, FramesAreOpaqueWithTheOverlayBlendedByItsAlpha) {
  tContentC content;
  content.SetVideoFormat(20, 64, 48);
  content.AddFrameProducer(Colour(qRgb(100, 200, 40), 0, 1000));
  QImage overlay(64, 48, QImage::Format_ARGB32);
  overlay.fill(Qt::transparent);
  overlay.setPixel(10, 40, qRgba(255, 255, 255, 255));
  overlay.setPixel(11, 40, qRgba(0, 0, 0, 128));
  const tContentMediaProviderC provider(content, overlay);

  QImage frame;
  provider.GetFrame(500, frame);
  ASSERT_EQ(frame.size(), QSize(64, 48));
  EXPECT_EQ(frame.format(), QImage::Format_RGB32);
  EXPECT_EQ(frame.pixel(0, 0), qRgb(100, 200, 40));
  EXPECT_EQ(frame.pixel(10, 40), qRgb(255, 255, 255));
  const QRgb half = frame.pixel(11, 40); // black at alpha 128 over the colour
  // With straight alpha 128 of black, 127/255 of the colour remains: 100 gives 49.8, 200 gives
  // 99.6 and 40 gives 19.9. The tolerance of 1 allows for rounding.
  EXPECT_NEAR(qRed(half), 50, 1);
  EXPECT_NEAR(qGreen(half), 100, 1);
  EXPECT_NEAR(qBlue(half), 20, 1);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      ASSERT_EQ(qAlpha(frame.pixel(x, y)), 255);
}

TEST(ContentMediaProvider, TimesWithoutAProducerAreBlackWithTheLogo) {
  const QImage overlay = OverlayImage(640, 480);
  ASSERT_FALSE(overlay.isNull());
  tContentC content;
  content.SetVideoFormat(30, 640, 480);
  auto photo = QImage(640, 480, QImage::Format_RGB32);
  photo.fill(qRgb(90, 90, 90));
  content.AddFrameProducer(std::make_shared<tStaticFrameProducerC>(0, 1000, 640, 480, photo));
  const tContentMediaProviderC provider(content, overlay);

  // 1001 is the first millisecond past the photo's inclusive stop, and -20 lies before its start.
  for (int time : {1001, 5000, -20}) {
    QImage frame(13, 7, QImage::Format_RGB32); // whatever the caller held is replaced
    frame.fill(Qt::white);
    provider.GetFrame(time, frame);
    ASSERT_EQ(frame.size(), QSize(640, 480)) << time;
    QImage expected(640, 480, QImage::Format_RGB32);
    expected.fill(Qt::black);
    {
      QPainter painter(&expected);
      painter.drawImage(0, 0, overlay);
    }
    // QImage equality also compares formats, so the frame is converted to that of the expected
    // picture first.
    EXPECT_EQ(frame.convertToFormat(QImage::Format_RGB32), expected) << time;
    EXPECT_EQ(frame.pixel(320, 240), qRgb(0, 0, 0));
  }
  // Inside the span the photo shows, with the same logo.
  QImage frame;
  provider.GetFrame(1000, frame);
  EXPECT_EQ(frame.pixel(320, 240), qRgb(90, 90, 90));
}

TEST(Overlays, EachSizeIsTransparentOutsideItsLogoBox) {
  const struct {
    int w, h;
    QRect box;
  } cases[] = {
      {640, 480, QRect(QPoint(14, 421), QPoint(139, 470))},
      {560, 420, QRect(QPoint(12, 368), QPoint(122, 412))},
      {360, 270, QRect(QPoint(7, 236), QPoint(78, 264))},
  };
  for (const auto &c : cases) {
    const QImage overlay = OverlayImage(c.w, c.h);
    ASSERT_EQ(overlay.size(), QSize(c.w, c.h));
    EXPECT_EQ(overlay.format(), QImage::Format_ARGB32_Premultiplied);
    int visible = 0;
    // The boxes are built from corner points, which QRect counts as inside: the first is 126 x 50
    // pixels, so more than 3150 must be visible.
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        if (qAlpha(overlay.pixel(x, y)) == 0)
          continue;
        ++visible;
        ASSERT_TRUE(c.box.contains(x, y)) << c.w << ": " << x << "," << y;
      }
    // A logo, not a speck: most of its box is drawn.
    EXPECT_GT(visible, c.box.width() * c.box.height() / 2) << c.w;
  }
  EXPECT_TRUE(OverlayImage(100, 100).isNull());
}
