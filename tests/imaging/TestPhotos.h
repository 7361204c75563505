#pragma once
// Small generated photos for the imaging and project tests.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QString>

namespace testphotos {

// A picture with a distinct colour in each quadrant and some detail, so that
// orientation and scaling can be checked by probing pixels.
inline QImage MakePicture(int rWidth, int rHeight, int rSeed = 0) {
  QImage image(rWidth, rHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  const int w2 = rWidth / 2, h2 = rHeight / 2;
  p.fillRect(0, 0, w2, h2, QColor(220, 30, 30));                       // top left: red
  p.fillRect(w2, 0, rWidth - w2, h2, QColor(30, 200, 30));             // top right: green
  p.fillRect(0, h2, w2, rHeight - h2, QColor(30, 30, 220));            // bottom left: blue
  p.fillRect(w2, h2, rWidth - w2, rHeight - h2, QColor(230, 230, 40)); // bottom right: yellow
  p.setPen(QColor((rSeed * 37) % 256, 0, 0));
  for (int i = 0; i < 8; ++i)
    p.drawLine(i * rWidth / 8, 0, rWidth - 1 - i * rWidth / 8, rHeight - 1);
  return image;
}

inline QByteArray EncodeJpeg(const QImage &rImage, int rQuality = 90) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(rQuality);
  writer.write(rImage);
  return bytes;
}

// Inserts an EXIF block carrying only the orientation tag (1..8) after SOI.
inline QByteArray WithExifOrientation(const QByteArray &rJpeg, int rOrientation) {
  QByteArray app1;
  app1.append("\xFF\xE1", 2);
  app1.append(char(0));
  app1.append(char(34));
  app1.append("Exif\0\0", 6);
  app1.append("II*\0", 4);
  app1.append("\x08\0\0\0", 4);
  app1.append("\x01\0", 2);     // one entry
  app1.append("\x12\x01", 2);   // tag 0x0112 Orientation
  app1.append("\x03\0", 2);     // SHORT
  app1.append("\x01\0\0\0", 4); // count 1
  app1.append(char(rOrientation));
  app1.append("\0\0\0", 3);
  app1.append("\0\0\0\0", 4); // no next IFD
  return rJpeg.left(2) + app1 + rJpeg.mid(2);
}

inline bool WriteFile(const QString &rPath, const QByteArray &rBytes) {
  QFile f(rPath);
  return f.open(QIODevice::WriteOnly) && f.write(rBytes) == rBytes.size();
}

inline bool WriteJpeg(const QString &rPath, int rWidth, int rHeight, int rSeed = 0) {
  return WriteFile(rPath, EncodeJpeg(MakePicture(rWidth, rHeight, rSeed)));
}

} // namespace testphotos
