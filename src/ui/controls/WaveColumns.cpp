#include "WaveColumns.h"

#include "TimeMap.h"
#include "media/SoundBuffer.h"

#include <algorithm>
#include <cstdint>

namespace controls {

namespace {
// The extremes of each channel over rFrames frames of rChannels samples;
// one pass over the frames, all channels at once.
template <class T, int kChannels>
void ExtremesOf(const T *rData, int rFrames, int rChannels, tColumnR *rOut) {
  const int channels = kChannels > 0 ? kChannels : rChannels;
  for (int k = 0; k < channels; ++k)
    rOut[k] = {rData[k], rData[k]};
  for (int f = 1; f < rFrames; ++f) {
    const T *frame = rData + size_t(f) * channels;
    for (int k = 0; k < channels; ++k) {
      rOut[k].fMin = std::min<int>(rOut[k].fMin, frame[k]);
      rOut[k].fMax = std::max<int>(rOut[k].fMax, frame[k]);
    }
  }
}

template <class T> void Extremes(const T *rData, int rFrames, int rChannels, tColumnR *rOut) {
  // Stereo and mono get loops the compiler can unroll.
  if (rChannels == 2)
    ExtremesOf<T, 2>(rData, rFrames, rChannels, rOut);
  else if (rChannels == 1)
    ExtremesOf<T, 1>(rData, rFrames, rChannels, rOut);
  else
    ExtremesOf<T, 0>(rData, rFrames, rChannels, rOut);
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
  // Kept between repaints: the window thread paints one view at a time.
  // Held as 16-bit values so that 16-bit samples are read in place.
  thread_local std::vector<int16_t> data;
  data.resize((size_t(got) * rBuffer.FrameBytes() + 1) / 2);
  // A short or failed read leaves the columns past it empty.
  rBuffer.Read(first, data.data(), got);
  got = std::max(0, got);
  const auto *bytes = reinterpret_cast<const uint8_t *>(data.data());
  for (int i = 0; i < rCount; ++i) {
    const int from = ColumnFrame(rate, rScale, rFirstX + i) - first;
    const int to = std::min(got, ColumnFrame(rate, rScale, rFirstX + i + 1) - first);
    if (from >= to)
      continue;
    tColumnR *out = &rOut[size_t(i) * channels];
    if (bits == 16)
      Extremes(data.data() + size_t(from) * channels, to - from, channels, out);
    else
      Extremes(bytes + size_t(from) * channels, to - from, channels, out);
  }
}

} // namespace controls
