#pragma once
// Plays a media provider's sound from a given position and tells where
// playback stands, in ms. The position is wall-clock time since playback
// started (trailing the queued sound by 100 ms), not a clock of the device:
// it runs the same with a real, a failing or no sound device. Used from the
// window thread only; OnStop is raised there.

#include "base/MediaProvider.h"
#include "output/audio/Clock.h"
#include "output/audio/SoundOutput.h"

#include <functional>
#include <memory>

class tPlayerThreadC;

class tAudioPlayerC {
public:
  using tStopHandler = std::function<void(tAudioPlayerC &rSender)>;

  // rProvider must have a sample rate. rOutput: null for the default sound
  // output (MakeSoundOutput); rClock: null for the steady clock.
  explicit tAudioPlayerC(IMediaProviderP rProvider, std::unique_ptr<ISoundOutput> rOutput = nullptr,
                         std::shared_ptr<const IClock> rClock = nullptr);
  // Ends and frees the thread without raising OnStop.
  ~tAudioPlayerC();
  tAudioPlayerC(const tAudioPlayerC &) = delete;
  tAudioPlayerC &operator=(const tAudioPlayerC &) = delete;

  void SetOnStop(tStopHandler rHandler);
  // Starts at rFromMs, or moves a running playback there.
  void Play(int rFromMs);
  // Returns at once; the output plays what is queued and falls silent.
  void Stop();
  // 0 while idle.
  int Position() const;
  bool IsAtEnd() const;
  int Duration() const { return fDuration; }

private:
  IMediaProviderP fProvider;
  tStopHandler fOnStop;
  std::shared_ptr<const IClock> fClock;
  int fDuration = 0;
  std::unique_ptr<tPlayerThreadC> fThread;
};
