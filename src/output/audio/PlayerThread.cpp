/*
 * Feeds a provider's samples to the sound output from a thread of its own, ahead of a reference
 * time on the clock. Play sets the cursor and reference and wakes Run, which alternates Pump and
 * Sleep until the end is reached or the player goes idle. FinishOnWindowThread then hands Finish
 * to the window thread and waits for it. fGuard covers the cursor, reference and generation,
 * fSignalLock the wake and finish flags.
 */
#include "output/audio/PlayerThread.h"

#include <QMetaObject>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr int kLeadMs = 100;      // the position trails the queued sound by this
constexpr int kAheadMs = 750;     // each pump fills the queue this far ahead
constexpr int kPumpEveryMs = 250; // pause between pumps
} // namespace

tPlayerThreadC::tPlayerThreadC(tAudioPlayerC &rOwner, IMediaProviderP rProvider,
                               std::unique_ptr<ISoundOutput> rOutput, const IClock &rClock)
    : fOwner(rOwner), fOutput(std::move(rOutput)), fProvider(std::move(rProvider)), fClock(rClock),
      fRate(fProvider->GetSampleRate()), fBits(fProvider->GetBitsPerSample()),
      fChannels(fProvider->GetChannels()), fWindowContext(std::make_unique<QObject>()) {
  // Started in the body, when the members Run uses have been built.
  fThread = std::thread([this] { Run(); });
}

tPlayerThreadC::~tPlayerThreadC() {
  // The thread must end before the context it posts to and the output it pushes to are freed.
  Terminate();
  fWindowContext.reset();
  fOutput.reset();
}

void tPlayerThreadC::Terminate() {
  fIdle = true;
  {
    // Set under the lock, so that a thread about to wait cannot test the flags just before the
    // change and then miss the notification.
    std::lock_guard lock(fSignalLock);
    fTerminated = true;
    fWake = true;
  }
  fSignal.notify_all();
  // After the first join this is false, which lets the destructor call Terminate again.
  if (fThread.joinable())
    fThread.join();
}

int tPlayerThreadC::MsToFrames(int64_t rMs) const {
  return static_cast<int>(std::nearbyint(double(fRate) * double(rMs) / 1000.0));
}

int64_t tPlayerThreadC::FramesToMs(int64_t rFrames) const {
  return static_cast<int64_t>(std::nearbyint(double(rFrames) / fRate * 1000.0));
}

int tPlayerThreadC::FramesToBytes(int rFrames) const {
  return rFrames * fChannels * (fBits / 8);
}

int64_t tPlayerThreadC::ReferenceTime() const {
  std::lock_guard lock(fGuard);
  return fReferenceTime;
}

void tPlayerThreadC::Play(int rFromMs) {
  if (fRate <= 0)
    return; // no sound to play; every conversion divides by the rate
  const int f = MsToFrames(rFromMs);
  {
    std::lock_guard lock(fGuard);
    fCursor = f;
    // Play(2000) at 44100 Hz puts the cursor at frame 88200 and the reference 1900 ms before now,
    // so that frame falls due in 100 ms.
    fReferenceTime = fClock.NowMs() - (FramesToMs(f) - kLeadMs);
    ++fGeneration;
  }
  if (fIdle) {
    // The wave is announced and fStarted cleared before fIdle, since the thread may push once it
    // sees fIdle false.
    fStarted = false;
    fOutput->StartWave(fBits, fChannels, fRate, fRate / 10);
    fIdle = false;
    {
      std::lock_guard lock(fSignalLock);
      fWake = true;
    }
    fSignal.notify_all();
  }
}

void tPlayerThreadC::Run() {
  while (!fTerminated) {
    if (fIdle) {
      std::unique_lock lock(fSignalLock);
      fSignal.wait(lock, [this] { return fWake; });
      fWake = false;
      continue;
    }
    while (!fIdle && !fTerminated) {
      Pump();
      // A Stop during the pump is seen here and gets the finish step; one during the Sleep just
      // ends the inner loop.
      if (fIdle || fOwner.IsAtEnd())
        FinishOnWindowThread();
      else
        Sleep(kPumpEveryMs);
    }
  }
}

void tPlayerThreadC::Sleep(int rMs) {
  std::unique_lock lock(fSignalLock);
  fSignal.wait_for(lock, std::chrono::milliseconds(rMs), [this] { return fTerminated.load(); });
}

void tPlayerThreadC::Pump() {
  const int total = fProvider->GetSampleCount();
  int cursor;
  int64_t reference;
  uint64_t generation;
  {
    std::lock_guard lock(fGuard);
    cursor = fCursor;
    reference = fReferenceTime;
    generation = fGeneration;
  }
  if (cursor >= total)
    return;
  const int64_t t0 = fClock.NowMs();
  // The clock time at which the frame at the cursor should be heard.
  const int64_t due = reference + FramesToMs(cursor);
  int64_t from = due;
  if (t0 > due) {
    // The queue ran dry: skip to what is heard now rather than play late.
    cursor = MsToFrames(t0 - reference + kLeadMs);
    from = t0;
    std::lock_guard lock(fGuard);
    if (generation != fGeneration)
      return;
    fCursor = cursor;
  }
  // The first pump after Play finds the cursor due in 100 ms and wants 650 ms of sound; 250 ms
  // later the queue reaches 500 ms ahead and it wants 250.
  const int want = MsToFrames(t0 + kAheadMs - from);
  int n = std::min({want, MsToFrames(fOwner.Duration()) - cursor, total - cursor});
  if (fChunk.empty())
    fChunk.resize(static_cast<size_t>(2) * FramesToBytes(fRate));
  while (n > 0) {
    int k = std::min(n, fRate);
    // k goes in as the frames wanted and is read back as the frames delivered.
    fProvider->ReadSamples(fChunk.data(), cursor, k);
    if (k <= 0)
      return;
    k = std::min(k, n);
    tSoundBlockR block;
    block.fBitsPerSample = fBits;
    block.fChannels = fChannels;
    block.fFrames = k;
    block.fData = QByteArray(fChunk.data(), FramesToBytes(k));
    fOutput->PushBlock(block);
    {
      std::lock_guard lock(fGuard);
      if (generation != fGeneration)
        return; // a Play moved the cursor meanwhile; its own pump goes on
      fCursor = cursor + k;
    }
    cursor += k;
    n -= k;
    // Resumed only once a first block is queued, so that playback does not begin on an empty
    // queue.
    if (!fStarted) {
      fStarted = true;
      fOutput->Resume();
    }
  }
}

void tPlayerThreadC::FinishOnWindowThread() {
  {
    std::lock_guard lock(fSignalLock);
    // Cleared before posting, or the wait below could end on the flag of an earlier finish.
    fFinishDone = false;
  }
  QMetaObject::invokeMethod(
      fWindowContext.get(), [this] { Finish(); }, Qt::QueuedConnection);
  std::unique_lock lock(fSignalLock);
  fSignal.wait(lock, [this] { return fFinishDone || fTerminated; });
}

void tPlayerThreadC::Finish() {
  if (!fTerminated) {
    fIdle = true;
    fOutput->Stop();
    fStarted = false;
  }
  {
    std::lock_guard lock(fSignalLock);
    // The thread is released before the stop handler runs, so a slow handler does not hold it.
    fFinishDone = true;
  }
  fSignal.notify_all();
  if (!fTerminated && fOnStop)
    fOnStop(fOwner);
}
