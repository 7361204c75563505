#pragma once
// The size a photo is held at: fitted into a 1024x768 box with its aspect
// ratio kept, small photos enlarged.

#include <QImage>
#include <QSize>

inline constexpr int kPhotoBoxWidth = 1024;
inline constexpr int kPhotoBoxHeight = 768;

// x = round(768 * w / h); when x > 1024 the size is 1024 x round(h * 1024 / w),
// else x x 768 (round to nearest, halves to even). An empty size stays empty.
QSize FitPhotoBox(QSize rPhoto);

// A 32-bit (RGB32) copy of rPhoto resampled to FitPhotoBox(rPhoto.size()).
QImage ScaleToPhotoBox(const QImage &rPhoto);
