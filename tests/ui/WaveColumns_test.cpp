// The waveform's column extremes, read from a real sound buffer: the frames
// under each column, per channel, 8-bit unsigned and 16-bit signed, nothing
// past the end, and one bulk read giving the same columns as one read each.

#include "ControlsTestSupport.h"
#include "media/SoundBuffer.h"
#include "ui/controls/WaveColumns.h"

#include <gtest/gtest.h>

using namespace controls;

namespace {
// Left rises by 10 per frame, right falls by 5, wrapping inside 16 bits:
// a column's extremes are known from its frame range alone.
int16_t Left(int rFrame) {
  return int16_t((rFrame * 10) % 30000 - 15000);
}
int16_t Right(int rFrame) {
  return int16_t(-((rFrame * 5) % 20000));
}

class WaveColumnsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(fBuffer.Open(1000, 2, 16));
    std::vector<int16_t> samples;
    for (int f = 0; f < cFrames; ++f) {
      samples.push_back(Left(f));
      samples.push_back(Right(f));
    }
    ASSERT_TRUE(fBuffer.Write(samples.data(), cFrames));
  }
  // The extremes computed straight from the generator.
  static tColumnR Expected(int rFrom, int rTo, int rChannel) {
    if (rFrom >= std::min(rTo, cFrames))
      return {};
    tColumnR c{INT32_MAX, INT32_MIN};
    for (int f = rFrom; f < std::min(rTo, cFrames); ++f) {
      const int v = rChannel == 0 ? Left(f) : Right(f);
      c.fMin = std::min(c.fMin, v);
      c.fMax = std::max(c.fMax, v);
    }
    return c;
  }
  static constexpr int cFrames = 20000;
  controlstest::tTempHomeC fHome;
  tSoundBufferC fBuffer{4096}; // a small window: the reads refill it
};
} // namespace

TEST_F(WaveColumnsTest, ColumnsHoldTheExtremesOfTheirFramesPerChannel) {
  // At 10 ms per pixel and 1000 Hz, column x holds frames 10x .. 10x + 9.
  EXPECT_EQ(ColumnExtremes(fBuffer, 10.0, 3, 0), (tColumnR{-15000 + 300, -15000 + 390}));
  EXPECT_EQ(ColumnExtremes(fBuffer, 10.0, 3, 1), (tColumnR{-195, -150}));
  for (double scale : {10.0, 20.0, 3.7, 0.5})
    for (int x : {0, 1, 7, 299, 1000}) {
      const int from = ColumnFrame(1000, scale, x), to = ColumnFrame(1000, scale, x + 1);
      for (int k : {0, 1})
        EXPECT_EQ(ColumnExtremes(fBuffer, scale, x, k), Expected(from, to, k))
            << scale << " x " << x << " channel " << k;
    }
}

TEST_F(WaveColumnsTest, ColumnsPastTheEndAreEmpty) {
  EXPECT_EQ(ColumnExtremes(fBuffer, 10.0, 2000, 0), tColumnR{});
  EXPECT_EQ(ColumnExtremes(fBuffer, 10.0, 5000, 1), tColumnR{});
  // The column across the end holds only the frames before it.
  EXPECT_EQ(ColumnExtremes(fBuffer, 30.0, 666, 0), Expected(19980, 20010, 0));
}

TEST_F(WaveColumnsTest, OneReadForManyColumnsGivesTheSameColumns) {
  for (double scale : {10.0, 20.0, 3.7}) {
    std::vector<tColumnR> bulk;
    ColumnsExtremes(fBuffer, scale, 150, 1600, bulk);
    ASSERT_EQ(bulk.size(), 3200u);
    for (int i = 0; i < 1600; ++i)
      for (int k : {0, 1})
        ASSERT_EQ(bulk[size_t(i) * 2 + k], ColumnExtremes(fBuffer, scale, 150 + i, k))
            << scale << " column " << 150 + i << " channel " << k;
  }
}

TEST(WaveColumns, EightBitSamplesAreUnsigned) {
  controlstest::tTempHomeC home;
  tSoundBufferC buffer;
  ASSERT_TRUE(buffer.Open(1000, 1, 8));
  std::vector<uint8_t> samples(100);
  for (int i = 0; i < 100; ++i)
    samples[i] = uint8_t(i < 50 ? 200 + i % 50 : 5 + i % 10);
  ASSERT_TRUE(buffer.Write(samples.data(), 100));
  EXPECT_EQ(ColumnExtremes(buffer, 10.0, 0, 0), (tColumnR{200, 209}));
  EXPECT_EQ(ColumnExtremes(buffer, 10.0, 5, 0), (tColumnR{5, 14}));
  // An empty buffer has no columns.
  tSoundBufferC empty;
  EXPECT_EQ(ColumnExtremes(empty, 10.0, 0, 0), tColumnR{});
}
