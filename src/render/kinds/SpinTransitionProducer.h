#pragma once
// Renders the spin transition: the mover (the new frame when zooming in,
// the old one when zooming out) scaled about the frame's centre, turned
// when asked, and drawn over the other frame. Its outermost rows and
// columns are transparent so that its edges stay soft once turned.

#include "base/FrameProducer.h"

#include <cstdint>

class tSpinTransitionProducerC final : public IFrameProducer {
public:
  tSpinTransitionProducerC(IFrameProducerP rFrom, IFrameProducerP rTo, int rStart, int rStop,
                           int rWidth, int rHeight, bool rFast, std::uint8_t rZoom,
                           std::uint8_t rDirection);

  int GetStartTime() const override { return fStart; }
  int GetStopTime() const override { return fStop; }
  void GetFrame(int rTime, QImage &rBitmap) const override;

  // The mover's scale and its angle in degrees (positive turns it
  // counter-clockwise on the screen) at progress rF (0..1).
  double ScaleAt(double rF) const;
  double AngleAt(double rF) const;

private:
  IFrameProducerP fFrom;
  IFrameProducerP fTo;
  int fStart;
  int fStop;
  int fWidth;
  int fHeight;
  bool fFast; // kept; the spin draws the same way in both modes
  std::uint8_t fZoom;
  std::uint8_t fDirection;
};

// Draws rMover (Format_RGB32, the size of rOut) onto rOut (Format_RGB32)
// scaled by rScale and turned by rAngle degrees counter-clockwise about
// the picture's centre, with bilinear sampling from a pyramid of halved
// copies so that small sizes stay smooth. The mover's outer border is
// transparent.
void DrawSpunMover(const QImage &rMover, double rScale, double rAngle, QImage &rOut);
