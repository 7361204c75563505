#pragma once
// The audio player's feeding thread: keeps the sound output's queue filled
// to 750 ms ahead of the wall clock, topping it up every 250 ms in chunks of
// at most one second through one buffer. Reaching the end (or a stop seen
// right after a pump) runs the finish step on the window thread.

#include "base/MediaProvider.h"
#include "output/audio/AudioPlayer.h"
#include "output/audio/SoundOutput.h"

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class tPlayerThreadC {
public:
  // Starts the thread, idle. Made on the window thread: the finish step runs
  // on the thread that made it.
  tPlayerThreadC(tAudioPlayerC &rOwner, IMediaProviderP rProvider,
                 std::unique_ptr<ISoundOutput> rOutput, const IClock &rClock);
  ~tPlayerThreadC();
  // Ends the thread and waits for it; nothing is raised. The owner calls it
  // before it lets go of this object, which the thread reaches through it.
  void Terminate();

  void SetOnStop(tAudioPlayerC::tStopHandler rHandler) { fOnStop = std::move(rHandler); }
  void Play(int rFromMs);
  void Stop() { fIdle = true; }
  bool IsIdle() const { return fIdle; }
  int64_t ReferenceTime() const;

  int MsToFrames(int64_t rMs) const;
  int64_t FramesToMs(int64_t rFrames) const;
  int FramesToBytes(int rFrames) const;

private:
  void Run();
  void Pump();
  // Posts the finish step to the window thread and waits until it has run
  // (or the thread is terminated: the window thread may be waiting for us).
  void FinishOnWindowThread();
  void Finish();
  // Waits rMs, or less when the thread is terminated.
  void Sleep(int rMs);

  tAudioPlayerC &fOwner;
  std::unique_ptr<ISoundOutput> fOutput;
  IMediaProviderP fProvider;
  const IClock &fClock;
  const int fRate, fBits, fChannels;
  tAudioPlayerC::tStopHandler fOnStop;

  // The cursor and the reference time move together: Play sets both and
  // bumps fGeneration, and a pump that sees a newer generation stops
  // instead of moving the cursor of the new play.
  mutable std::mutex fGuard;
  int fCursor = 0;
  int64_t fReferenceTime = 0;
  uint64_t fGeneration = 0;

  std::atomic<bool> fIdle{true};
  std::atomic<bool> fStarted{false};
  std::atomic<bool> fTerminated{false};

  // The wake event (auto-reset) and the finish hand-shake share this lock.
  std::mutex fSignalLock;
  std::condition_variable fSignal;
  bool fWake = false;
  bool fFinishDone = false;

  std::vector<char> fChunk;
  // Lives on the window thread; deleting it drops a finish step still queued.
  std::unique_ptr<QObject> fWindowContext;
  std::thread fThread;
};
