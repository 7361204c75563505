/*
 * Joins a sound provider, a sound output and a clock to one feeding thread. Starting, stopping and
 * the idle state belong to that thread; the position is worked out here from its reference time
 * and the clock.
 */
#include "output/audio/AudioPlayer.h"

#include "output/audio/PlayerThread.h"

#include <cmath>
#include <cstdlib>

tAudioPlayerC::tAudioPlayerC(IMediaProviderP rProvider, std::unique_ptr<ISoundOutput> rOutput,
                             std::shared_ptr<const IClock> rClock)
    : fProvider(std::move(rProvider)),
      fClock(rClock ? std::move(rClock) : std::make_shared<tSteadyClockC>()) {
  const int rate = fProvider->GetSampleRate();
  // 66150 frames at 44100 Hz give 1500 ms; without a rate the duration stays 0.
  if (rate > 0)
    fDuration =
        static_cast<int>(std::nearbyint(double(fProvider->GetSampleCount()) / rate * 1000.0));
  if (!rOutput)
    rOutput = MakeSoundOutput();
  fThread = std::make_unique<tPlayerThreadC>(*this, fProvider, std::move(rOutput), *fClock);
}

tAudioPlayerC::~tAudioPlayerC() { fThread->Terminate(); }

void tAudioPlayerC::SetOnStop(tStopHandler rHandler) {
  fOnStop = rHandler;
  fThread->SetOnStop(std::move(rHandler));
}

void tAudioPlayerC::Play(int rFromMs) {
  fThread->Play(rFromMs);
}

void tAudioPlayerC::Stop() {
  fThread->Stop();
}

int tAudioPlayerC::Position() const {
  if (fThread->IsIdle())
    return 0;
  // Right after Play(2000) the reference lies 1900 ms back, so this gives 1900.
  return static_cast<int>(std::llabs(fClock->NowMs() - fThread->ReferenceTime()));
}

bool tAudioPlayerC::IsAtEnd() const {
  return Position() >= fDuration;
}
