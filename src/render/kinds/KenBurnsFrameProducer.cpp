#include "render/kinds/KenBurnsFrameProducer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {
constexpr quint32 kWhite = 0xFFFFFFFFu;

// Nearest integer, halves to even; clamped so that damaged descriptors
// cannot overflow.
int RoundEven(double rValue) {
  if (!(rValue == rValue))
    return 0;
  return int(std::nearbyint(std::clamp(rValue, -1.0e9, 1.0e9)));
}

// Mixes two opaque pixels, rWeight/256 of rB; red/blue and alpha/green are
// handled two channels per multiply.
inline quint32 Lerp(quint32 rA, quint32 rB, quint32 rWeight) {
  const quint32 inverse = 256 - rWeight;
  const quint32 rb =
      (((rA & 0x00FF00FFu) * inverse + (rB & 0x00FF00FFu) * rWeight + 0x00800080u) >> 8) &
      0x00FF00FFu;
  const quint32 ag =
      (((rA >> 8) & 0x00FF00FFu) * inverse + ((rB >> 8) & 0x00FF00FFu) * rWeight + 0x00800080u) &
      0xFF00FF00u;
  return rb | ag;
}

// One axis of the bilinear mapping: the two source taps and the weight of
// the second, or a negative first tap where the sample lies outside the
// photo (white there, as in the white cut-out).
struct tTapsR {
  std::vector<int> fFirst;
  std::vector<int> fSecond;
  std::vector<quint32> fWeight;
};

tTapsR LinearTaps(int rCount, double rOrigin, double rStep, int rSide) {
  tTapsR taps;
  taps.fFirst.resize(rCount);
  taps.fSecond.resize(rCount);
  taps.fWeight.resize(rCount);
  for (int i = 0; i < rCount; ++i) {
    // Source position in pixel-centre coordinates.
    const double s = rOrigin + (i + 0.5) * rStep - 0.5;
    if (!(s >= -0.5 && s <= rSide - 0.5)) {
      taps.fFirst[i] = -1;
      taps.fSecond[i] = -1;
      taps.fWeight[i] = 0;
      continue;
    }
    const double base = std::floor(s);
    const int first = int(base);
    taps.fFirst[i] = std::clamp(first, 0, rSide - 1);
    taps.fSecond[i] = std::clamp(first + 1, 0, rSide - 1);
    taps.fWeight[i] = quint32(std::lround((s - base) * 256.0));
  }
  return taps;
}

// Nearest-neighbour taps of a stretch of the cut-out [rWindowFirst,
// rWindowFirst + rWindowSize) onto [rTargetFirst, rTargetFirst +
// rTargetSize); -1 where the cut-out lies outside the photo.
std::vector<int> NearestTaps(int rCount, int rTargetFirst, int rTargetSize, int rWindowFirst,
                             int rWindowSize, int rSide) {
  std::vector<int> taps(rCount);
  for (int i = 0; i < rCount; ++i) {
    const qint64 u = qint64(std::floor((i - rTargetFirst + 0.5) * rWindowSize / rTargetSize));
    const qint64 source = rWindowFirst + std::clamp<qint64>(u, 0, rWindowSize - 1);
    taps[i] = source >= 0 && source < rSide ? int(source) : -1;
  }
  return taps;
}

void PrepareFrame(QImage &rBitmap, int rWidth, int rHeight) {
  if (rBitmap.width() != rWidth || rBitmap.height() != rHeight ||
      rBitmap.format() != QImage::Format_RGB32)
    rBitmap = QImage(rWidth, rHeight, QImage::Format_RGB32);
}
} // namespace

tKenBurnsFrameProducerC::tKenBurnsFrameProducerC(const QImage &rPhoto, tDescriptorP rDescriptor,
                                                 int rStart, int rStop, int rWidth, int rHeight,
                                                 bool rFast)
    : fPhoto(rPhoto.convertToFormat(QImage::Format_RGB32)),
      fDescriptor(rDescriptor ? std::move(rDescriptor) : std::make_shared<const tDescriptorC>()),
      fStart(rStart), fStop(rStop), fWidth(rWidth), fHeight(rHeight), fFast(rFast) {
  fSource = fPhoto;
  if (fFast || fPhoto.isNull() || fWidth <= 0 || fHeight <= 0)
    return;
  // Photo pixels per frame pixel at zoom 1; the cover fit's direction does
  // not depend on the zoom.
  const double pw = fPhoto.width(), ph = fPhoto.height();
  const double perZoom = fHeight * pw / ph > fWidth ? ph / fHeight : pw / fWidth;
  const double largest =
      perZoom * std::max(std::fabs(fDescriptor->StartZoom), std::fabs(fDescriptor->StopZoom));
  if (!(largest > 1.0) || !std::isfinite(largest))
    return;
  const int width = int(std::lround(pw / largest));
  const int height = int(std::lround(ph / largest));
  if (width < 2 || height < 2)
    return;
  fSource = fPhoto.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_RGB32);
  fSourceScaleX = width / pw;
  fSourceScaleY = height / ph;
}

tKenBurnsFrameProducerC::tViewR tKenBurnsFrameProducerC::ViewAt(int rTime) const {
  // A span of zero length never comes from the content; it shows the start.
  const double p =
      fStop != fStart ? (double(rTime) - fStart) / (double(fStop) - double(fStart)) : 0.0;
  const tDescriptorC &d = *fDescriptor;
  return {d.StartX + (double(d.StopX) - d.StartX) * p, d.StartY + (double(d.StopY) - d.StartY) * p,
          d.StartZoom + (d.StopZoom - d.StartZoom) * p};
}

