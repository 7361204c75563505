// The timeline controls at a device-pixel ratio of 2: the cached layers are
// made at the device's resolution (text has detail finer than a logical
// pixel) and everything lands where it does at a ratio of 1, twice as large.

#include "ControlsTestSupport.h"
#include "ui/controls/TPhotoTimeline.h"
#include "ui/controls/TScaleRuler.h"

#include <QTest>
#include <gtest/gtest.h>

using controlstest::Near;

namespace {
// Before the application object is made by the shared main().
const bool cScaled = (qputenv("QT_SCALE_FACTOR", "2"), true);

QImage DeviceGrab(QWidget &rWidget) {
  return rWidget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Whether any aligned 2x2 block of device pixels is not one colour: a layer
// drawn at one pixel per logical pixel and stretched has none.
bool HasFineDetail(const QImage &rImage) {
  for (int y = 0; y + 1 < rImage.height(); y += 2)
    for (int x = 0; x + 1 < rImage.width(); x += 2) {
      const QRgb p = rImage.pixel(x, y);
      if (rImage.pixel(x + 1, y) != p || rImage.pixel(x, y + 1) != p ||
          rImage.pixel(x + 1, y + 1) != p)
        return true;
    }
  return false;
}
} // namespace

TEST(ControlsHighDpi, TimelinePaintsAtTheDeviceResolution) {
  ASSERT_TRUE(cScaled);
  controls::tMarkerListC markers;
  markers.Add(3000, 0);
  TPhotoTimeline timeline;
  timeline.resize(600, 80);
  timeline.SetMarkers(&markers);
  timeline.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&timeline));
  ASSERT_EQ(timeline.devicePixelRatioF(), 2.0);
  timeline.SetStartTime(2000);
  timeline.SetStopTime(5000);
  timeline.SetCurrentTime(4000);
  const QImage image = DeviceGrab(timeline);
  ASSERT_EQ(image.size(), QSize(1200, 160));
  // The marker at logical 300: grey on device 600 and 601, white after.
  EXPECT_TRUE(Near(image.pixelColor(600, 10), QColor(128, 128, 128)));
  EXPECT_TRUE(Near(image.pixelColor(601, 10), QColor(128, 128, 128)));
  EXPECT_TRUE(Near(image.pixelColor(602, 10), Qt::white));
  // The range edges and the play position.
  EXPECT_TRUE(Near(image.pixelColor(400, 10), QColor(85, 85, 85)));
  EXPECT_TRUE(Near(image.pixelColor(1000, 10), QColor(85, 85, 85)));
  EXPECT_TRUE(Near(image.pixelColor(801, 10), QColor(255, 102, 0)));
  EXPECT_TRUE(Near(image.pixelColor(398, 10), QColor(191, 191, 191)));
  EXPECT_TRUE(HasFineDetail(image)); // "Drop Photos Here" drawn at 2x
}

TEST(ControlsHighDpi, RulerTicksAndLabelsAtTheDeviceResolution) {
  TScaleRuler ruler;
  ruler.resize(400, 24);
  ruler.Markers().Add(1000, 0);
  ruler.SetDrawTimeTicks(true);
  ruler.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&ruler));
  const QImage image = DeviceGrab(ruler);
  ASSERT_EQ(image.size(), QSize(800, 48));
  EXPECT_TRUE(Near(image.pixelColor(200, 40), QColor(128, 128, 128)));
  EXPECT_TRUE(Near(image.pixelColor(203, 40), Qt::white));
  EXPECT_TRUE(HasFineDetail(image)); // the labels
}

// The grips are drawn from the pictures made for twice the density: their
// edges have detail finer than a logical pixel, and they keep their size
// in logical pixels, so that they are hit where they are seen.
TEST(ControlsHighDpi, RulerGripsAreDrawnFromTheirDensePictures) {
  TScaleRuler ruler;
  ruler.resize(400, 24);
  ruler.SetStartTime(1000);
  ruler.SetStopTime(3000);
  ruler.SetCurrentTime(2000);
  ruler.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&ruler));
  const QImage image = DeviceGrab(ruler);
  const controls::tRulerLayoutC layout = ruler.Layout();
  const struct {
    const char *fName;
    QRect fRect;
    QSize fSize;
  } grips[] = {{"start", layout.StartGripRect(), QSize(9, 16)},
               {"stop", layout.StopGripRect(), QSize(9, 16)},
               {"current", layout.CurrentGripRect(), QSize(11, 16)}};
  for (const auto &grip : grips) {
    SCOPED_TRACE(grip.fName);
    EXPECT_EQ(grip.fRect.size(), grip.fSize);
    const QRect device(grip.fRect.topLeft() * 2, grip.fRect.size() * 2);
    EXPECT_TRUE(HasFineDetail(image.copy(device)));
  }
}
