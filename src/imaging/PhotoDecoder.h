#pragma once
// Decodes one photo file for the image loader.

#include "MemoryBudget.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <atomic>

// Pictures with more pixels than this are refused before decoding.
inline constexpr qint64 kMaxPhotoPixels = 100'000'000;
// Photo files larger than this are refused before reading.
inline constexpr qint64 kMaxPhotoFileBytes = 256 << 20;

struct tDecodeOptionsR {
  // When set, a JPEG is decoded directly at the 1024x768-box size (the
  // decoder's reduced-size decoding, then a smooth resample) instead of at
  // full size.
  bool fFitPhotoBox = false;
  // When valid (and fFitPhotoBox is not set), a JPEG larger than this box is
  // decoded directly at the size that fits it with its aspect ratio kept:
  // thumbnails never pay for the full picture.
  QSize fFitBox;
  // With fFitBox: a JPEG whose EXIF preview picture has the photo's shape
  // and at least the fitted size is read from that preview alone (a camera
  // stores one in every photo; reading it costs a fraction of the photo).
  bool fUseExifThumbnail = false;
  // The workers of an image loader given these options run below normal
  // priority, so that the window thread goes first (thumbnails that fill in
  // while the user works).
  bool fBelowNormalPriority = false;
};

// A decoding that takes its memory from a budget shared with other threads.
struct tDecodeMemoryR {
  tMemoryBudgetC *fBudget = nullptr;
  // Ends a wait for the budget; the decoding then fails with fStopped set.
  const std::atomic<bool> *fStop = nullptr;
  // Out: what the picture was given; the caller keeps it while it uses the
  // picture.
  tMemoryGrantC fGrant;
  bool fStopped = false;
};

// Returns the decoded picture with its EXIF orientation applied, or a null
// image with rError set. Only regular files are read. The decoder follows the
// content, whatever the file's name: JPEG files are checked for completeness
// and read by the JPEG decoder only; others go through the general picture
// readers.
QImage DecodePhoto(const QString &rPath, const tDecodeOptionsR &rOptions, QString &rError);
// The same, waiting for the picture's memory from rMemory's budget before its
// pixels are decoded.
QImage DecodePhoto(const QString &rPath, const tDecodeOptionsR &rOptions, QString &rError,
                   tDecodeMemoryR &rMemory);

// Whether a JPEG byte stream runs from SOI to an EOI marker without being cut
// short (data after EOI is allowed).
bool JpegIsComplete(const QByteArray &rBytes);
