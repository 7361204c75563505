#pragma once
// Decodes one photo file for the image loader.

#include <QImage>
#include <QString>

// Pictures with more pixels than this are refused before decoding.
inline constexpr qint64 kMaxPhotoPixels = 100'000'000;

struct tDecodeOptionsR {
  // When set, a JPEG is decoded directly at the 1024x768-box size (the
  // decoder's reduced-size decoding, then a smooth resample) instead of at
  // full size.
  bool fFitPhotoBox = false;
};

// Returns the decoded picture with its EXIF orientation applied, or a null
// image with rError set. A ".jpg"/".jpeg" path (any case) is read as JPEG
// only; any other path goes through the general picture readers.
QImage DecodePhoto(const QString &rPath, const tDecodeOptionsR &rOptions, QString &rError);

// Whether a JPEG byte stream runs from SOI to an EOI marker without being cut
// short (data after EOI is allowed).
bool JpegIsComplete(const QByteArray &rBytes);
