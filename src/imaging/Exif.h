#pragma once
// What the EXIF block of a JPEG file tells: the date the photo was taken and
// the small preview picture that cameras store beside the photo.

#include <QByteArray>
#include <QDateTime>
#include <QString>

// DateTimeOriginal of the EXIF sub-IFD, else DateTime of the first IFD;
// invalid when the file has neither (or is no JPEG with EXIF).
QDateTime ExifDateTaken(const QString &rPath);
// The same, from the bytes of a JPEG file's start.
QDateTime ExifDateTakenOf(const QByteArray &rJpeg);

// The JPEG bytes of the preview picture in the EXIF block (IFD1's
// JPEGInterchangeFormat), or empty when there is none.
QByteArray ExifThumbnailOf(const QByteArray &rJpeg);
