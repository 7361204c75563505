#pragma once
// What the project needs of the decoded music to turn ms into samples; the
// sound buffer implements it.
class tSampleRateSourceI {
public:
  virtual ~tSampleRateSourceI() = default;
  virtual int SampleRate() const = 0;
};
