#pragma once
// The waveform's columns: the largest and smallest sample of each channel
// among the frames under one pixel column, read from the sound buffer.

#include <vector>

class tSoundBufferC;

namespace controls {

struct tColumnR {
  int fMin = 0, fMax = 0;
  bool operator==(const tColumnR &) const = default;
};

// The first frame under absolute pixel column rX at rScale ms per pixel.
int ColumnFrame(int rSampleRate, double rScale, int rX);

// The extremes of channel rChannel in absolute column rX: frames from
// ColumnFrame(rX) up to ColumnFrame(rX + 1); 8-bit samples as 0..255,
// 16-bit as signed. {0, 0} when no frame lies there.
tColumnR ColumnExtremes(tSoundBufferC &rBuffer, double rScale, int rX, int rChannel);

// The same for rCount columns from rFirstX and every channel, with one read
// of the buffer: rOut[i * channels + k] is column rFirstX + i, channel k.
void ColumnsExtremes(tSoundBufferC &rBuffer, double rScale, int rFirstX, int rCount,
                     std::vector<tColumnR> &rOut);

} // namespace controls
