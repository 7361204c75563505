#pragma once
// The date a photo was taken, from the EXIF block of a JPEG file.

#include <QByteArray>
#include <QDateTime>
#include <QString>

// DateTimeOriginal of the EXIF sub-IFD, else DateTime of the first IFD;
// invalid when the file has neither (or is no JPEG with EXIF).
QDateTime ExifDateTaken(const QString &rPath);
// The same, from the bytes of a JPEG file's start.
QDateTime ExifDateTakenOf(const QByteArray &rJpeg);
