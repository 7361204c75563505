/*
 * Mixes rows of 32-bit pixels in integer arithmetic. LerpPairs blends neighbouring pixels into a
 * row of four 16-bit channels per pixel, LerpRows blends two such rows and packs them to 32 bits,
 * Narrow packs one row unmixed, and Blend cross-fades two packed rows. With SSE2 each function
 * works through whole groups of pixels and leaves the remainder to its scalar twin in portable;
 * without it the entire row goes there. Nothing is kept between calls, and weights and indices are
 * used as given, so the caller keeps them in range.
 */
#include "render/kinds/PixelRows.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pixel_rows {

namespace {
// The channel bytes of a pixel in memory order; both passes treat them alike.
inline const std::uint8_t *Bytes(const std::uint32_t *rPixel) {
  // Byte-wide access may alias any object, so reading the pixel's channels this way is well
  // defined.
  return reinterpret_cast<const std::uint8_t *>(rPixel);
}

// Keeps the low 8 bits of each channel without saturating. That loses nothing for mixed values,
// whose maximum is (255 * 256 + 128) >> 8 = 255. The memcpy puts the bytes back in the memory
// order in which Bytes read them.
inline std::uint32_t NarrowPixel(const tWide *rWide) {
  std::uint8_t bytes[4];
  for (int c = 0; c < 4; ++c)
    bytes[c] = std::uint8_t(rWide[c]);
  std::uint32_t pixel;
  std::memcpy(&pixel, bytes, sizeof pixel);
  return pixel;
}

// (v + 128 + ((v + 128) >> 8)) >> 8 is round(v / 255) exactly for the blend's
// range of v.
inline std::uint32_t Blend1(std::uint32_t rFrom, std::uint32_t rTo, std::uint32_t rAlpha,
                            std::uint32_t rInverse) {
  // Two channels share one word, 16 bits apart. As rInverse + rAlpha is 255, a field reaches at
  // most 255 * 255 + 128 = 65153, so the lower one never carries into the upper.
  std::uint32_t rb = (rFrom & 0x00FF00FFu) * rInverse + (rTo & 0x00FF00FFu) * rAlpha + 0x00800080u;
  // The inner mask drops the bits that the shift moves from the upper field into the lower. From 0
  // to 255 at alpha 128: 32640 + 128 = 32768, plus 128 is 32896, and >> 8 gives 128.
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  std::uint32_t g = ((rFrom >> 8) & 0xFFu) * rInverse + ((rTo >> 8) & 0xFFu) * rAlpha + 0x80u;
  g = ((g + (g >> 8)) >> 8) & 0xFFu;
  // The inputs' alpha bytes take no part; the result is opaque whatever they held.
  return 0xFF000000u | rb | (g << 8);
}
} // namespace

namespace portable {

void LerpPairs(const std::uint32_t *rSource, const int *rFirst, const tWide *rWeights, int rCount,
               tWide *rOut) {
  for (int i = 0; i < rCount; ++i) {
    const std::uint8_t *a = Bytes(rSource + rFirst[i]);
    const std::uint8_t *b = a + 4;
    // The scalar loop needs only the first of the four equal weights. Channels 100 and 200 at
    // weight 64 give (19200 + 12800 + 128) >> 8 = 125. Weight 256 yields the right pixel exactly,
    // which is how a sample on the row's last pixel can still use the pair before it.
    const std::uint32_t w = rWeights[4 * i];
    for (int c = 0; c < 4; ++c)
      rOut[4 * i + c] = tWide((a[c] * (256 - w) + b[c] * w + 128) >> 8);
  }
}

void LerpRows(const tWide *rTop, const tWide *rBottom, std::uint32_t rWeight, int rCount,
              std::uint32_t *rOut) {
  // This is the second rounding of a resampled pixel; the first happened when its row was widened.
  for (int i = 0; i < rCount; ++i) {
    tWide mixed[4];
    for (int c = 0; c < 4; ++c)
      mixed[c] =
          tWide((rTop[4 * i + c] * (256 - rWeight) + rBottom[4 * i + c] * rWeight + 128) >> 8);
    rOut[i] = NarrowPixel(mixed);
  }
}

void Narrow(const tWide *rRow, int rCount, std::uint32_t *rOut) {
  for (int i = 0; i < rCount; ++i)
    rOut[i] = NarrowPixel(rRow + 4 * i);
}

void Blend(const std::uint32_t *rFrom, const std::uint32_t *rTo, std::uint32_t rAlpha, int rCount,
           std::uint32_t *rOut) {
  // The two weights add up to 255, not 256 as in the lerps, so alpha 255 gives rTo exactly and
  // alpha 0 gives rFrom.
  const std::uint32_t inverse = 255 - rAlpha;
  for (int i = 0; i < rCount; ++i)
    rOut[i] = Blend1(rFrom[i], rTo[i], rAlpha, inverse);
}

} // namespace portable

#if defined(__SSE2__)

// Eight 16-bit lanes hold two pixels; every lane stays below 2^16 (the sums
// are at most 255 * 256 + 128), so wrapping 16-bit arithmetic and logical
// shifts compute the exact integer formulas of the portable versions.

