#include "render/kinds/SpinTransitionProducer.h"

#include "render/kinds/ScratchFrame.h"
#include "render/kinds/TransitionFrames.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr std::uint32_t kLanes = 0x00FF00FFu;

// A premultiplied copy of the mover with its outermost rows and columns
// made transparent.
QImage BorderedMover(const QImage &rMover) {
  QImage m = rMover.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int w = m.width(), h = m.height();
  for (int y = 0; y < h; ++y) {
    auto *line = reinterpret_cast<std::uint32_t *>(m.scanLine(y));
    if (y == 0 || y == h - 1) {
      std::fill(line, line + w, 0u);
    } else {
      line[0] = 0;
      line[w - 1] = 0;
    }
  }
  return m;
}

// 2x2 box average of a premultiplied picture; an odd last row or column is
// paired with itself.
QImage Halve(const QImage &rSrc) {
  const int sw = rSrc.width(), sh = rSrc.height();
  const int w = (sw + 1) / 2, h = (sh + 1) / 2;
  QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < h; ++y) {
    const auto *r0 = reinterpret_cast<const std::uint32_t *>(rSrc.constScanLine(2 * y));
    const auto *r1 =
        reinterpret_cast<const std::uint32_t *>(rSrc.constScanLine(std::min(2 * y + 1, sh - 1)));
    auto *o = reinterpret_cast<std::uint32_t *>(out.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const int x0 = 2 * x, x1 = std::min(2 * x + 1, sw - 1);
      const std::uint32_t a = r0[x0], b = r0[x1], c = r1[x0], d = r1[x1];
      std::uint32_t rb = (a & kLanes) + (b & kLanes) + (c & kLanes) + (d & kLanes) + 0x00020002u;
      std::uint32_t ag = ((a >> 8) & kLanes) + ((b >> 8) & kLanes) + ((c >> 8) & kLanes) +
                         ((d >> 8) & kLanes) + 0x00020002u;
      o[x] = ((rb >> 2) & kLanes) | (((ag >> 2) & kLanes) << 8);
    }
  }
  return out;
}

// Linear mix of two premultiplied pixels, rF in 0..255.
inline std::uint32_t Lerp(std::uint32_t rA, std::uint32_t rB, std::uint32_t rF) {
  const std::uint32_t g = 256 - rF;
  const std::uint32_t rb = (((rA & kLanes) * g + (rB & kLanes) * rF) >> 8) & kLanes;
  const std::uint32_t ag = (((rA >> 8) & kLanes) * g + ((rB >> 8) & kLanes) * rF) & ~kLanes;
  return rb | ag;
}

// Premultiplied rSrc over the opaque rDst.
inline std::uint32_t Over(std::uint32_t rSrc, std::uint32_t rDst) {
  const std::uint32_t ia = 255 - (rSrc >> 24);
  std::uint32_t rb = (rDst & kLanes) * ia + 0x00800080u;
  rb = ((rb + ((rb >> 8) & kLanes)) >> 8) & kLanes;
  std::uint32_t g = ((rDst >> 8) & 0xFFu) * ia + 0x80u;
  g = ((g + (g >> 8)) >> 8) & 0xFFu;
  return 0xFF000000u | (rb + (rSrc & kLanes)) | ((g + ((rSrc >> 8) & 0xFFu)) << 8);
}

} // namespace

tSpinTransitionProducerC::tSpinTransitionProducerC(IFrameProducerP rFrom, IFrameProducerP rTo,
                                                   int rStart, int rStop, int rWidth, int rHeight,
                                                   bool rFast, std::uint8_t rZoom,
                                                   std::uint8_t rDirection)
    : fFrom(std::move(rFrom)), fTo(std::move(rTo)), fStart(rStart), fStop(rStop),
      fWidth(std::max(1, rWidth)), fHeight(std::max(1, rHeight)), fFast(rFast), fZoom(rZoom),
      fDirection(rDirection) {}

double tSpinTransitionProducerC::ScaleAt(double rF) const {
  return fZoom == 1 ? 1.0 - rF : rF;
}

double tSpinTransitionProducerC::AngleAt(double rF) const {
  const double g = 360.0 * rF;
  const double turned = g - 360.0 * std::floor(g / 360.0);
  switch (fDirection) {
  case 1:
    return turned;
  case 2:
    return 360.0 - turned;
  default:
    return 0.0;
  }
}

void tSpinTransitionProducerC::GetFrame(int rTime, QImage &rBitmap) const {
  const double f = TransitionProgress(rTime, fStart, fStop);
  tScratchFrameC from, to;
  TransitionInputFrame(fFrom, rTime, fWidth, fHeight, from.Image());
  TransitionInputFrame(fTo, rTime, fWidth, fHeight, to.Image());
  const bool zoomOut = fZoom == 1;
  QImage &background = zoomOut ? to.Image() : from.Image();
  QImage &mover = zoomOut ? from.Image() : to.Image();
  const double s = ScaleAt(f);
  const double a = AngleAt(f);
  // At full size and a whole number of turns the mover covers the frame
  // exactly: show it as it is, without its transparent border, so that the
  // transition meets the photos on either side without a seam.
  if (s >= 1.0 && std::fmod(a, 360.0) == 0.0) {
    rBitmap.swap(mover);
    return;
  }
  // The background is this frame's own scratch: draw on it and hand it over;
  // the caller's old bitmap becomes scratch for a later frame.
  DrawSpunMover(mover, s, a, background);
  rBitmap.swap(background);
}

