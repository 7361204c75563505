// The time ruler driven by real mouse events: clicks and modes set the
// three times, grips drag and clear, the ruler scrolls at its edges, and
// markers are edited only when it is not read-only.

#include "ControlsTestSupport.h"
#include "support/TestApp.h"
#include "ui/controls/TScaleRuler.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace controls;
using controlstest::Near;

Q_DECLARE_METATYPE(controls::tTimeTypeE)
Q_DECLARE_METATYPE(controls::tDragObjectE)

namespace {
const QColor cOrange(255, 102, 0);

class ScaleRulerTest : public ::testing::Test {
protected:
  void SetUp() override {
    qRegisterMetaType<tTimeTypeE>();
    qRegisterMetaType<tDragObjectE>();
    for (int t = 0; t <= 9000; t += 1000)
      fRuler.Markers().Add(t, 0);
    fRuler.resize(400, 24); // 0 .. 4000 ms at 10 ms per pixel
    fRuler.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fRuler));
  }
  // (type, time) of each OnSelectTime so far.
  std::vector<std::pair<int, int>> selections() const {
    std::vector<std::pair<int, int>> out;
    for (const auto &call : fSelect)
      out.emplace_back(call[1].value<tTimeTypeE>(), call[2].toInt());
    return out;
  }
  std::vector<std::pair<int, int>> markers() const {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < fRuler.Markers().Count(); ++i)
      out.emplace_back(fRuler.Markers().Keys(i), fRuler.Markers().Values(i));
    return out;
  }
  QColor pixel(int rX, int rY) { return controlstest::Grab(fRuler).pixelColor(rX, rY); }
  void click(QPoint rAt, Qt::MouseButton rButton = Qt::LeftButton,
             Qt::KeyboardModifiers rKeys = {}) {
    QTest::mouseClick(&fRuler, rButton, rKeys, rAt);
  }
  void press(QPoint rAt, Qt::MouseButton rButton = Qt::LeftButton) {
    QTest::mousePress(&fRuler, rButton, {}, rAt);
  }
  void move(QPoint rAt) { QTest::mouseMove(&fRuler, rAt); }
  void release(QPoint rAt) { QTest::mouseRelease(&fRuler, Qt::LeftButton, {}, rAt); }

  TScaleRuler fRuler;
  QSignalSpy fSelect{&fRuler, &TScaleRuler::OnSelectTime};
  QSignalSpy fScroll{&fRuler, &TScaleRuler::OnScroll};
  QSignalSpy fChange{&fRuler, &TScaleRuler::OnChange};
};
} // namespace

TEST_F(ScaleRulerTest, ClickingTheSameSpotTwiceSetsThenClearsThePlayPosition) {
  click({104, 20}); // nearest marker 1000
  EXPECT_EQ(fRuler.CurrentTime(), 1000);
  // The line and the grip centred on it.
  EXPECT_TRUE(Near(pixel(100, 20), cOrange));
  EXPECT_TRUE(Near(pixel(100, 4), cOrange));
  click({104, 20});
  EXPECT_EQ(fRuler.CurrentTime(), -1);
  EXPECT_FALSE(Near(pixel(100, 20), cOrange, 30));
  EXPECT_EQ(selections(),
            (std::vector<std::pair<int, int>>{{eSelectTime, 1000}, {eSelectTime, -1}}));
}

