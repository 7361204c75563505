#pragma once
// JPEG files with an EXIF block, as cameras write them: the date taken, the
// orientation and a small preview picture. For tests and benchmarks of the
// code that reads them.

#include <QByteArray>
#include <QImage>

struct tExifR {
  QByteArray fDateTaken; // "YYYY:MM:DD HH:MM:SS", or empty
  int fOrientation = 0;  // 1..8, or 0 for none
  QImage fThumbnail;     // stored as a JPEG in IFD1, when not null
};

// rPhoto as a JPEG of rQuality with rExif in an APP1 segment after SOI.
QByteArray JpegWithExif(const QImage &rPhoto, int rQuality, const tExifR &rExif);
