#pragma once
// The wall clock of playback in milliseconds. The player reads time through
// this interface so that its arithmetic can be checked at a fixed instant.

#include <chrono>
#include <cstdint>

class IClock {
public:
  virtual ~IClock() = default;
  virtual int64_t NowMs() const = 0;
};

class tSteadyClockC : public IClock {
public:
  int64_t NowMs() const override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
};
