#pragma once
// A real sound buffer filled with generated PCM whose samples tell where they
// came from: channel c of music frame n holds SampleFor(n, c). The temporary
// PCM file goes into a temporary program folder.

#include "media/SoundBuffer.h"

#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <vector>

class tSoundFixtureC {
public:
  // 16-bit: a pattern that never repeats within 32768 frames and is never
  // silent; 8-bit: a pattern around 128.
  static int16_t Sample16(int rFrame, int rChannel) {
    const int v = 1000 + (rFrame % 30000);
    return int16_t(rChannel % 2 == 0 ? v : -v);
  }
  static uint8_t Sample8(int rFrame, int rChannel) {
    const int v = 1 + (rFrame % 127);
    return uint8_t(rChannel % 2 == 0 ? 128 + v : 128 - v);
  }

  tSoundFixtureC(int rSampleRate, int rChannels, int rBitsPerSample, int rFrames,
                 int rWindowSize = tSoundBufferC::cDefaultWindowSize)
      : fBuffer(std::make_unique<tSoundBufferC>(rWindowSize)) {
    qputenv("VANTOREL_HOME", fHome.path().toLocal8Bit());
    if (!fBuffer->Open(rSampleRate, rChannels, rBitsPerSample))
      return;
    const int block = 8192;
    for (int at = 0; at < rFrames; at += block) {
      const int n = std::min(block, rFrames - at);
      if (rBitsPerSample == 16) {
        std::vector<int16_t> data(std::size_t(n) * rChannels);
        for (int f = 0; f < n; ++f)
          for (int c = 0; c < rChannels; ++c)
            data[std::size_t(f) * rChannels + c] = Sample16(at + f, c);
        fBuffer->Write(data.data(), n);
      } else {
        std::vector<uint8_t> data(std::size_t(n) * rChannels);
        for (int f = 0; f < n; ++f)
          for (int c = 0; c < rChannels; ++c)
            data[std::size_t(f) * rChannels + c] = Sample8(at + f, c);
        fBuffer->Write(data.data(), n);
      }
    }
  }

  tSoundBufferC *Buffer() const { return fBuffer.get(); }

private:
  QTemporaryDir fHome;
  std::unique_ptr<tSoundBufferC> fBuffer;
};
