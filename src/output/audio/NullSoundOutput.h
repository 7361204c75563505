#pragma once
// A sound output without a device: it takes the same calls and lets its
// queue drain at the wall clock, so playback on a machine without sound (or
// with VANTOREL_AUDIO=null) behaves as with one. It can record what it was
// given, which is how the player's tests see the pushed sound.

#include "output/audio/SoundOutput.h"

#include <QElapsedTimer>
#include <mutex>
#include <vector>

class tNullSoundOutputC : public ISoundOutput {
public:
  // rRecord: keep every pushed block (tests); otherwise only counts are kept.
  explicit tNullSoundOutputC(bool rRecord = false);

  void StartWave(int rBitsPerSample, int rChannels, int rSampleRate, int rBlockFrames) override;
  void PushBlock(const tSoundBlockR &rBlock) override;
  void Resume() override;
  void Stop() override;

  struct tStatsR {
    int fWaves = 0, fResumes = 0, fStops = 0;
    int fBitsPerSample = 0, fChannels = 0, fSampleRate = 0, fBlockFrames = 0;
    qint64 fPushedFrames = 0; // since the last wave
    bool fPlaying = false;
  };
  tStatsR Stats() const;
  // The recorded blocks, in the order pushed (since construction).
  std::vector<tSoundBlockR> Blocks() const;
  // Frames pushed but not yet played by the wall clock.
  qint64 QueuedFrames();

private:
  const bool fRecord;
  mutable std::mutex fLock;
  tStatsR fStats;
  std::vector<tSoundBlockR> fBlocks;
  // The queue drains at the sample rate while playing; fDrained is when it
  // was last brought up to date.
  void Drain();
  qint64 fQueued = 0;
  QElapsedTimer fDrained;
};
