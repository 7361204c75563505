/*
 * Imitates a device's queue with a frame counter: pushes add to it and elapsed time takes frames
 * off while it plays. Nothing runs in the background; the counter is brought up to date when a
 * block is pushed or the queue length is asked for.
 */
#include "output/audio/NullSoundOutput.h"

#include <algorithm>

tNullSoundOutputC::tNullSoundOutputC(bool rRecord) : fRecord(rRecord) {}

void tNullSoundOutputC::StartWave(int rBitsPerSample, int rChannels, int rSampleRate,
                                  int rBlockFrames) {
  std::lock_guard lock(fLock);
  ++fStats.fWaves;
  fStats.fBitsPerSample = rBitsPerSample;
  fStats.fChannels = rChannels;
  fStats.fSampleRate = rSampleRate;
  fStats.fBlockFrames = rBlockFrames;
  fStats.fPushedFrames = 0;
  fStats.fPlaying = false;
  fQueued = 0;
}

// The caller must hold fLock, as both callers do.
void tNullSoundOutputC::Drain() {
  if (!fStats.fPlaying || fStats.fSampleRate <= 0)
    return;
  const qint64 ms = fDrained.restart();
  // At 48000 Hz, 250 ms take off 12000 frames; a queue that has run dry stays at 0.
  fQueued = std::max<qint64>(0, fQueued - ms * fStats.fSampleRate / 1000);
}

void tNullSoundOutputC::PushBlock(const tSoundBlockR &rBlock) {
  std::lock_guard lock(fLock);
  Drain();
  fStats.fPushedFrames += rBlock.fFrames;
  fQueued += rBlock.fFrames;
  if (fRecord)
    fBlocks.push_back(rBlock);
}

void tNullSoundOutputC::Resume() {
  std::lock_guard lock(fLock);
  ++fStats.fResumes;
  // A repeated Resume must not restart the timer, or the time since the last drain would go
  // uncounted.
  if (!fStats.fPlaying) {
    fStats.fPlaying = true;
    fDrained.start();
  }
}

void tNullSoundOutputC::Stop() {
  std::lock_guard lock(fLock);
  ++fStats.fStops;
  fStats.fPlaying = false;
  fQueued = 0;
}

tNullSoundOutputC::tStatsR tNullSoundOutputC::Stats() const {
  std::lock_guard lock(fLock);
  return fStats;
}

std::vector<tSoundBlockR> tNullSoundOutputC::Blocks() const {
  std::lock_guard lock(fLock);
  return fBlocks;
}

qint64 tNullSoundOutputC::QueuedFrames() {
  std::lock_guard lock(fLock);
  Drain();
  return fQueued;
}