void LerpPairs(const std::uint32_t *rSource, const int *rFirst, const tWide *rWeights, int rCount,
               tWide *rOut) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i whole = _mm_set1_epi16(256);
  const __m128i half = _mm_set1_epi16(128);
  int i = 0;
  for (; i + 2 <= rCount; i += 2) {
    // Each 64-bit load brings a pixel and its right neighbour.
    const __m128i p0 = _mm_unpacklo_epi8(
        _mm_loadl_epi64(reinterpret_cast<const __m128i *>(rSource + rFirst[i])), zero);
    const __m128i p1 = _mm_unpacklo_epi8(
        _mm_loadl_epi64(reinterpret_cast<const __m128i *>(rSource + rFirst[i + 1])), zero);
    // p0 and p1 each hold a left pixel in the low half and its neighbour in the high half.
    // Regrouping puts both left pixels in one register and both right ones in the other, in output
    // order.
    const __m128i left = _mm_unpacklo_epi64(p0, p1);
    const __m128i right = _mm_unpackhi_epi64(p0, p1);
    // One load covers the eight channel lanes of two pixels, which is why each weight is stored
    // four times.
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rWeights + 4 * i));
    const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(left, _mm_sub_epi16(whole, w)),
                                      _mm_add_epi16(_mm_mullo_epi16(right, w), half));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(rOut + 4 * i), _mm_srli_epi16(sum, 8));
  }
  // At most one pixel remains. The pointers to widened data advance by 4 * i, those to pixels or
  // indices by i.
  portable::LerpPairs(rSource, rFirst + i, rWeights + 4 * i, rCount - i, rOut + 4 * i);
}

void LerpRows(const tWide *rTop, const tWide *rBottom, std::uint32_t rWeight, int rCount,
              std::uint32_t *rOut) {
  const __m128i w = _mm_set1_epi16(short(rWeight));
  const __m128i inverse = _mm_set1_epi16(short(256 - rWeight));
  const __m128i half = _mm_set1_epi16(128);
  // Mixes two pixels, starting at a channel offset rather than a pixel index.
  auto mix = [&](int rAt) {
    const __m128i top = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rTop + rAt));
    const __m128i bottom = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rBottom + rAt));
    const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(top, inverse),
                                      _mm_add_epi16(_mm_mullo_epi16(bottom, w), half));
    return _mm_srli_epi16(sum, 8);
  };
  // Four pixels are sixteen channels, so two mixes, at 4 * i and 4 * i + 8, fill one 16-byte
  // store.
  int i = 0;
  for (; i + 4 <= rCount; i += 4)
    _mm_storeu_si128(reinterpret_cast<__m128i *>(rOut + i),
                     _mm_packus_epi16(mix(4 * i), mix(4 * i + 8)));
  portable::LerpRows(rTop + 4 * i, rBottom + 4 * i, rWeight, rCount - i, rOut + i);
}

void Narrow(const tWide *rRow, int rCount, std::uint32_t *rOut) {
  int i = 0;
  for (; i + 4 <= rCount; i += 4) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rRow + 4 * i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rRow + 4 * i + 8));
    // This pack saturates where the scalar version truncates: a channel of 300 would become 255
    // here and 44 there. The two agree because a widened row holds values up to 255 only.
    _mm_storeu_si128(reinterpret_cast<__m128i *>(rOut + i), _mm_packus_epi16(a, b));
  }
  portable::Narrow(rRow + 4 * i, rCount - i, rOut + i);
}

void Blend(const std::uint32_t *rFrom, const std::uint32_t *rTo, std::uint32_t rAlpha, int rCount,
           std::uint32_t *rOut) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i alpha = _mm_set1_epi16(short(rAlpha));
  const __m128i inverse = _mm_set1_epi16(short(255 - rAlpha));
  const __m128i half = _mm_set1_epi16(128);
  const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
  // Same rounding as Blend1, one channel per lane. The largest v is 65153, and adding v >> 8 = 254
  // makes 65407, which still fits 16 unsigned bits.
  auto mix = [&](__m128i rA, __m128i rB) {
    const __m128i v = _mm_add_epi16(_mm_mullo_epi16(rA, inverse),
                                    _mm_add_epi16(_mm_mullo_epi16(rB, alpha), half));
    return _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), 8);
  };
  int i = 0;
  for (; i + 4 <= rCount; i += 4) {
    // Both inputs are loaded before the store, so rOut may be the same row as either of them.
    const __m128i from = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rFrom + i));
    const __m128i to = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rTo + i));
    const __m128i low = mix(_mm_unpacklo_epi8(from, zero), _mm_unpacklo_epi8(to, zero));
    const __m128i high = mix(_mm_unpackhi_epi8(from, zero), _mm_unpackhi_epi8(to, zero));
    // The alpha lanes were blended along with the colours; the OR then overwrites them with 0xFF.
    _mm_storeu_si128(reinterpret_cast<__m128i *>(rOut + i),
                     _mm_or_si128(_mm_packus_epi16(low, high), opaque));
  }
  portable::Blend(rFrom + i, rTo + i, rAlpha, rCount - i, rOut + i);
}

#else

void LerpPairs(const std::uint32_t *rSource, const int *rFirst, const tWide *rWeights, int rCount,
               tWide *rOut) {
  portable::LerpPairs(rSource, rFirst, rWeights, rCount, rOut);
}
void LerpRows(const tWide *rTop, const tWide *rBottom, std::uint32_t rWeight, int rCount,
              std::uint32_t *rOut) {
  portable::LerpRows(rTop, rBottom, rWeight, rCount, rOut);
}
void Narrow(const tWide *rRow, int rCount, std::uint32_t *rOut) {
  portable::Narrow(rRow, rCount, rOut);
}
void Blend(const std::uint32_t *rFrom, const std::uint32_t *rTo, std::uint32_t rAlpha, int rCount,
           std::uint32_t *rOut) {
  portable::Blend(rFrom, rTo, rAlpha, rCount, rOut);
}

#endif

} // namespace pixel_rows
