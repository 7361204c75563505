/*
 * Fits a photo into a black frame once, in the constructor, and hands out that same frame for
 * every request. FitRect works out the target in whole pixels, the photo is scaled to it and
 * painted over the black, and what it does not cover stays black. CreateBlack goes through the
 * second constructor, which skips the fitting and sets the flag.
 */
#include "render/producers/StaticFrame.h"

#include <QPainter>
#include <cstdint>

namespace {
// round(rNum / rDen) with halves to even, on the exact quotient (the fit's
// edge cases land on exact halves, which floating point would blur).
int DivideRoundHalfEven(std::int64_t rNum, std::int64_t rDen) {
  // The floor step and the tie test below both rely on a positive divisor.
  if (rDen < 0) {
    rNum = -rNum;
    rDen = -rDen;
  }
  std::int64_t q = rNum / rDen;
  std::int64_t r = rNum % rDen;
  if (r < 0) { // floor division for negative numerators
    q -= 1;
    r += rDen;
  }
  const std::int64_t twice = 2 * r;
  // On a tie only an odd quotient moves up: 5/2 has q 2 and stays 2, 7/2 has q 3 and becomes 4.
  if (twice > rDen || (twice == rDen && (q & 1)))
    ++q;
  return static_cast<int>(q);
}

QImage BlackFrame(int rWidth, int rHeight) {
  QImage frame(qMax(rWidth, 0), qMax(rHeight, 0), QImage::Format_RGB32);
  frame.fill(Qt::black);
  return frame;
}
} // namespace

QRect tStaticFrameProducerC::FitRect(int rPhotoWidth, int rPhotoHeight, int rWidth, int rHeight) {
  if (rPhotoWidth <= 0 || rPhotoHeight <= 0 || rWidth <= 0 || rHeight <= 0)
    return {};
  // The width the photo takes at full frame height. A 1024x768 photo in a 360x640 frame gives 853,
  // too wide, so y becomes 270 and top 185: rows 185 to 454, as QRect's corners are inclusive.
  const int x = DivideRoundHalfEven(std::int64_t(rPhotoWidth) * rHeight, rPhotoHeight);
  if (rWidth < x) {
    const int y = DivideRoundHalfEven(std::int64_t(rPhotoHeight) * rWidth, rPhotoWidth);
    const int top = (rHeight - y) / 2;
    return QRect(QPoint(0, top), QPoint(rWidth - 1, top + y - 1));
  }
  const int left = (rWidth - x) / 2;
  return QRect(QPoint(left, 0), QPoint(left + x - 1, rHeight - 1));
}

tStaticFrameProducerC::tStaticFrameProducerC(int rStart, int rStop, int rWidth, int rHeight,
                                             const QImage &rPhoto)
    : fFrame(BlackFrame(rWidth, rHeight)), fStart(rStart), fStop(rStop), fWidth(rWidth),
      fHeight(rHeight) {
  const QRect target = FitRect(rPhoto.width(), rPhoto.height(), rWidth, rHeight);
  // Empty for a null photo or when a side rounds to 0. It also keeps the painter off a null frame
  // image when the frame size is not positive.
  if (target.isEmpty())
    return;
  // A smooth scale averages the photo's pixels when shrinking it (a plain
  // bilinear draw would alias the 1024-wide photos at 360 wide).
  const QImage scaled =
      rPhoto.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QPainter painter(&fFrame);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.drawImage(target.topLeft(), scaled);
}

tStaticFrameProducerC::tStaticFrameProducerC(int rStart, int rStop, int rWidth, int rHeight,
                                             tBlackTagR)
    : fFrame(BlackFrame(rWidth, rHeight)), fStart(rStart), fStop(rStop), fWidth(rWidth),
      fHeight(rHeight), fBlack(true) {}

std::shared_ptr<tStaticFrameProducerC> tStaticFrameProducerC::CreateBlack(int rStart, int rStop,
                                                                          int rWidth, int rHeight) {
  // std::make_shared could not reach the private constructor.
  return std::shared_ptr<tStaticFrameProducerC>(
      new tStaticFrameProducerC(rStart, rStop, rWidth, rHeight, tBlackTagR{}));
}

void tStaticFrameProducerC::GetFrame(int, QImage &rBitmap) const {
  rBitmap = fFrame;
}
