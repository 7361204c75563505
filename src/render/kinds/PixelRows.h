#pragma once
// Row kernels of the frame renderers, on opaque 32-bit pixels: the bilinear
// resampling of the pan and zoom (a horizontal mix of neighbouring pixels
// into 16 bits per channel, then a vertical mix of two such rows) and the
// dissolve's blend. Every channel, alpha included, is mixed alike, so the
// results do not depend on the byte order.
//
// The functions in the namespace use SSE2 where the build has it and the
// portable versions otherwise; both give identical results (the portable
// ones are kept callable so that tests can hold the two against each other).

#include <cstdint>

namespace pixel_rows {

// A row of rCount pixels widened to four 16-bit channels each (in memory
// order), as the horizontal pass leaves them.
using tWide = std::uint16_t;

// Mixing a with b at weight w (0..256) is, per channel,
// (a * (256 - w) + b * w + 128) >> 8.
//
// rOut[i] = the mix of rSource[rFirst[i]] with rSource[rFirst[i] + 1] at
// weight rWeights[4 * i], widened (each weight is stored four times, once per
// channel lane). Reads rSource[rFirst[i] + 1], so every rFirst[i] must lie
// below the row's last pixel.
void LerpPairs(const std::uint32_t *rSource, const int *rFirst, const tWide *rWeights, int rCount,
               tWide *rOut);

// rOut[i] = the mix of rTop[i] with rBottom[i] at rWeight, narrowed back to 32 bits.
void LerpRows(const tWide *rTop, const tWide *rBottom, std::uint32_t rWeight, int rCount,
              std::uint32_t *rOut);

// rOut[i] = rRow[i] narrowed back to 32 bits.
void Narrow(const tWide *rRow, int rCount, std::uint32_t *rOut);

// rOut[i] = rFrom[i] * (1 - a/255) + rTo[i] * a/255 per colour channel,
// rounded to the nearest step, alpha byte 0xFF; rAlpha in 0..255. rOut may be
// one of the inputs.
void Blend(const std::uint32_t *rFrom, const std::uint32_t *rTo, std::uint32_t rAlpha, int rCount,
           std::uint32_t *rOut);

namespace portable {
void LerpPairs(const std::uint32_t *rSource, const int *rFirst, const tWide *rWeights, int rCount,
               tWide *rOut);
void LerpRows(const tWide *rTop, const tWide *rBottom, std::uint32_t rWeight, int rCount,
              std::uint32_t *rOut);
void Narrow(const tWide *rRow, int rCount, std::uint32_t *rOut);
void Blend(const std::uint32_t *rFrom, const std::uint32_t *rTo, std::uint32_t rAlpha, int rCount,
           std::uint32_t *rOut);
} // namespace portable

} // namespace pixel_rows
