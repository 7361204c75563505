/*
 * Applies a straight-line gain ramp to sound read through the base class. ReadRange first lets
 * ReadMusic fill the caller's buffer, then rescales those samples in place, frame by frame.
 */
#include "render/producers/FadeSound.h"

#include "media/SoundBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

tFadeSoundC::tFadeSoundC(int rStart, int rStop, tSoundBufferC *rSoundBuffer, int rOffset,
                         double rFromGain, double rToGain)
    : tStaticSoundC(rStart, rStop, rSoundBuffer, rOffset), fFromGain(rFromGain), fToGain(rToGain) {}

double tFadeSoundC::Gain(int rFrame) const {
  // A one-frame fade has no slope; it ends where it is going.
  if (fStop == fStart)
    return fToGain;
  // fStop is the last frame of the ramp and gets fToGain itself. From 1.0 to 0.0 over frames 100
  // to 104, frame 102 gets 0.5.
  return fFromGain + (fToGain - fFromGain) * double(rFrame - fStart) / double(fStop - fStart);
}

int16_t tFadeSoundC::Scale16(int16_t rSample, double rGain) {
  // nearbyint rounds halves to even in the default rounding mode.
  const double v = std::nearbyint(rGain * rSample);
  // Clamping has to come before the cast, since converting an out-of-range double to an integer is
  // undefined.
  return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
}

uint8_t tFadeSoundC::Scale8(uint8_t rSample, double rGain) {
  // Unsigned 8-bit sound is silent at 128, so the gain scales the distance from there: 228 at gain
  // 0.5 becomes 178.
  const double v = 128.0 + std::nearbyint(rGain * (int(rSample) - 128));
  return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
}

void tFadeSoundC::ReadRange(int rFrom, int rTo, void *rBuffer) const {
  const int frames = ReadMusic(rFrom, rTo, rBuffer);
  if (frames <= 0)
    return;
  const int channels = fSoundBuffer->Channels();
  auto *bytes = static_cast<uint8_t *>(rBuffer);
  if (fSoundBuffer->BitsPerSample() == 16) {
    for (int f = 0; f < frames; ++f) {
      // One gain serves all channels of a frame, which keeps their balance.
      const double gain = Gain(rFrom + f);
      uint8_t *frame = bytes + std::size_t(f) * channels * 2;
      for (int c = 0; c < channels; ++c) {
        int16_t sample; // the caller's buffer need not be aligned
        std::memcpy(&sample, frame + 2 * c, 2);
        sample = Scale16(sample, gain);
        std::memcpy(frame + 2 * c, &sample, 2);
      }
    }
  } else if (fSoundBuffer->BitsPerSample() == 8) {
    for (int f = 0; f < frames; ++f) {
      const double gain = Gain(rFrom + f);
      uint8_t *frame = bytes + std::size_t(f) * channels;
      for (int c = 0; c < channels; ++c)
        frame[c] = Scale8(frame[c], gain);
    }
  }
}
