#pragma once
// Renders the shape transition: the inset (the new frame going in, the old
// one going out) shown over the base through a silhouette mask scaled
// about the frame's centre; the mask's grey level is the inset's alpha.

#include "base/FrameProducer.h"

#include <cstdint>

struct tShapeMaskR;

class tShapeTransitionProducerC final : public IFrameProducer {
public:
  tShapeTransitionProducerC(IFrameProducerP rFrom, IFrameProducerP rTo, int rStart, int rStop,
                            int rWidth, int rHeight, bool rFast, std::uint8_t rDirection,
                            std::uint8_t rShape);

  int GetStartTime() const override { return fStart; }
  int GetStopTime() const override { return fStop; }
  void GetFrame(int rTime, QImage &rBitmap) const override;

  // The mask's scale at progress rP (0..1): p x W / 640 going in, (1 - p) x
  // W / 640 going out, so a mask is shown at its own size at the end of an
  // opening into a 640-wide frame.
  double ScaleAt(double rP) const;

private:
  IFrameProducerP fFrom;
  IFrameProducerP fTo;
  int fStart;
  int fStop;
  int fWidth;
  int fHeight;
  bool fFast; // kept; the reveal draws the same way in both modes
  std::uint8_t fDirection;
  std::uint8_t fShape;
};

// Blends rInset over rOut (both Format_RGB32, one size) with the alpha of
// rMask scaled by rScale about its centre and centred on the frame.
void DrawThroughMask(const tShapeMaskR &rMask, double rScale, const QImage &rInset, QImage &rOut);
