// The About box on a screen of twice the pixel density: its logo is drawn
// from the picture made for that density, not the plain one stretched.

#include "project/options/ExRegistry.h"
#include "ui/dialogs/TAbout.h"

#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {
// Before the application object is made by the shared main().
const bool cScaled = (qputenv("QT_SCALE_FACTOR", "2"), true);

// The share of pixels of rA and rB (the same size) whose colours differ by
// more than a little in any channel.
double DifferingShare(const QImage &rA, const QImage &rB) {
  int differing = 0;
  for (int y = 0; y < rA.height(); ++y)
    for (int x = 0; x < rA.width(); ++x) {
      const QColor a = rA.pixelColor(x, y), b = rB.pixelColor(x, y);
      if (std::abs(a.red() - b.red()) > 6 || std::abs(a.green() - b.green()) > 6 ||
          std::abs(a.blue() - b.blue()) > 6)
        ++differing;
    }
  return double(differing) / (rA.width() * rA.height());
}
} // namespace

TEST(DialogsHighDpi, AboutLogoIsSharpAtTwiceTheDensity) {
  ASSERT_TRUE(cScaled);
  QTemporaryDir dir;
  SetSettingsFile(dir.filePath("settings.ini"));
  TAbout about;
  about.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
  ASSERT_EQ(about.devicePixelRatioF(), 2.0);
  QLabel *logo = about.Logo();
  // The logo keeps its size in logical pixels.
  EXPECT_GE(logo->width(), 320);
  EXPECT_GE(logo->height(), 96);
  const QImage image = logo->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(image.size(), logo->size() * 2);
  // What the picture for this density looks like on the box's ground; a
  // plain picture stretched blurs every edge of the frame, notes and name.
  QImage art(QStringLiteral(":/dialogs/logo@2x.png"));
  ASSERT_EQ(art.size(), QSize(640, 192));
  art.setDevicePixelRatio(1); // compared pixel for pixel
  QImage expected(art.size(), QImage::Format_RGB32);
  expected.fill(logo->palette().color(QPalette::Window));
  QPainter(&expected).drawImage(0, 0, art);
  const QPoint at((image.width() - 640) / 2, (image.height() - 192) / 2);
  EXPECT_LT(DifferingShare(image.copy(QRect(at, art.size())), expected), 0.01);
  SetSettingsFile(QString());
}
