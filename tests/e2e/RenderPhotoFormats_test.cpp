// Photos in other formats than JPEG, rendered by the real vantorel-cli into
// a real video: a WebP, a HEIC and a PNG with transparency each show as
// they should in the decoded frames.

#include "support/CliRunner.h"
#include "support/HeifFile.h"
#include "support/VideoPictures.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QImage Filled(QColor rColour) {
  QImage image(800, 600, QImage::Format_RGB32);
  image.fill(rColour);
  return image;
}

// A photo event at rTime showing rFile, without effects.
QString Event(int rTime, const QString &rFile) {
  return QString("\t\t<Event type=\"photo\">\r\n\t\t\t<Time>%1</Time>\r\n\t\t\t<Rotate>0</Rotate>"
                 "\r\n\t\t\t<File>%2</File>\r\n\t\t</Event>\r\n")
      .arg(rTime)
      .arg(rFile);
}

bool Near(QRgb rPixel, QColor rColour, int rTolerance = 40) {
  return std::abs(qRed(rPixel) - rColour.red()) <= rTolerance &&
         std::abs(qGreen(rPixel) - rColour.green()) <= rTolerance &&
         std::abs(qBlue(rPixel) - rColour.blue()) <= rTolerance;
}
} // namespace

TEST(RenderPhotoFormats, WebpHeicAndTransparentPngShowInTheVideo) {
  QTemporaryDir dir;
  const QColor red(220, 30, 30), blue(30, 30, 220), green(30, 200, 30);
  ASSERT_TRUE(Filled(red).save(dir.filePath("wall.webp"), "webp", 90));
  ASSERT_TRUE(testfiles::WriteHeic(Filled(blue), dir.filePath("phone.heic")));
  // Left half fully transparent over white colours; right half green.
  QImage png(800, 600, QImage::Format_ARGB32);
  png.fill(qRgba(255, 255, 255, 0));
  QPainter(&png).fillRect(400, 0, 400, 600, green);
  ASSERT_TRUE(png.save(dir.filePath("logo.png")));
  ASSERT_TRUE(
      QFile::copy(VANTOREL_SOURCE_DIR "/resources/sample/pulse.mp3", dir.filePath("pulse.mp3")));
  QFile project(dir.filePath("formats.cpf"));
  ASSERT_TRUE(project.open(QIODevice::WriteOnly));
  project.write(("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<CorvestaProject>\r\n"
                 "\t<Content>\r\n\t\t<MusicFile>pulse.mp3</MusicFile>\r\n"
                 "\t\t<Start>0</Start>\r\n\t\t<Stop>6000</Stop>\r\n"
                 "\t\t<FadeIn>0</FadeIn>\r\n\t\t<FadeOut>0</FadeOut>\r\n\t</Content>\r\n"
                 "\t<Events>\r\n" +
                 Event(0, "wall.webp") + Event(2000, "phone.heic") + Event(4000, "logo.png") +
                 "\t</Events>\r\n</CorvestaProject>\r\n")
                    .toLatin1());
  project.close();

  const QString video = dir.filePath("formats.mp4");
  const tCliRunR run =
      RunCli({"render", project.fileName(), "-o", video, "--strict"}, dir.filePath("home"));
  ASSERT_EQ(run.fStatus, 0) << run.fErr.constData();
  EXPECT_TRUE(run.Json()["dropped"].toArray().isEmpty());

  const QList<tVideoPictureR> pictures = DecodePictures(video, 1000);
  ASSERT_GE(pictures.size(), 6);
  const QImage &webp = pictures[1].fImage, &heic = pictures[3].fImage, &alpha = pictures[5].fImage;
  const QPoint middle(webp.width() / 2, webp.height() / 2);
  EXPECT_TRUE(Near(webp.pixel(middle), red)) << QColor(webp.pixel(middle)).name().toStdString();
  EXPECT_TRUE(Near(heic.pixel(middle), blue)) << QColor(heic.pixel(middle)).name().toStdString();
  // Over black where the PNG is transparent, not the white under it.
  const QRgb left = alpha.pixel(alpha.width() / 4, alpha.height() / 3);
  const QRgb right = alpha.pixel(alpha.width() * 3 / 4, alpha.height() / 3);
  EXPECT_TRUE(Near(left, Qt::black, 24)) << QColor(left).name().toStdString();
  EXPECT_TRUE(Near(right, green)) << QColor(right).name().toStdString();
}
