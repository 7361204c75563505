/*
 * Computes the size that fits a photo into the box, in whole-number arithmetic, and resamples
 * pictures to it.
 */
#include "PhotoBox.h"

#include <algorithm>

namespace {
// Rounds p / q to the nearest integer, halves to even, exactly.
int RoundRatio(qint64 p, qint64 q) {
  // Needs p >= 0 and q > 0. 5/2 stays at 2, while 7/2 goes from 3 to 4.
  qint64 n = p / q, r = p % q;
  if (2 * r > q || (2 * r == q && (n & 1)))
    ++n;
  return static_cast<int>(n);
}
} // namespace

QSize FitPhotoBox(QSize rPhoto) {
  const qint64 w = rPhoto.width(), h = rPhoto.height();
  if (w <= 0 || h <= 0)
    return {};
  // 3000x2000 gives x = 1152, too wide, so the result is 1024x683. The minimum of 1 keeps extreme
  // shapes from becoming empty.
  const int x = RoundRatio(kPhotoBoxHeight * w, h);
  if (x > kPhotoBoxWidth)
    return {kPhotoBoxWidth, std::max(1, RoundRatio(h * kPhotoBoxWidth, w))};
  return {std::max(1, x), kPhotoBoxHeight};
}

QImage ScaleToPhotoBox(const QImage &rPhoto) {
  if (rPhoto.isNull())
    return {};
  const QSize size = FitPhotoBox(rPhoto.size());
  QImage out = rPhoto.format() == QImage::Format_RGB32
                   ? rPhoto
                   : rPhoto.convertToFormat(QImage::Format_RGB32);
  if (out.size() != size)
    out = out.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (out.format() != QImage::Format_RGB32)
    out = out.convertToFormat(QImage::Format_RGB32);
  return out;
}
