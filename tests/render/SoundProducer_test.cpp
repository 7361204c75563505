/*
 * Tests the producers that cut a stretch of content out of a music buffer, plain or faded, and the
 * provider that plays the buffer as a whole. Expected values come from the fixture's Sample16 and
 * Sample8, looked up by music frame and channel, so an error in offset, gain or channel order
 * shows as a wrong sample.
 */
#include "render/producers/FadeSound.h"
#include "render/producers/SoundBufferMediaProvider.h"
#include "render/producers/StaticSound.h"
#include "support/SoundFixture.h"

#include <QImage>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {
using S = tSoundFixtureC;

// Both ends are included, so 10 to 19 is ten frames, stored with the channels interleaved. The
// filler is not zero, so samples that ReadRange leaves unwritten cannot pass for silence.
std::vector<int16_t> Read16(const ISoundProducer &rProducer, int rFrom, int rTo, int rChannels) {
  std::vector<int16_t> out(std::size_t(rTo - rFrom + 1) * rChannels, int16_t(0x5A5A));
  rProducer.ReadRange(rFrom, rTo, out.data());
  return out;
}
} // namespace

TEST(SoundProducer, StaticReadsTheMusicAtItsOffset) {
  S sound(44100, 2, 16, 441100);
  tStaticSoundC producer(0, 1000, sound.Buffer(), 441000);
  EXPECT_EQ(producer.GetStartSample(), 0);
  EXPECT_EQ(producer.GetStopSample(), 1000);
  const auto got = Read16(producer, 10, 19, 2);
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(got[2 * k], S::Sample16(441010 + k, 0)) << k;
    EXPECT_EQ(got[2 * k + 1], S::Sample16(441010 + k, 1)) << k;
  }
}

TEST(SoundProducer, ReadPastTheEndOfTheMusicIsSilence) {
  S sound(8000, 1, 16, 100);
  tStaticSoundC producer(0, 199, sound.Buffer(), 0);
  const auto got = Read16(producer, 95, 104, 1);
  for (int k = 0; k < 5; ++k)
    EXPECT_EQ(got[k], S::Sample16(95 + k, 0));
  for (int k = 5; k < 10; ++k)
    EXPECT_EQ(got[k], 0) << k;

  S sound8(8000, 1, 8, 100);
  tStaticSoundC producer8(0, 199, sound8.Buffer(), 0);
  // Frames 98 and 99 are music and the rest lies past the end. Eight-bit samples are unsigned, so
  // silence is 128, not 0.
  std::vector<uint8_t> bytes(10, 7);
  producer8.ReadRange(98, 107, bytes.data());
  EXPECT_EQ(bytes[1], S::Sample8(99, 0));
  EXPECT_EQ(bytes[2], 128);
  EXPECT_EQ(bytes[9], 128);
}

TEST(SoundProducer, FadeInOverTwoSecondsAt44100) {
  S sound(44100, 2, 16, 88200);
  tFadeSoundC fade(0, 88199, sound.Buffer(), 0, 0.0, 1.0);
  // The gain is frame / 88199, the number of frames less one, so the last frame reaches exactly
  // 1.0 and frame 44100 lies just over one half.
  EXPECT_DOUBLE_EQ(fade.Gain(0), 0.0);
  EXPECT_DOUBLE_EQ(fade.Gain(88199), 1.0);
  EXPECT_NEAR(fade.Gain(44100), 0.500006, 1e-6);

  // One read across the whole fade; every frame scaled by its own gain.
  const auto got = Read16(fade, 0, 88199, 2);
  for (int k : {0, 1, 2, 1000, 44099, 44100, 44101, 88198, 88199})
    for (int c = 0; c < 2; ++c) {
      const double g = double(k) / 88199.0;
      EXPECT_EQ(got[2 * k + c], int16_t(std::nearbyint(g * S::Sample16(k, c))))
          << "frame " << k << " channel " << c;
    }
  EXPECT_EQ(got[0], 0);
  EXPECT_EQ(got[1], 0);
  EXPECT_EQ(got[2 * 88199], S::Sample16(88199, 0));

  // A read of a part of the span uses the gain of the content frame, not of
  // the position in the block.
  const auto part = Read16(fade, 44100, 44101, 2);
  // Had the gain restarted with the block, its first frame would have been silent.
  EXPECT_EQ(part[0], got[2 * 44100]);
  EXPECT_EQ(part[3], got[2 * 44101 + 1]);
}

