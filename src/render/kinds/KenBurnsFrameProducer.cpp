#include "render/kinds/KenBurnsFrameProducer.h"

#include "render/kinds/PixelRows.h"
#include "render/kinds/ScratchFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {
constexpr quint32 kWhite = 0xFFFFFFFFu;

// Nearest integer, halves to even; clamped so that damaged descriptors
// cannot overflow.
int RoundEvenPixel(double rValue) {
  if (!(rValue == rValue))
    return 0;
  return int(std::nearbyint(std::clamp(rValue, -1.0e9, 1.0e9)));
}

// One axis of the bilinear mapping at output pixel rIndex: the two source
// taps (clamped to the photo) and the weight of the second in 1/256, or false
// where the sample lies outside the photo (white there, as in the white
// cut-out).
struct tTapR {
  int fFirst = 0;
  int fSecond = 0;
  quint32 fWeight = 0;
};

bool LinearTap(int rIndex, double rOrigin, double rStep, int rSide, tTapR &rTap) {
  // Source position in pixel-centre coordinates.
  const double s = rOrigin + (rIndex + 0.5) * rStep - 0.5;
  // The photo covers -0.5 .. rSide - 0.5; window centres are whole pixels,
  // so a window that meets the photo's edge may overhang it by a fraction
  // of a pixel. Up to one pixel beyond the edge repeats the edge pixel
  // rather than drawing a white line along the frame's side.
  if (!(s >= -1.5 && s <= rSide + 0.5))
    return false;
  const double base = std::floor(s);
  const int first = int(base);
  rTap.fFirst = std::clamp(first, 0, rSide - 1);
  rTap.fSecond = std::clamp(first + 1, 0, rSide - 1);
  rTap.fWeight = quint32(std::lround((s - base) * 256.0));
  return true;
}

// Scratch of the quality path. Producers are shared between threads, so it
// lives per thread; it is sized once and reused frame after frame.
struct tQualityScratchR {
  // The frame columns from fBegin on, one per fFirst entry, sample the photo;
  // for each, the left pixel of the neighbour pair and the right one's weight
  // (four lanes).
  int fBegin = 0;
  std::vector<int> fFirst;
  std::vector<pixel_rows::tWide> fWeights;
  // The last two photo rows mixed horizontally, and which rows they are.
  std::vector<pixel_rows::tWide> fRows[2];
  int fRowOf[2] = {-1, -1};
};

// Sample positions grow with the column (rounding keeps them monotonic), so
// the columns inside the photo form one run. A tap clamped at an edge (both
// taps the same pixel) becomes the pair at that edge with weight 0 or 256,
// which mixes to that same pixel, so that every column reads two neighbours.
void PrepareColumns(int rCount, double rOrigin, double rStep, int rSide,
                    tQualityScratchR &rScratch) {
  rScratch.fBegin = rCount;
  rScratch.fFirst.clear();
  rScratch.fWeights.clear();
  for (int i = 0; i < rCount; ++i) {
    tTapR tap;
    if (!LinearTap(i, rOrigin, rStep, rSide, tap)) {
      if (rScratch.fBegin < rCount)
        break; // past the run
      continue;
    }
    if (rScratch.fBegin == rCount)
      rScratch.fBegin = i;
    int first = tap.fFirst;
    quint32 weight = tap.fWeight;
    if (tap.fSecond == first && rSide > 1) {
      // The pair's own pixel at either end: weight 0 on the left one, 256 on
      // the right one.
      weight = first == 0 ? 0 : 256;
      first = first == 0 ? 0 : first - 1;
    }
    rScratch.fFirst.push_back(first);
    rScratch.fWeights.insert(rScratch.fWeights.end(), 4, pixel_rows::tWide(weight));
  }
  for (auto &row : rScratch.fRows)
    row.resize(rScratch.fWeights.size());
  rScratch.fRowOf[0] = rScratch.fRowOf[1] = -1;
}

