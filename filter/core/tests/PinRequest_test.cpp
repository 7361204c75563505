/*
 * Checks two sets of rules that work without a running filter. ComputePinRequest turns a sample's
 * start and stop times into a byte position and length, cuts the span at the end of the data and
 * reports a changed stop time. MediaTypeIndexResult and CheckOfferedMediaType decide which media
 * types a pin lists and accepts. The span and type-match rules are tables of cases, one row per
 * rule or boundary.
 */
#include "MediaTypeRules.h"
#include "PinRequest.h"

#include <gtest/gtest.h>

namespace {

// Sample times carry byte offsets: n * U stands for byte n.
constexpr std::int64_t U = kByteUnits;

TEST(PinRequest, ByteSpansFromSampleTimes) {
  struct {
    std::int64_t start, stop, total;
    std::int32_t align;
    std::int64_t position;
    std::int32_t length;
    bool stopChanged;
    std::int64_t stop2;
  } const cases[] = {
      {0, 100 * U, 1000, 1, 0, 100, false, 100 * U},
      {10 * U + 5, 30 * U + 9, 1000, 1, 10, 20, false, 30 * U + 9}, // sub-byte parts drop
      {900 * U, 1000 * U, 1000, 1, 900, 100, false, 1000 * U},      // ends exactly at the end
      {950 * U, 1050 * U, 1000, 1, 950, 50, true, 1000 * U},        // cut at the end
      {950 * U, 1010 * U, 1000, 512, 950, 60, false, 1010 * U},     // within the aligned end
      {950 * U, 1050 * U, 1000, 512, 950, 74, true, 1024 * U},      // cut at the aligned end
      {1200 * U, 1300 * U, 1000, 1, 1200, 0, true, 1000 * U},       // starts beyond: nothing
      {0, 0, 1000, 1, 0, 0, false, 0},
  };
  // With alignment 512 the end of 1000 bytes rounds up to 1024. A span of 950 to 1010 therefore
  // stays whole, while 950 to 1050 is cut to 1024 - 950 = 74 bytes.
  for (const auto &c : cases) {
    tPinRequestR r;
    ASSERT_EQ(ComputePinRequest(c.start, c.stop, c.total, c.align, &r), S_OK);
    EXPECT_EQ(r.fPosition, c.position) << c.start;
    EXPECT_EQ(r.fLength, c.length) << c.start;
    EXPECT_EQ(r.fStopChanged, c.stopChanged) << c.start;
    EXPECT_EQ(r.fStop, c.stop2) << c.start;
  }
}

TEST(PinRequest, RefusesBackwardsAndOversizedSpans) {
  tPinRequestR r;
  EXPECT_EQ(ComputePinRequest(10 * U, 5 * U, 1000, 1, &r), E_INVALIDARG);
  // 2^31 bytes is one more than a 32-bit length can hold. The total of 2^40 keeps the cut at the
  // end from shortening the span first.
  EXPECT_EQ(ComputePinRequest(0, (std::int64_t{1} << 31) * U, std::int64_t{1} << 40, 1, &r),
            E_INVALIDARG);
}

constexpr tGuidR kStream{
    0xe436eb83, 0x524f, 0x11ce, {0x9f, 0x53, 0x00, 0x20, 0xaf, 0x0b, 0xa7, 0x70}};
constexpr tGuidR kAudio{
    0x73647561, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
constexpr tGuidR kWave{
    0xe436eb8b, 0x524f, 0x11ce, {0x9f, 0x53, 0x00, 0x20, 0xaf, 0x0b, 0xa7, 0x70}};
constexpr tGuidR kMpeg1Audio{
    0xe436eb87, 0x524f, 0x11ce, {0x9f, 0x53, 0x00, 0x20, 0xaf, 0x0b, 0xa7, 0x70}};
constexpr tGuidR kNull{};

TEST(PinMediaType, OneTypeOnOffer) {
  EXPECT_EQ(MediaTypeIndexResult(-1), E_INVALIDARG);
  EXPECT_EQ(MediaTypeIndexResult(0), S_OK);
  EXPECT_EQ(MediaTypeIndexResult(1), VFW_S_NO_MORE_ITEMS);
  EXPECT_EQ(MediaTypeIndexResult(7), VFW_S_NO_MORE_ITEMS);
}

TEST(PinMediaType, OfferedTypeMustMatchTheLoadedOne) {
  // An all-zero subtype is a wildcard on the loaded side alone: a loaded kWave refuses an offered
  // kNull.
  struct {
    tGuidR loadedMajor, loadedSub, offeredMajor, offeredSub;
    HRESULT expected;
  } const cases[] = {
      {kStream, kNull, kStream, kWave, S_OK}, // loaded subtype open: any subtype
      {kStream, kNull, kStream, kNull, S_OK},          {kStream, kWave, kStream, kWave, S_OK},
      {kStream, kWave, kStream, kMpeg1Audio, S_FALSE}, {kStream, kWave, kStream, kNull, S_FALSE},
      {kStream, kNull, kAudio, kNull, S_FALSE}, // major type differs
      {kNull, kNull, kStream, kNull, S_FALSE},  // nothing loaded yet
  };
  for (const auto &c : cases)
    EXPECT_EQ(CheckOfferedMediaType(c.loadedMajor, c.loadedSub, c.offeredMajor, c.offeredSub),
              c.expected);
}

} // namespace
