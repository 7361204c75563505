#pragma once
// A playback clock that moves only when a test moves it, so the player's
// arithmetic can be checked to the frame.

#include "output/audio/Clock.h"

#include <atomic>

class tManualClockC : public IClock {
public:
  int64_t NowMs() const override { return fNow; }
  void Advance(int64_t rMs) { fNow += rMs; }

private:
  std::atomic<int64_t> fNow{1'000'000};
};
