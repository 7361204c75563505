#pragma once
// Decodes a written video's pictures back into RGB images, so tests can
// look at what a viewer would see.

#include <QImage>
#include <QList>
#include <QString>

struct tVideoPictureR {
  double fTime = 0; // presentation time, seconds
  QImage fImage;    // Format_RGB32
};

// The first picture at or after each multiple of rEveryMs; empty when the
// file cannot be opened or has no video.
QList<tVideoPictureR> DecodePictures(const QString &rPath, int rEveryMs);
