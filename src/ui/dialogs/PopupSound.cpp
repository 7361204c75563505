/*
 * Synthesizes a chime in memory and hands it to the sound output as one block. Play makes the
 * output on first use if none was given, and the destructor stops it before it is released.
 */
#include "PopupSound.h"

#include <QtMath>
#include <algorithm>
#include <cmath>
#include <cstdint>

tPopupSoundC::tPopupSoundC(std::unique_ptr<ISoundOutput> rOutput) : fOutput(std::move(rOutput)) {}

tPopupSoundC::~tPopupSoundC() {
  if (fOutput)
    fOutput->Stop();
}

void tPopupSoundC::Play() {
  if (!fOutput)
    fOutput = MakeSoundOutput();
  const tSoundBlockR chime = Chime();
  // Stopping comes first so that a chime still playing ends before the new wave is set up.
  fOutput->Stop();
  fOutput->StartWave(chime.fBitsPerSample, chime.fChannels, kSampleRate, chime.fFrames);
  fOutput->PushBlock(chime);
  fOutput->Resume();
}

tSoundBlockR tPopupSoundC::Chime() {
  // 22050 * 180 / 1000 is 3969 frames, so 7938 bytes of data; the rise takes 88 frames.
  constexpr int cFrames = kSampleRate * 180 / 1000;
  constexpr int cRise = kSampleRate * 4 / 1000;
  tSoundBlockR block;
  block.fBitsPerSample = 16;
  block.fChannels = 1;
  block.fFrames = cFrames;
  block.fData.resize(cFrames * 2);
  auto *samples = reinterpret_cast<int16_t *>(block.fData.data());
  for (int i = 0; i < cFrames; ++i) {
    const double t = double(i) / kSampleRate;
    const double rise = std::min(1.0, double(i) / cRise);
    // Falls to about 1/400 at the end: the last samples are near silence.
    const double fade = std::exp(-6.0 * i / cFrames) * (1.0 - double(i) / cFrames);
    const double tone =
        0.7 * std::sin(2 * M_PI * 1318.5 * t) + 0.3 * std::sin(2 * M_PI * 1975.5 * t);
    // The partials' weights add up to 1 and both envelopes stay within 0..1, so the peak cannot
    // pass half of the 16-bit range.
    samples[i] = int16_t(std::lround(tone * rise * fade * 0.5 * 32767));
  }
  return block;
}