QRect tKenBurnsFrameProducerC::WindowAt(int rTime) const {
  const tViewR view = ViewAt(rTime);
  const double ww = fPhoto.width() * view.fZoom;
  const double wh = fPhoto.height() * view.fZoom;
  const int left = RoundEven(view.fX - ww / 2);
  const int top = RoundEven(view.fY - wh / 2);
  // At least one pixel, so that a zero zoom from a damaged file still draws.
  const int right = std::max(RoundEven(view.fX + ww / 2), left + 1);
  const int bottom = std::max(RoundEven(view.fY + wh / 2), top + 1);
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QRect tKenBurnsFrameProducerC::TargetAt(int rTime) const {
  const QRect window = WindowAt(rTime);
  const double cw = window.width();
  const double ch = window.height();
  const double b = fHeight / ch * cw;
  double left, top, right, bottom;
  if (b > fWidth) {
    left = -(b - fWidth) / 2;
    top = 0;
    right = left + b;
    bottom = fHeight;
  } else {
    const double a = fWidth / cw * ch;
    left = 0;
    top = -(a - fHeight) / 2;
    right = fWidth;
    bottom = top + a;
  }
  const int l = RoundEven(left);
  const int t = RoundEven(top);
  const int r = std::max(RoundEven(right), l + 1);
  const int btm = std::max(RoundEven(bottom), t + 1);
  return QRect(QPoint(l, t), QPoint(r - 1, btm - 1));
}

void tKenBurnsFrameProducerC::GetFrame(int rTime, QImage &rBitmap) const {
  if (fWidth <= 0 || fHeight <= 0) {
    rBitmap = QImage();
    return;
  }
  PrepareFrame(rBitmap, fWidth, fHeight);
  if (fPhoto.isNull()) {
    rBitmap.fill(kWhite);
    return;
  }
  if (fFast)
    RenderFast(rTime, rBitmap);
  else
    RenderQuality(rTime, rBitmap);
}

void tKenBurnsFrameProducerC::RenderFast(int rTime, QImage &rFrame) const {
  const QRect window = WindowAt(rTime);
  const QRect target = TargetAt(rTime);
  const std::vector<int> columns = NearestTaps(fWidth, target.left(), target.width(), window.left(),
                                               window.width(), fPhoto.width());
  const std::vector<int> rows = NearestTaps(fHeight, target.top(), target.height(), window.top(),
                                            window.height(), fPhoto.height());
  for (int y = 0; y < fHeight; ++y) {
    auto *out = reinterpret_cast<quint32 *>(rFrame.scanLine(y));
    if (rows[y] < 0) {
      std::fill(out, out + fWidth, kWhite);
      continue;
    }
    const auto *line = reinterpret_cast<const quint32 *>(fPhoto.constScanLine(rows[y]));
    for (int x = 0; x < fWidth; ++x)
      out[x] = columns[x] >= 0 ? line[columns[x]] : kWhite;
  }
}

// The same picture as the rounded geometry (window centred on the view's
// centre, scaled to cover the frame), but the source positions keep their
// fractions: with whole-pixel window edges a slow pan advances in uneven
// steps of 0 or 1 photo pixel, which shows as jitter at 30 frames per
// second.
void tKenBurnsFrameProducerC::RenderQuality(int rTime, QImage &rFrame) const {
  const tViewR view = ViewAt(rTime);
  const double ww = fPhoto.width() * view.fZoom;
  const double wh = fPhoto.height() * view.fZoom;
  if (!(ww >= 1.0 && wh >= 1.0 && std::isfinite(ww) && std::isfinite(wh))) {
    RenderFast(rTime, rFrame); // degenerate window: the rounded path copes
    return;
  }
  // Photo pixels per frame pixel of the cover fit.
  const double step = fHeight / wh * ww > fWidth ? wh / fHeight : ww / fWidth;
  const tTapsR columns = LinearTaps(fWidth, (view.fX - fWidth / 2.0 * step) * fSourceScaleX,
                                    step * fSourceScaleX, fSource.width());
  const tTapsR rows = LinearTaps(fHeight, (view.fY - fHeight / 2.0 * step) * fSourceScaleY,
                                 step * fSourceScaleY, fSource.height());

  const int *x0 = columns.fFirst.data();
  const int *x1 = columns.fSecond.data();
  const quint32 *wx = columns.fWeight.data();
  for (int y = 0; y < fHeight; ++y) {
    auto *out = reinterpret_cast<quint32 *>(rFrame.scanLine(y));
    if (rows.fFirst[y] < 0) {
      std::fill(out, out + fWidth, kWhite);
      continue;
    }
    const auto *top = reinterpret_cast<const quint32 *>(fSource.constScanLine(rows.fFirst[y]));
    const auto *bottom = reinterpret_cast<const quint32 *>(fSource.constScanLine(rows.fSecond[y]));
    const quint32 wy = rows.fWeight[y];
    if (wy == 0) {
      for (int x = 0; x < fWidth; ++x)
        out[x] = x0[x] >= 0 ? Lerp(top[x0[x]], top[x1[x]], wx[x]) : kWhite;
    } else {
      for (int x = 0; x < fWidth; ++x) {
        if (x0[x] < 0) {
          out[x] = kWhite;
          continue;
        }
        const quint32 upper = Lerp(top[x0[x]], top[x1[x]], wx[x]);
        const quint32 lower = Lerp(bottom[x0[x]], bottom[x1[x]], wx[x]);
        out[x] = Lerp(upper, lower, wy);
      }
    }
  }
}
