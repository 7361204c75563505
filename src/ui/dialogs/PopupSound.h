#pragma once
// The short chime that comes with a first-use balloon, played through the
// program's sound output (silent with the null output). The output is made
// on the first chime, so a run that shows no balloon opens no device.

#include "output/audio/SoundOutput.h"

#include <memory>

class tPopupSoundC {
public:
  // rOutput: null for the default output (MakeSoundOutput).
  explicit tPopupSoundC(std::unique_ptr<ISoundOutput> rOutput = nullptr);
  ~tPopupSoundC();
  tPopupSoundC(const tPopupSoundC &) = delete;
  tPopupSoundC &operator=(const tPopupSoundC &) = delete;

  // Starts the chime, cutting short one still playing.
  void Play();

  static constexpr int kSampleRate = 22050;
  // 16-bit mono: two bell partials that fade out over 180 ms, with a short
  // rise so that neither end clicks.
  static tSoundBlockR Chime();

private:
  std::unique_ptr<ISoundOutput> fOutput;
};
