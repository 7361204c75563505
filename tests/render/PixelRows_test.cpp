#include "render/kinds/PixelRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

using pixel_rows::tWide;

// Channel c (memory order) of a pixel.
int Channel(std::uint32_t rPixel, int rC) {
  std::uint8_t bytes[4];
  std::memcpy(bytes, &rPixel, sizeof bytes);
  return bytes[rC];
}

// Weight w of b over a, w in 0..256, rounded half up.
int Mix(int rA, int rB, int rWeight) {
  return (rA * (256 - rWeight) + rB * rWeight + 128) / 256;
}

std::vector<std::uint32_t> Noise(int rCount, std::mt19937 &rRandom) {
  std::vector<std::uint32_t> pixels(rCount);
  std::generate(pixels.begin(), pixels.end(), [&] { return std::uint32_t(rRandom()); });
  return pixels;
}

// Counts around the vector widths (two and four pixels) and their tails.
constexpr int kCounts[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 31, 640};
// The ends of the weight range and the values next to them.
constexpr std::uint32_t kWeights[] = {0, 1, 2, 127, 128, 129, 254, 255, 256};

// Both builds of each kernel (the vector one where the build has it, and
// the portable one every other platform runs) against the plain formulas.
struct tKernelsR {
  const char *fName;
  decltype(&pixel_rows::LerpPairs) fLerpPairs;
  decltype(&pixel_rows::LerpRows) fLerpRows;
  decltype(&pixel_rows::Narrow) fNarrow;
  decltype(&pixel_rows::Blend) fBlend;
};
const tKernelsR kKernels[] = {
    {"built", pixel_rows::LerpPairs, pixel_rows::LerpRows, pixel_rows::Narrow, pixel_rows::Blend},
    {"portable", pixel_rows::portable::LerpPairs, pixel_rows::portable::LerpRows,
     pixel_rows::portable::Narrow, pixel_rows::portable::Blend},
};

TEST(PixelRows, HorizontalMixOfNeighbourPairs) {
  std::mt19937 random(11);
  for (const tKernelsR &k : kKernels)
    for (const int count : kCounts) {
      // Pairs anywhere in the row, the last one included, in no order.
      const std::vector<std::uint32_t> source = Noise(count + 5, random);
      std::vector<int> first(count);
      std::vector<tWide> weights;
      for (int i = 0; i < count; ++i) {
        first[i] = int(random() % (source.size() - 1));
        weights.insert(weights.end(), 4, tWide(kWeights[random() % std::size(kWeights)]));
      }
      if (count > 0)
        first.back() = int(source.size()) - 2;
      std::vector<tWide> out(4 * count, 0xDEAD);
      k.fLerpPairs(source.data(), first.data(), weights.data(), count, out.data());
      for (int i = 0; i < count; ++i)
        for (int c = 0; c < 4; ++c)
          ASSERT_EQ(out[4 * i + c], Mix(Channel(source[first[i]], c),
                                        Channel(source[first[i] + 1], c), weights[4 * i]))
              << k.fName << " count " << count << " pixel " << i << " channel " << c;
    }
}

TEST(PixelRows, VerticalMixAndNarrowing) {
  std::mt19937 random(12);
  for (const tKernelsR &k : kKernels)
    for (const int count : kCounts) {
      std::vector<tWide> top(4 * count), bottom(4 * count);
      // Extremes as well as random channel values.
      for (int i = 0; i < 4 * count; ++i) {
        top[i] = tWide(i % 7 == 0 ? 255 : i % 5 == 0 ? 0 : random() % 256);
        bottom[i] = tWide(i % 3 == 0 ? 255 : i % 11 == 0 ? 0 : random() % 256);
      }
      for (const std::uint32_t weight : kWeights) {
        std::vector<std::uint32_t> out(count + 1, 0x12345678u);
        k.fLerpRows(top.data(), bottom.data(), weight, count, out.data());
        for (int i = 0; i < count; ++i)
          for (int c = 0; c < 4; ++c)
            ASSERT_EQ(Channel(out[i], c), Mix(top[4 * i + c], bottom[4 * i + c], int(weight)))
                << k.fName << " count " << count << " weight " << weight << " pixel " << i;
        EXPECT_EQ(out[count], 0x12345678u) << k.fName << " wrote past the row";
      }
      std::vector<std::uint32_t> narrow(count + 1, 0x12345678u);
      k.fNarrow(top.data(), count, narrow.data());
      for (int i = 0; i < count; ++i)
        for (int c = 0; c < 4; ++c)
          ASSERT_EQ(Channel(narrow[i], c), top[4 * i + c]) << k.fName << " count " << count;
      EXPECT_EQ(narrow[count], 0x12345678u) << k.fName << " wrote past the row";
    }
}

TEST(PixelRows, BlendRoundsEveryColourToTheNearestStepAndIsOpaque) {
  std::mt19937 random(13);
  for (const tKernelsR &k : kKernels)
    for (const int count : kCounts) {
      const std::vector<std::uint32_t> from = Noise(count, random);
      const std::vector<std::uint32_t> to = Noise(count, random);
      for (const std::uint32_t alpha : {0u, 1u, 127u, 128u, 254u, 255u}) {
        std::vector<std::uint32_t> out(count + 1, 0x12345678u);
        k.fBlend(from.data(), to.data(), alpha, count, out.data());
        for (int i = 0; i < count; ++i) {
          for (const int shift : {0, 8, 16}) { // blue, green, red
            const auto colour = [shift](std::uint32_t rPixel) {
              return int(rPixel >> shift) & 255;
            };
            // v / 255 is never a half (255 is odd), so rounding is plain.
            const int v = colour(from[i]) * int(255 - alpha) + colour(to[i]) * int(alpha);
            ASSERT_EQ(colour(out[i]), (2 * v + 255) / 510)
                << k.fName << " count " << count << " alpha " << alpha << " pixel " << i;
          }
          ASSERT_EQ(out[i] >> 24, 0xFFu) << k.fName;
        }
        EXPECT_EQ(out[count], 0x12345678u) << k.fName << " wrote past the row";
        // In place over the first input, as the header allows.
        std::vector<std::uint32_t> inPlace = from;
        k.fBlend(inPlace.data(), to.data(), alpha, count, inPlace.data());
        EXPECT_TRUE(std::equal(inPlace.begin(), inPlace.end(), out.begin())) << k.fName;
      }
    }
}

} // namespace
