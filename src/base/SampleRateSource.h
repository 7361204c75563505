#pragma once
#include <cmath>
#include <cstdint>

// What the project needs of the decoded music to turn ms into samples; the
// sound buffer implements it.
class ISampleRateSource {
public:
  virtual ~ISampleRateSource() = default;
  virtual int SampleRate() const = 0;
};

// rMs at rRate samples per second, rounded to the nearest sample (halves to
// even). 64-bit: a long range at a high rate passes 2^31 samples.
inline int64_t MsToSamples(int rRate, int64_t rMs) {
  return static_cast<int64_t>(std::nearbyint(rRate / 1000.0 * double(rMs)));
}
