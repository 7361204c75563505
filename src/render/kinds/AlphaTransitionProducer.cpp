/*
 * Renders a dissolve by asking both inputs for their frame at the same time and mixing them with a
 * weight that rises evenly over the span. Scratch frames hold the inputs, so the result never
 * overwrites what it is mixed from.
 */
#include "render/kinds/AlphaTransitionProducer.h"

#include "render/kinds/PixelRows.h"
#include "render/kinds/ScratchFrame.h"
#include "render/kinds/TransitionFrames.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

tAlphaTransitionProducerC::tAlphaTransitionProducerC(IFrameProducerP rFrom, IFrameProducerP rTo,
                                                     int rStart, int rStop, int rWidth, int rHeight,
                                                     bool rFast)
    : fFrom(std::move(rFrom)), fTo(std::move(rTo)), fStart(rStart), fStop(rStop),
      fWidth(std::max(1, rWidth)), fHeight(std::max(1, rHeight)), fFast(rFast) {}

// The weight at rTime, from 0 to 255. Over 7500..8000, time 7600 gives 51, and 7750 gives 127.5,
// which rounds to 128.
int tAlphaTransitionProducerC::AlphaAt(int rTime) const {
  // An empty span would divide by zero, so the weight jumps at fStart instead.
  if (fStop <= fStart)
    return rTime < fStart ? 0 : 255;
  // The quotient of two exact integers is correctly rounded, so an exact
  // half stays exact and nearbyint (round-to-nearest-even) settles it.
  const double x = (double(rTime) - double(fStart)) * 255.0 / (double(fStop) - double(fStart));
  // Clamping holds times outside the span at the nearest end.
  const double r = std::nearbyint(std::clamp(x, 0.0, 255.0));
  return int(r);
}

void tAlphaTransitionProducerC::GetFrame(int rTime, QImage &rBitmap) const {
  tScratchFrameC from, to;
  TransitionInputFrame(fFrom, rTime, fWidth, fHeight, from.Image());
  TransitionInputFrame(fTo, rTime, fWidth, fHeight, to.Image());
  // Owned by rBitmap alone, so it shares no pixels with the inputs.
  PrepareOwnFrame(rBitmap, fWidth, fHeight);
  BlendFrames(from.Image(), to.Image(), AlphaAt(rTime), rBitmap);
}

// The size comes from rOut, so both inputs must be at least as large, and all three need 32-bit
// pixels.
void BlendFrames(const QImage &rFrom, const QImage &rTo, int rAlpha, QImage &rOut) {
  const int w = rOut.width();
  const int h = rOut.height();
  // Clamped while still signed; a negative value would otherwise turn into a huge weight.
  const auto alpha = std::uint32_t(std::clamp(rAlpha, 0, 255));
  for (int y = 0; y < h; ++y)
    pixel_rows::Blend(reinterpret_cast<const std::uint32_t *>(rFrom.constScanLine(y)),
                      reinterpret_cast<const std::uint32_t *>(rTo.constScanLine(y)), alpha, w,
                      reinterpret_cast<std::uint32_t *>(rOut.scanLine(y)));
}
