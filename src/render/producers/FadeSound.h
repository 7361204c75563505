#pragma once
// Passes a stretch of the decoded music through with a gain that changes
// linearly from fFromGain at fStart to fToGain at fStop.

#include "render/producers/StaticSound.h"

class tFadeSoundC : public tStaticSoundC {
public:
  tFadeSoundC(int rStart, int rStop, tSoundBufferC *rSoundBuffer, int rOffset, double rFromGain,
              double rToGain);

  void ReadRange(int rFrom, int rTo, void *rBuffer) const override;

  double FromGain() const { return fFromGain; }
  double ToGain() const { return fToGain; }
  // The gain at content frame rFrame.
  double Gain(int rFrame) const;

  // The scaling of one sample: 16-bit signed rounds to nearest, halves to
  // even; 8-bit unsigned scales the distance from silence (128).
  static int16_t Scale16(int16_t rSample, double rGain);
  static uint8_t Scale8(uint8_t rSample, double rGain);

private:
  double fFromGain, fToGain;
};