TEST_F(ScaleRulerTest, ShiftCtrlAndTheModesSetStartAndStop) {
  click({196, 20}, Qt::LeftButton, Qt::ShiftModifier);
  click({310, 20}, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(fRuler.StartTime(), 2000);
  EXPECT_EQ(fRuler.StopTime(), 3000);
  fRuler.SetMode(1);
  click({110, 20});
  fRuler.SetMode(2);
  click({390, 20});
  EXPECT_EQ(fRuler.StartTime(), 1000);
  EXPECT_EQ(fRuler.StopTime(), 4000);
  EXPECT_EQ(fRuler.CurrentTime(), -1);
  EXPECT_EQ(selections(),
            (std::vector<std::pair<int, int>>{
                {eStartTime, 2000}, {eStopTime, 3000}, {eStartTime, 1000}, {eStopTime, 4000}}));
  // The range is shaded outside, its edges drawn.
  fRuler.SetMode(0);
  EXPECT_TRUE(Near(pixel(100, 18), QColor(85, 85, 85)));
  EXPECT_LT(pixel(50, 18).red(), pixel(250, 18).red() - 30);
  // Without markers there is nothing to snap to: a click clears.
  fRuler.Markers().Clear();
  click({250, 20}, Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(fRuler.StartTime(), -1);
}

TEST_F(ScaleRulerTest, ModePromptsAreDrawn) {
  const auto blue = [&] {
    const QImage image = controlstest::Grab(fRuler);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        count += Near(image.pixelColor(x, y), QColor(0, 120, 192), 10);
    return count;
  };
  EXPECT_EQ(blue(), 0);
  fRuler.SetMode(1);
  EXPECT_GT(blue(), 50);
  fRuler.SetMode(2);
  EXPECT_GT(blue(), 50);
}

TEST_F(ScaleRulerTest, RightClickOnAGripClearsItWithoutTheMenu) {
  QMenu menu;
  menu.addAction("Set Start");
  fRuler.SetPopupMenu(&menu);
  fRuler.SetStartTime(2000); // grip 200..208
  fRuler.SetStopTime(3000);  // grip 291..299
  click({203, 5}, Qt::RightButton);
  EXPECT_EQ(fRuler.StartTime(), -1);
  EXPECT_FALSE(menu.isVisible());
  fRuler.SetStartTime(2000);
  click({295, 5}, Qt::RightButton);
  EXPECT_EQ(fRuler.StopTime(), -1);
  EXPECT_FALSE(menu.isVisible());
  EXPECT_EQ(selections(), (std::vector<std::pair<int, int>>{{eStartTime, -1}, {eStopTime, -1}}));
  // Anywhere else the menu opens, remembering where.
  click({150, 20}, Qt::RightButton);
  EXPECT_TRUE(menu.isVisible());
  EXPECT_EQ(fRuler.PopupPoint(), QPoint(150, 20));
  menu.hide();
  fRuler.SetStartAtX(fRuler.PopupPoint().x());
  EXPECT_EQ(fRuler.StartTime(), 2000);
}

TEST_F(ScaleRulerTest, DraggingAGripPastTheEdgeScrollsTwentyPixelsPerMove) {
  fRuler.SetCurrentTime(1000); // grip 95..105
  press({100, 5});
  move({300, 5});
  EXPECT_EQ(fRuler.CurrentTime(), 3000);
  EXPECT_EQ(fScroll.count(), 0);
  for (int step = 1; step <= 3; ++step) {
    move({392 + step, 5});
    ASSERT_EQ(fScroll.count(), step);
    EXPECT_EQ(fScroll.last()[1].toInt(), 20 * step);
  }
  EXPECT_EQ(fRuler.PixelOffset(), 60);
  EXPECT_EQ(fRuler.TimeOffset(), 600);
  // Back to the left edge: 20 at a time, never below 0.
  move({5, 5});
  move({6, 5});
  move({7, 5});
  move({8, 5});
  EXPECT_EQ(fRuler.PixelOffset(), 0);
  EXPECT_EQ(fScroll.count(), 6);
  release({8, 5});
  move({200, 20}); // nothing dragged any more
  EXPECT_EQ(fScroll.count(), 6);
  EXPECT_EQ(fRuler.CurrentTime(), 0);
}

TEST_F(ScaleRulerTest, ReadOnlyNeverEditsMarkers) {
  fRuler.SetDrawMarkers(true);
  const auto before = markers();
  // On a marker's picture: a right click is the menu's, a drag moves the
  // play position, not the marker.
  click({300, 5}, Qt::RightButton);
  press({300, 5});
  move({350, 5});
  move({360, 5});
  release({360, 5});
  EXPECT_EQ(markers(), before);
  EXPECT_EQ(fChange.count(), 0);
  EXPECT_EQ(fRuler.CurrentTime(), 3000);
}

TEST_F(ScaleRulerTest, EditingDragsAddsAndDeletesMarkers) {
  fRuler.SetReadOnly(false);
  fRuler.SetDrawMarkers(true);
  // A marker dragged more than 10 pixels lands on the tick under the release.
  press({300, 5});
  move({306, 5});
  move({352, 5});
  EXPECT_TRUE(Near(pixel(352, 5), cOrange, 40)); // drawn as selected while dragged
  release({352, 5});
  EXPECT_FALSE(fRuler.Markers().Contains(3000));
  EXPECT_TRUE(fRuler.Markers().Contains(3500));
  EXPECT_EQ(fRuler.SelectedMarker(), 3500);
  EXPECT_EQ(fChange.count(), 1);
  // A click on a marker toggles its selection and changes nothing.
  click({200, 5});
  EXPECT_EQ(fRuler.SelectedMarker(), 2000);
  click({200, 5});
  EXPECT_EQ(fRuler.SelectedMarker(), -1);
  EXPECT_EQ(fChange.count(), 1);
  // In the alternative-marker mode a click marks it alternative.
  fRuler.SetMode(4);
  click({200, 5});
  EXPECT_EQ(fRuler.Markers().Find(2000), 1);
  EXPECT_EQ(fChange.count(), 2);
  fRuler.SetMode(0);
  // A new marker released outside the ruler is not added; inside it is.
  press({252, 20});
  move({252, 60});
  release({252, 60});
  EXPECT_FALSE(fRuler.Markers().Contains(2500));
  press({252, 20});
  move({254, 20});
  release({254, 20});
  EXPECT_TRUE(fRuler.Markers().Contains(2500));
  EXPECT_EQ(fChange.count(), 3);
  // A right click on a marker deletes it.
  click({100, 5}, Qt::RightButton);
  EXPECT_FALSE(fRuler.Markers().Contains(1000));
  EXPECT_EQ(fChange.count(), 4);
  EXPECT_TRUE(selections().empty());
}

TEST_F(ScaleRulerTest, RolloverReportsWhatLiesUnderThePointer) {
  QSignalSpy rollover(&fRuler, &TScaleRuler::OnRollover);
  fRuler.SetStartTime(2000);
  move({203, 5});
  ASSERT_GE(rollover.count(), 1);
  EXPECT_EQ(rollover.last()[1].value<tDragObjectE>(), eStartGrip);
  EXPECT_EQ(rollover.last()[2].toInt(), 203);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&fRuler, &leave);
  EXPECT_EQ(rollover.last()[1].value<tDragObjectE>(), eNoDrag);
  EXPECT_EQ(rollover.last()[2].toInt(), -1);
}

TEST_F(ScaleRulerTest, TicksAndTheDisabledLook) {
  fRuler.SetDrawTimeTicks(true);
  // Marker tick at 100 (height - 7 long), a tenth's tick at 150 (10 long).
  EXPECT_TRUE(Near(pixel(100, 20), QColor(128, 128, 128)));
  EXPECT_TRUE(Near(pixel(101, 20), Qt::white));
  EXPECT_TRUE(Near(pixel(150, 16), QColor(128, 128, 128)));
  EXPECT_FALSE(Near(pixel(150, 12), QColor(128, 128, 128), 20));
  fRuler.setEnabled(false);
  EXPECT_TRUE(Near(pixel(100, 20), QColor(85, 85, 85)));
  click({204, 20});
  EXPECT_EQ(fRuler.CurrentTime(), -1);
  EXPECT_TRUE(selections().empty());
}
