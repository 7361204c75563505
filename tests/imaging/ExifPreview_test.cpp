// The EXIF block of real JPEG files: the date taken, and the preview
// picture that stands in for the photo when only a thumbnail is wanted.

#include "imaging/Exif.h"
#include "imaging/PhotoDecoder.h"
#include "support/ExifJpeg.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QImage Solid(QSize rSize, QColor rColour) {
  QImage image(rSize, QImage::Format_RGB32);
  image.fill(rColour);
  return image;
}

// Green on its left half, blue on its right: shows how it was turned.
QImage Halves(QSize rSize) {
  QImage image = Solid(rSize, Qt::blue);
  QPainter(&image).fillRect(0, 0, rSize.width() / 2, rSize.height(), Qt::green);
  return image;
}

bool Near(QRgb rPixel, QColor rColour) {
  return std::abs(qRed(rPixel) - rColour.red()) < 50 &&
         std::abs(qGreen(rPixel) - rColour.green()) < 50 &&
         std::abs(qBlue(rPixel) - rColour.blue()) < 50;
}

TEST(ExifPreviewTest, ThumbnailDecodingUsesAPreviewOnlyWhenItCanStandForThePhoto) {
  QTemporaryDir dir;
  const QImage photo = Solid({800, 600}, Qt::red);
  const struct {
    const char *fName;
    QImage fPreview;
    int fOrientation;
    bool fAllowed;
    QSize fSize;
    QColor fTop, fBottom; // at the middle of the top and bottom rows
  } cases[] = {
      {"fitting preview", Solid({160, 120}, Qt::green), 0, true, {160, 120}, Qt::green, Qt::green},
      {"larger preview", Solid({320, 240}, Qt::green), 0, true, {320, 240}, Qt::green, Qt::green},
      {"previews not asked for",
       Solid({160, 120}, Qt::green),
       0,
       false,
       {160, 120},
       Qt::red,
       Qt::red},
      {"letterboxed preview", Solid({160, 90}, Qt::green), 0, true, {160, 120}, Qt::red, Qt::red},
      {"too small preview", Solid({80, 60}, Qt::green), 0, true, {160, 120}, Qt::red, Qt::red},
      // Orientation 6: turned a quarter clockwise, the left half goes on top.
      {"turned preview", Halves({160, 120}), 6, true, {120, 160}, Qt::green, Qt::blue},
      {"no preview", QImage(), 0, true, {160, 120}, Qt::red, Qt::red},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fName);
    const QString path = dir.filePath(QString::fromLatin1(c.fName) + ".jpg");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(JpegWithExif(photo, 90, {QByteArray(), c.fOrientation, c.fPreview}));
    file.close();
    tDecodeOptionsR options;
    options.fFitBox = QSize(160, 120);
    options.fUseExifThumbnail = c.fAllowed;
    QString error;
    const QImage decoded = DecodePhoto(path, options, error);
    ASSERT_FALSE(decoded.isNull()) << error.toStdString();
    EXPECT_EQ(decoded.size(), c.fSize);
    EXPECT_TRUE(Near(decoded.pixel(decoded.width() / 2, 5), c.fTop));
    EXPECT_TRUE(Near(decoded.pixel(decoded.width() / 2, decoded.height() - 6), c.fBottom));
  }
}

TEST(ExifPreviewTest, DateTakenPrefersTheOriginalDate) {
  const QImage photo = Solid({32, 24}, Qt::red);
  EXPECT_EQ(ExifDateTakenOf(JpegWithExif(photo, 90, {"2021:07:15 13:45:10", 0, QImage()})),
            QDateTime(QDate(2021, 7, 15), QTime(13, 45, 10)));
  EXPECT_FALSE(ExifDateTakenOf(JpegWithExif(photo, 90, {})).isValid());
  // Cut inside the EXIF block: nothing is read past the end, a date is
  // read only when it is all there, the preview only when it is whole.
  const QDateTime taken(QDate(2021, 7, 15), QTime(13, 45, 10));
  const QByteArray whole =
      JpegWithExif(photo, 90, {"2021:07:15 13:45:10", 0, Solid({16, 12}, Qt::green)});
  const qsizetype dateEnd = whole.indexOf("2021:07:15 13:45:10") + 19;
  for (int cut = 0; cut < 300; ++cut) {
    const QDateTime date = ExifDateTakenOf(whole.left(cut));
    EXPECT_EQ(date.isValid(), cut >= dateEnd) << cut;
    if (date.isValid())
      EXPECT_EQ(date, taken);
    EXPECT_TRUE(ExifThumbnailOf(whole.left(cut)).isEmpty()) << cut;
  }
  EXPECT_TRUE(ExifThumbnailOf(whole).startsWith("\xFF\xD8"));
}

} // namespace
