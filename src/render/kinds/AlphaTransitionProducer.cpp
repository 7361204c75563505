#include "render/kinds/AlphaTransitionProducer.h"

#include "render/kinds/TransitionFrames.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

tAlphaTransitionProducerC::tAlphaTransitionProducerC(IFrameProducerP rFrom, IFrameProducerP rTo,
                                                     int rStart, int rStop, int rWidth, int rHeight,
                                                     bool rFast)
    : fFrom(std::move(rFrom)), fTo(std::move(rTo)), fStart(rStart), fStop(rStop),
      fWidth(std::max(1, rWidth)), fHeight(std::max(1, rHeight)), fFast(rFast) {}

int tAlphaTransitionProducerC::AlphaAt(int rTime) const {
  if (fStop <= fStart)
    return rTime < fStart ? 0 : 255;
  // The quotient of two exact integers is correctly rounded, so an exact
  // half stays exact and nearbyint (round-to-nearest-even) settles it.
  const double x = (double(rTime) - double(fStart)) * 255.0 / (double(fStop) - double(fStart));
  const double r = std::nearbyint(std::clamp(x, 0.0, 255.0));
  return int(r);
}

void tAlphaTransitionProducerC::GetFrame(int rTime, QImage &rBitmap) const {
  const QImage from = TransitionInputFrame(fFrom, rTime, fWidth, fHeight);
  const QImage to = TransitionInputFrame(fTo, rTime, fWidth, fHeight);
  QImage out(fWidth, fHeight, QImage::Format_RGB32);
  BlendFrames(from, to, AlphaAt(rTime), out);
  rBitmap = out;
}

void BlendFrames(const QImage &rFrom, const QImage &rTo, int rAlpha, QImage &rOut) {
  const int w = rOut.width();
  const int h = rOut.height();
  const std::uint32_t a = std::uint32_t(std::clamp(rAlpha, 0, 255));
  const std::uint32_t ia = 255 - a;
  for (int y = 0; y < h; ++y) {
    const auto *f = reinterpret_cast<const std::uint32_t *>(rFrom.constScanLine(y));
    const auto *t = reinterpret_cast<const std::uint32_t *>(rTo.constScanLine(y));
    auto *o = reinterpret_cast<std::uint32_t *>(rOut.scanLine(y));
    for (int x = 0; x < w; ++x) {
      // Red and blue in one word, green alone; every lane stays below 2^16,
      // and (v + 128 + ((v + 128) >> 8)) >> 8 is round(v / 255) exactly.
      std::uint32_t rb = (f[x] & 0x00FF00FFu) * ia + (t[x] & 0x00FF00FFu) * a + 0x00800080u;
      rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
      std::uint32_t g = ((f[x] >> 8) & 0xFFu) * ia + ((t[x] >> 8) & 0xFFu) * a + 0x80u;
      g = ((g + (g >> 8)) >> 8) & 0xFFu;
      o[x] = 0xFF000000u | rb | (g << 8);
    }
  }
}
