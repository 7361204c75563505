#include "WaveColumns.h"

#include "TimeMap.h"
#include "media/SoundBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace controls {

namespace {
int Sample(const char *rData, int rIndex, int rBits) {
  if (rBits == 8)
    return static_cast<uint8_t>(rData[rIndex]);
  int16_t value;
  std::memcpy(&value, rData + 2 * rIndex, 2);
  return value;
}

// rFrames frames of rChannels channels from rData; writes one column per
// channel into rOut.
void Extremes(const char *rData, int rFrames, int rChannels, int rBits, tColumnR *rOut) {
  for (int k = 0; k < rChannels; ++k) {
    if (rFrames <= 0) {
      rOut[k] = {};
      continue;
    }
    int lo = Sample(rData, k, rBits), hi = lo;
    for (int f = 1; f < rFrames; ++f) {
      const int v = Sample(rData, f * rChannels + k, rBits);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    rOut[k] = {lo, hi};
  }
}
} // namespace

int ColumnFrame(int rSampleRate, double rScale, int rX) {
  return RoundEven(double(rSampleRate) * (double(rX) * rScale) / 1000.0);
}

tColumnR ColumnExtremes(tSoundBufferC &rBuffer, double rScale, int rX, int rChannel) {
  std::vector<tColumnR> columns;
  ColumnsExtremes(rBuffer, rScale, rX, 1, columns);
  return rChannel >= 0 && rChannel < int(columns.size()) ? columns[rChannel] : tColumnR{};
}

void ColumnsExtremes(tSoundBufferC &rBuffer, double rScale, int rFirstX, int rCount,
                     std::vector<tColumnR> &rOut) {
  const int channels = rBuffer.Channels();
  const int bits = rBuffer.BitsPerSample();
  const int rate = rBuffer.SampleRate();
  rOut.assign(size_t(std::max(0, rCount)) * std::max(0, channels), tColumnR{});
  if (rCount <= 0 || channels <= 0 || (bits != 8 && bits != 16) || rBuffer.FrameCount() == 0)
    return;
  const int first = ColumnFrame(rate, rScale, rFirstX);
  int got = ColumnFrame(rate, rScale, rFirstX + rCount) - first;
  if (got <= 0 || first >= rBuffer.FrameCount())
    return;
  const int bytesPerFrame = rBuffer.FrameBytes();
  // Kept between repaints: the window thread paints one view at a time.
  thread_local std::vector<char> data;
  data.resize(size_t(got) * bytesPerFrame);
  // A short or failed read leaves the columns past it empty.
  rBuffer.Read(first, data.data(), got);
  got = std::max(0, got);
  for (int i = 0; i < rCount; ++i) {
    const int from = ColumnFrame(rate, rScale, rFirstX + i) - first;
    const int to = std::min(got, ColumnFrame(rate, rScale, rFirstX + i + 1) - first);
    if (from >= to)
      continue;
    Extremes(data.data() + size_t(from) * bytesPerFrame, to - from, channels, bits,
             &rOut[size_t(i) * channels]);
  }
}

} // namespace controls
