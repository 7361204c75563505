/*
 * Checks an in-memory stream through its public calls: moving the position, reading from it,
 * asking for sizes and loading new data. The fixture loads a fresh 1000-byte pattern before each
 * of its tests, so they share no position or leftover state. The last two tests build their own
 * stream, because one needs a rate limit and the other loads data twice. InitStream has to come
 * first in each case, since it supplies the bytes, the length and the starting position.
 */
#include "MemStream.h"
#include "TestStreams.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

class MemStreamTest : public ::testing::Test {
protected:
  void SetUp() override {
    fStream.InitStream(fData.data(), static_cast<std::int64_t>(fData.size()));
  }
  std::vector<std::uint8_t> fData = MakePattern(1000);
  TBCMemStream fStream;
};

TEST_F(MemStreamTest, SetPositionAcceptsZeroToLengthInclusive) {
  struct {
    std::int64_t position;
    HRESULT expected;
  } const cases[] = {{-1, S_FALSE}, {0, S_OK}, {999, S_OK}, {1000, S_OK}, {1001, S_FALSE}};
  for (const auto &c : cases) {
    // Going back to 500 first gives a refused move a known position to leave untouched.
    ASSERT_EQ(fStream.SetPosition(500), S_OK);
    EXPECT_EQ(fStream.SetPosition(c.position), c.expected) << c.position;
    EXPECT_EQ(fStream.Position(), c.expected == S_OK ? c.position : 500) << c.position;
  }
}

TEST_F(MemStreamTest, ReadAtTheEndGivesNothing) {
  ASSERT_EQ(fStream.SetPosition(1000), S_OK);
  std::uint8_t buffer[16] = {};
  // Starts at -1 so that the 0 checked below must have been written by ReadData.
  std::int32_t read = -1;
  EXPECT_EQ(fStream.ReadData(buffer, 16, &read, false), S_OK);
  EXPECT_EQ(read, 0);
  EXPECT_EQ(fStream.Position(), 1000);
}

TEST_F(MemStreamTest, ReadIsCutAtTheEndAndAdvances) {
  std::vector<std::uint8_t> buffer(100, 0xEE);
  std::int32_t read = 0;
  ASSERT_EQ(fStream.SetPosition(10), S_OK);
  ASSERT_EQ(fStream.ReadData(buffer.data(), 50, &read, false), S_OK);
  EXPECT_EQ(read, 50);
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 50, fData.begin() + 10));
  EXPECT_EQ(fStream.Position(), 60);

  ASSERT_EQ(fStream.SetPosition(950), S_OK);
  ASSERT_EQ(fStream.ReadData(buffer.data(), 100, &read, false), S_OK);
  EXPECT_EQ(read, 50);
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 50, fData.begin() + 950));
  // The first read also asked for just 50 bytes, so index 50 still holds the filler unless a read
  // overran.
  EXPECT_EQ(buffer[50], 0xEE) << "wrote past the bytes read";
  EXPECT_EQ(fStream.Position(), 1000);
}

TEST_F(MemStreamTest, UnthrottledStreamIsAvailableAtOnce) {
  std::int64_t available = -1;
  EXPECT_EQ(fStream.QuerySize(&available), 1000);
  EXPECT_EQ(available, 1000);
  EXPECT_EQ(fStream.TotalSize(), 1000);
  EXPECT_EQ(fStream.RequiredAlignment(), 1);
}

TEST(MemStreamRate, ReadWaitsForTheBytesToArrive) {
  // One byte per millisecond: the 40th byte may not arrive before 40 ms.
  const auto data = MakePattern(1000000);
  TBCMemStream stream;
  const auto before = std::chrono::steady_clock::now();
  stream.InitStream(data.data(), static_cast<std::int64_t>(data.size()), 1);
  std::int64_t available = -1;
  EXPECT_EQ(stream.QuerySize(&available), 1000000);
  // At one byte per millisecond the whole million would take about 1000 seconds.
  EXPECT_LT(available, 1000000);

  std::uint8_t buffer[40];
  std::int32_t read = 0;
  ASSERT_EQ(stream.ReadData(buffer, 40, &read, false), S_OK);
  EXPECT_EQ(read, 40);
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(40));
  stream.QuerySize(&available);
  EXPECT_GE(available, 40);
}

TEST(MemStreamInit, NewDataRewindsTheStream) {
  const auto first = MakePattern(100);
  const std::vector<std::uint8_t> second(10, 0x42);
  TBCMemStream stream;
  stream.InitStream(first.data(), 100);
  ASSERT_EQ(stream.SetPosition(80), S_OK);
  stream.InitStream(second.data(), 10);
  EXPECT_EQ(stream.Position(), 0);
  EXPECT_EQ(stream.TotalSize(), 10);
  // 80 was valid for the 100-byte data, so accepting it here would mean the old length survived.
  EXPECT_EQ(stream.SetPosition(80), S_FALSE);
  std::uint8_t buffer[20] = {};
  std::int32_t read = 0;
  ASSERT_EQ(stream.ReadData(buffer, 20, &read, false), S_OK);
  EXPECT_EQ(read, 10);
  EXPECT_EQ(buffer[9], 0x42);
}

} // namespace