void DrawSpunMover(const QImage &rMover, double rScale, double rAngle, QImage &rOut) {
  const int w = rMover.width(), h = rMover.height();
  // Below half a pixel the mover is not seen at all.
  if (!(rScale > 0.0) || rScale * std::max(w, h) < 0.5 || w < 1 || h < 1)
    return;

  // Pyramid level whose own scale lies in (0.5, 1].
  int level = 0;
  while (level < 16 && rScale * double(1 << (level + 1)) <= 1.0)
    ++level;
  QImage src = BorderedMover(rMover);
  int halvings = 0;
  for (; halvings < level && (src.width() > 1 || src.height() > 1); ++halvings)
    src = Halve(src);
  const int sw = src.width(), sh = src.height();
  // A pixel of the level covers k x k pixels of the mover.
  const double k = double(1 << halvings);

  const double rad = rAngle * std::numbers::pi / 180.0;
  const double c = std::cos(rad), sn = std::sin(rad);
  const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;

  // Where the mover lands: the forward map of its corners (screen y points
  // down, so a counter-clockwise turn is x' = x cos + y sin, y' = -x sin + y cos).
  double minX = 1e30, maxX = -1e30, minY = 1e30, maxY = -1e30;
  for (const double px : {-0.5, w - 0.5})
    for (const double py : {-0.5, h - 0.5}) {
      const double dx = px - cx, dy = py - cy;
      const double X = cx + rScale * (c * dx + sn * dy);
      const double Y = cy + rScale * (-sn * dx + c * dy);
      minX = std::min(minX, X), maxX = std::max(maxX, X);
      minY = std::min(minY, Y), maxY = std::max(maxY, Y);
    }
  const int ow = rOut.width(), oh = rOut.height();
  const int x0 = std::max(0, int(std::floor(minX)) - 1);
  const int x1 = std::min(ow - 1, int(std::ceil(maxX)) + 1);
  const int y0 = std::max(0, int(std::floor(minY)) - 1);
  const int y1 = std::min(oh - 1, int(std::ceil(maxY)) + 1);
  if (x0 > x1 || y0 > y1)
    return;

  // Inverse map into the chosen level, in 16.16 fixed point:
  // u = (cx + 0.5) / k - 0.5 + (cos dx - sin dy) / (scale k), v likewise.
  const double inv = 1.0 / (rScale * k);
  const double ux = c * inv, uy = -sn * inv;
  const double vx = sn * inv, vy = c * inv;
  const double u0 = (cx + 0.5) / k - 0.5, v0 = (cy + 0.5) / k - 0.5;
  const auto *bits = reinterpret_cast<const std::uint32_t *>(src.constBits());
  const qsizetype stride = src.bytesPerLine() / 4;
  const auto fetch = [&](int rX, int rY) -> std::uint32_t {
    if (rX < 0 || rY < 0 || rX >= sw || rY >= sh)
      return 0;
    return bits[rY * stride + rX];
  };

  for (int y = y0; y <= y1; ++y) {
    const double dy = y - cy, dx0 = x0 - cx;
    std::int64_t u = std::llround((u0 + ux * dx0 + uy * dy) * 65536.0);
    std::int64_t v = std::llround((v0 + vx * dx0 + vy * dy) * 65536.0);
    const std::int64_t du = std::llround(ux * 65536.0), dv = std::llround(vx * 65536.0);
    auto *o = reinterpret_cast<std::uint32_t *>(rOut.scanLine(y));
    for (int x = x0; x <= x1; ++x, u += du, v += dv) {
      const int ui = int(u >> 16), vi = int(v >> 16);
      if (ui < -1 || vi < -1 || ui >= sw || vi >= sh)
        continue;
      const std::uint32_t fx = std::uint32_t(u >> 8) & 0xFFu;
      const std::uint32_t fy = std::uint32_t(v >> 8) & 0xFFu;
      std::uint32_t p00, p01, p10, p11;
      if (ui >= 0 && vi >= 0 && ui + 1 < sw && vi + 1 < sh) {
        const std::uint32_t *p = bits + vi * stride + ui;
        p00 = p[0], p01 = p[1], p10 = p[stride], p11 = p[stride + 1];
      } else {
        p00 = fetch(ui, vi), p01 = fetch(ui + 1, vi);
        p10 = fetch(ui, vi + 1), p11 = fetch(ui + 1, vi + 1);
      }
      const std::uint32_t px = Lerp(Lerp(p00, p01, fx), Lerp(p10, p11, fx), fy);
      const std::uint32_t alpha = px >> 24;
      if (alpha == 255)
        o[x] = px;
      else if (alpha != 0)
        o[x] = Over(px, o[x]);
    }
  }
}