TEST(SoundProducer, FadeOutStartsUnchangedAndEndsSilentAtItsOffset) {
  S sound(8000, 1, 16, 40000);
  // Content frames 100..16099 read music frames 20100..36099.
  tFadeSoundC fade(100, 16099, sound.Buffer(), 20000, 1.0, 0.0);
  const auto got = Read16(fade, 100, 16099, 1);
  EXPECT_EQ(got.front(), S::Sample16(20100, 0));
  EXPECT_EQ(got.back(), 0);
  // The gain one frame before the end is 1/15999, which leaves at most about 2 of a 16-bit sample.
  EXPECT_LT(std::abs(got[got.size() - 2]), 5);
  // Block index 8000 is content frame 8100, music frame 28100.
  const double g = fade.Gain(8100);
  EXPECT_EQ(got[8000], int16_t(std::nearbyint(g * S::Sample16(28100, 0))));
}

TEST(SoundProducer, SixteenBitScalingRoundsHalvesToEven) {
  // Ties go to the even neighbour: 1.5 gives 2, 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
  const struct {
    int16_t in;
    double gain;
    int16_t out;
  } cases[] = {
      {3, 0.5, 2}, {5, 0.5, 2},         {7, 0.5, 4},           {-5, 0.5, -2},    {-3, 0.5, -2},
      {1, 0.5, 0}, {32767, 1.0, 32767}, {-32768, 1.0, -32768}, {-32768, 0.0, 0}, {100, 0.254, 25},
  };
  for (const auto &c : cases)
    EXPECT_EQ(tFadeSoundC::Scale16(c.in, c.gain), c.out) << c.in << " x " << c.gain;
}

TEST(SoundProducer, EightBitScalesTheDistanceFromSilence) {
  // The result is 128 + (in - 128) * gain with ties to even: 255 at 0.5 is 128 + 63.5, which
  // becomes 192, and 129 at 0.5 is 128.5, which becomes 128.
  const struct {
    uint8_t in;
    double gain;
    uint8_t out;
  } cases[] = {
      {255, 0.0, 128}, {0, 0.0, 128},   {128, 0.7, 128}, {255, 1.0, 255}, {0, 1.0, 0},
      {0, 0.5, 64},    {255, 0.5, 192}, {129, 0.5, 128}, {131, 0.5, 130}, {127, 0.5, 128},
  };
  for (const auto &c : cases)
    EXPECT_EQ(tFadeSoundC::Scale8(c.in, c.gain), c.out) << int(c.in) << " x " << c.gain;

  S sound(8000, 2, 8, 2000);
  tFadeSoundC fade(0, 999, sound.Buffer(), 1000, 1.0, 0.0);
  std::vector<uint8_t> bytes(2000);
  fade.ReadRange(0, 999, bytes.data());
  EXPECT_EQ(bytes[0], S::Sample8(1000, 0));
  EXPECT_EQ(bytes[1], S::Sample8(1000, 1));
  EXPECT_EQ(bytes[1998], 128);
  EXPECT_EQ(bytes[1999], 128);
}

TEST(SoundProducer, BareMusicProviderReadsTheWholeTrack) {
  S sound(22050, 2, 16, 5000);
  tSoundBufferMediaProviderC provider(sound.Buffer());
  EXPECT_EQ(provider.GetSampleCount(), 5000);
  EXPECT_EQ(provider.GetSampleRate(), 22050);
  EXPECT_EQ(provider.GetBitsPerSample(), 16);
  EXPECT_EQ(provider.GetChannels(), 2);
  EXPECT_EQ(provider.GetFrameRate(), -1);
  EXPECT_EQ(provider.GetWidth(), -1);
  EXPECT_EQ(provider.GetHeight(), -1);

  QImage mine(4, 4, QImage::Format_RGB32);
  mine.fill(qRgb(1, 2, 3));
  const QImage before = mine;
  provider.GetFrame(100, mine);
  EXPECT_EQ(mine, before);
  QImage none;
  provider.GetFrame(0, none);
  EXPECT_TRUE(none.isNull());

  std::vector<int16_t> out(200);
  // The count goes in as the frames wanted and comes back as the frames read. From 4950 just 50 of
  // the 100 remain, and sample 99 is frame 4999, channel 1.
  int count = 100;
  provider.ReadSamples(out.data(), 4950, count);
  EXPECT_EQ(count, 50);
  EXPECT_EQ(out[0], S::Sample16(4950, 0));
  EXPECT_EQ(out[99], S::Sample16(4999, 1));
  count = 10;
  provider.ReadSamples(out.data(), 6000, count);
  EXPECT_EQ(count, 0);
}
