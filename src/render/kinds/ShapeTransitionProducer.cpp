#include "render/kinds/ShapeTransitionProducer.h"

#include "render/kinds/ScratchFrame.h"
#include "render/kinds/ShapeTransitionMasks.h"
#include "render/kinds/TransitionFrames.h"

#include <algorithm>
#include <cmath>

tShapeTransitionProducerC::tShapeTransitionProducerC(IFrameProducerP rFrom, IFrameProducerP rTo,
                                                     int rStart, int rStop, int rWidth, int rHeight,
                                                     bool rFast, std::uint8_t rDirection,
                                                     std::uint8_t rShape)
    : fFrom(std::move(rFrom)), fTo(std::move(rTo)), fStart(rStart), fStop(rStop),
      fWidth(std::max(1, rWidth)), fHeight(std::max(1, rHeight)), fFast(rFast),
      fDirection(rDirection), fShape(rShape) {
  LoadShapeMasks();
}

double tShapeTransitionProducerC::ScaleAt(double rP) const {
  const double grown = fDirection == 1 ? 1.0 - rP : rP;
  // The shape grows to what it covers of a 640x480 frame, scaled to cover
  // this frame whatever its proportions: a circle stays round, and at the
  // end it still reaches the corners of a portrait or wide frame.
  return grown * std::max(fWidth / 640.0, fHeight / 480.0);
}

void tShapeTransitionProducerC::GetFrame(int rTime, QImage &rBitmap) const {
  const double p = TransitionProgress(rTime, fStart, fStop);
  tScratchFrameC from, to;
  TransitionInputFrame(fFrom, rTime, fWidth, fHeight, from.Image());
  TransitionInputFrame(fTo, rTime, fWidth, fHeight, to.Image());
  const bool out = fDirection == 1;
  QImage &base = out ? to.Image() : from.Image();
  const QImage &inset = out ? from.Image() : to.Image();
  // The base is this frame's own scratch: draw on it and hand it over; the
  // caller's old bitmap becomes scratch for a later frame.
  DrawThroughMask(ShapeMask(fShape), ScaleAt(p), inset, base);
  rBitmap.swap(base);
}

void DrawThroughMask(const tShapeMaskR &rMask, double rScale, const QImage &rInset, QImage &rOut) {
  const int mw = rMask.Width(), mh = rMask.Height();
  // Below half a pixel the shape is not seen at all.
  if (mw < 1 || mh < 1 || !(rScale > 0.0) || rScale * std::max(mw, mh) < 0.5)
    return;
  const int w = rOut.width(), h = rOut.height();

  // The pyramid level whose own scale lies in (0.5, 1] (level 0 when the
  // mask is shown at or above its own size).
  std::size_t level = 0;
  while (level + 1 < rMask.fLevels.size() && rScale * double(2u << level) <= 1.0)
    ++level;
  const QImage &src = rMask.fLevels[level];
  const int sw = src.width(), sh = src.height();
  const double k = double(1u << level);

  // Frame pixel x lies at x + left on the mask's own canvas, the canvas is
  // scaled about its centre c, and a level pixel covers k x k mask pixels:
  // u = (c + (x + left - c) / s + 0.5) / k - 0.5.
  const int left = mw / 2 - w / 2, top = mh / 2 - h / 2;
  const double cx = (mw - 1) / 2.0, cy = (mh - 1) / 2.0;
  const double step = 1.0 / (rScale * k);
  const double ua = (cx + (left - cx) / rScale + 0.5) / k - 0.5;
  const double va = (cy + (top - cy) / rScale + 0.5) / k - 0.5;
  const std::int64_t du = std::llround(step * 65536.0);

  // Columns whose sample can touch the mask: -1 < u < sw.
  const int x0 = std::max(0, int(std::floor((-1.0 - ua) / step)));
  const int x1 = std::min(w - 1, int(std::ceil((double(sw) - ua) / step)));
  if (x0 > x1)
    return;

  for (int y = 0; y < h; ++y) {
    const std::int64_t v = std::llround((va + y * step) * 65536.0);
    const int vi = int(v >> 16);
    if (vi < -1 || vi >= sh)
      continue;
    const std::uint32_t fy = std::uint32_t(v >> 8) & 0xFFu;
    const uchar *r0 = vi >= 0 ? src.constScanLine(vi) : nullptr;
    const uchar *r1 = vi + 1 < sh ? src.constScanLine(vi + 1) : nullptr;
    const auto *in = reinterpret_cast<const std::uint32_t *>(rInset.constScanLine(y));
    auto *o = reinterpret_cast<std::uint32_t *>(rOut.scanLine(y));
    std::int64_t u = std::llround((ua + x0 * step) * 65536.0);
    for (int x = x0; x <= x1; ++x, u += du) {
      const int ui = int(u >> 16);
      if (ui < -1 || ui >= sw)
        continue;
      const std::uint32_t fx = std::uint32_t(u >> 8) & 0xFFu;
      const bool hasLeft = ui >= 0, hasRight = ui + 1 < sw;
      std::uint32_t g00 = 0, g01 = 0, g10 = 0, g11 = 0;
      if (r0) {
        g00 = hasLeft ? r0[ui] : 0;
        g01 = hasRight ? r0[ui + 1] : 0;
      }
      if (r1) {
        g10 = hasLeft ? r1[ui] : 0;
        g11 = hasRight ? r1[ui + 1] : 0;
      }
      if ((g00 | g01 | g10 | g11) == 0)
        continue;
      const std::uint32_t top2 = g00 * (256 - fx) + g01 * fx;
      const std::uint32_t bottom2 = g10 * (256 - fx) + g11 * fx;
      const std::uint32_t a = (top2 * (256 - fy) + bottom2 * fy + 0x8000u) >> 16;
      if (a >= 255) {
        o[x] = in[x];
      } else if (a != 0) {
        // inset x a/255 + base x (1 - a/255), rounded, two channels at once.
        const std::uint32_t ia = 255 - a, b = o[x], t = in[x];
        std::uint32_t rb = (b & 0x00FF00FFu) * ia + (t & 0x00FF00FFu) * a + 0x00800080u;
        rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        std::uint32_t g = ((b >> 8) & 0xFFu) * ia + ((t >> 8) & 0xFFu) * a + 0x80u;
        g = ((g + (g >> 8)) >> 8) & 0xFFu;
        o[x] = 0xFF000000u | rb | (g << 8);
      }
    }
  }
}
