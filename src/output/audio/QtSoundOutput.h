#pragma once
// The default sound device through Qt Multimedia's QAudioSink in push mode.
// The sink lives on a thread of its own that moves queued blocks into it as
// it has room, so neither a busy window thread nor the player's thread ever
// waits for the device. A device that is missing, refuses the format or
// fails drops the sound silently; the player's clock does not depend on it.

#include "output/audio/SoundOutput.h"

#include <QThread>
#include <memory>

class tSinkFeederC;
struct tPendingSoundR;

class tQtSoundOutputC : public ISoundOutput {
public:
  tQtSoundOutputC();
  ~tQtSoundOutputC() override;
  tQtSoundOutputC(const tQtSoundOutputC &) = delete;
  tQtSoundOutputC &operator=(const tQtSoundOutputC &) = delete;

  void StartWave(int rBitsPerSample, int rChannels, int rSampleRate, int rBlockFrames) override;
  void PushBlock(const tSoundBlockR &rBlock) override;
  void Resume() override;
  void Stop() override;

private:
  std::shared_ptr<tPendingSoundR> fPending;
  QThread fThread;
  tSinkFeederC *fFeeder; // lives on fThread, deleted when it finishes
};
