#pragma once
// Renders the dissolve: the incoming frame drawn over the outgoing one with
// a master alpha that runs from 0 at the start to 255 at the stop.

#include "base/FrameProducer.h"

class tAlphaTransitionProducerC final : public IFrameProducer {
public:
  tAlphaTransitionProducerC(IFrameProducerP rFrom, IFrameProducerP rTo, int rStart, int rStop,
                            int rWidth, int rHeight, bool rFast);

  int GetStartTime() const override { return fStart; }
  int GetStopTime() const override { return fStop; }
  void GetFrame(int rTime, QImage &rBitmap) const override;

  // round((rTime - start) * 255 / (stop - start)) with halves to even,
  // held within 0..255.
  int AlphaAt(int rTime) const;

private:
  IFrameProducerP fFrom;
  IFrameProducerP fTo;
  int fStart;
  int fStop;
  int fWidth;
  int fHeight;
  bool fFast; // kept for symmetry with the other kinds; a cross-fade has no fast path
};

// result = from * (1 - a/255) + to * a/255 per colour channel, rounded to the
// nearest step; the alpha bytes of the result are 0xFF. All three pictures
// are Format_RGB32 of one size (rOut may alias neither input).
void BlendFrames(const QImage &rFrom, const QImage &rTo, int rAlpha, QImage &rOut);