// Photo row rRow mixed horizontally: from the cache, or mixed into the slot
// that does not hold rKeep (the other row the caller needs).
const pixel_rows::tWide *MixedRow(const QImage &rSource, int rRow, int rKeep,
                                  tQualityScratchR &rScratch) {
  for (int k = 0; k < 2; ++k)
    if (rScratch.fRowOf[k] == rRow)
      return rScratch.fRows[k].data();
  const int slot = rScratch.fRowOf[0] == rKeep ? 1 : 0;
  const auto *line = reinterpret_cast<const quint32 *>(rSource.constScanLine(rRow));
  // A photo one pixel wide has no right neighbour to read: pair it with
  // itself.
  const quint32 pair[2] = {line[0], line[0]};
  pixel_rows::LerpPairs(rSource.width() > 1 ? line : pair, rScratch.fFirst.data(),
                        rScratch.fWeights.data(), int(rScratch.fFirst.size()),
                        rScratch.fRows[slot].data());
  rScratch.fRowOf[slot] = rRow;
  return rScratch.fRows[slot].data();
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
    // One pixel beyond an edge repeats it, as in the quality path.
    taps[i] = source >= -1 && source <= rSide ? int(std::clamp<qint64>(source, 0, rSide - 1)) : -1;
  }
  return taps;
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
  const int left = RoundEvenPixel(view.fX - ww / 2);
  const int top = RoundEvenPixel(view.fY - wh / 2);
  // At least one pixel, so that a zero zoom from a damaged file still draws.
  const int right = std::max(RoundEvenPixel(view.fX + ww / 2), left + 1);
  const int bottom = std::max(RoundEvenPixel(view.fY + wh / 2), top + 1);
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
  const int l = RoundEvenPixel(left);
  const int t = RoundEvenPixel(top);
  const int r = std::max(RoundEvenPixel(right), l + 1);
  const int btm = std::max(RoundEvenPixel(bottom), t + 1);
  return QRect(QPoint(l, t), QPoint(r - 1, btm - 1));
}

void tKenBurnsFrameProducerC::GetFrame(int rTime, QImage &rBitmap) const {
  if (fWidth <= 0 || fHeight <= 0) {
    rBitmap = QImage();
    return;
  }
  PrepareOwnFrame(rBitmap, fWidth, fHeight);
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
  const double originY = (view.fY - fHeight / 2.0 * step) * fSourceScaleY;
  const double stepY = step * fSourceScaleY;
  thread_local tQualityScratchR scratch;
  PrepareColumns(fWidth, (view.fX - fWidth / 2.0 * step) * fSourceScaleX, step * fSourceScaleX,
                 fSource.width(), scratch);
  const int begin = scratch.fBegin;
  const int count = int(scratch.fFirst.size());

  for (int y = 0; y < fHeight; ++y) {
    auto *out = reinterpret_cast<quint32 *>(rFrame.scanLine(y));
    tTapR row;
    if (count == 0 || !LinearTap(y, originY, stepY, fSource.height(), row)) {
      std::fill(out, out + fWidth, kWhite);
      continue;
    }
    std::fill(out, out + begin, kWhite);
    std::fill(out + begin + count, out + fWidth, kWhite);
    // The top row's mix, the bottom row's, then the two mixed vertically;
    // where the weight or the rows make one of them drop out, that one
    // alone gives the same result.
    if (row.fWeight == 0 || row.fFirst == row.fSecond) {
      pixel_rows::Narrow(MixedRow(fSource, row.fFirst, row.fFirst, scratch), count, out + begin);
    } else if (row.fWeight == 256) {
      pixel_rows::Narrow(MixedRow(fSource, row.fSecond, row.fSecond, scratch), count, out + begin);
    } else {
      const pixel_rows::tWide *upper = MixedRow(fSource, row.fFirst, row.fSecond, scratch);
      const pixel_rows::tWide *lower = MixedRow(fSource, row.fSecond, row.fFirst, scratch);
      pixel_rows::LerpRows(upper, lower, row.fWeight, count, out + begin);
    }
  }
}
