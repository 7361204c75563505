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

TEST_F(ScaleRulerTest, RightClickOnAGripKeepsItAndOpensTheMenu) {
  QMenu menu;
  menu.addAction("Set Start");
  fRuler.SetPopupMenu(&menu);
  fRuler.SetCurrentTime(1000); // grip 95..105
  fRuler.SetStartTime(2000);   // grip 200..208
  fRuler.SetStopTime(3000);    // grip 291..299
  const struct {
    QPoint at;
    tDragObjectE grip;
  } grips[] = {{{100, 5}, eCurrentGrip}, {{203, 5}, eStartGrip}, {{295, 5}, eStopGrip}};
  for (const auto &g : grips) {
    ASSERT_EQ(fRuler.Layout().HitTest(g.at.x(), g.at.y()).fObject, g.grip);
    click(g.at, Qt::RightButton);
    EXPECT_EQ(fRuler.CurrentTime(), 1000) << g.grip;
    EXPECT_EQ(fRuler.StartTime(), 2000) << g.grip;
    EXPECT_EQ(fRuler.StopTime(), 3000) << g.grip;
    EXPECT_TRUE(menu.isVisible()) << g.grip;
    EXPECT_EQ(fRuler.PopupPoint(), g.at);
    menu.hide();
  }
  EXPECT_TRUE(selections().empty());
  // The grips are still drawn.
  EXPECT_TRUE(Near(pixel(100, 4), cOrange));
  // Anywhere else the menu opens too, and its items act where it opened.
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

// Labels stand beside their ticks in view, never over each other, from the
// finest zoom to the widest, at the start of a song and an hour into one.
TEST_F(ScaleRulerTest, TimeLabelsShowApartAtEveryZoom) {
  fRuler.SetDrawMarkerTicks(false); // only the time ticks and their labels
  fRuler.clearFocus();
  const double scales[] = {0.25, 0.3, 0.5, 1, 2.9, 3, 4.4, 4.5, 10, 20, 40, 100, 400, 2000};
  for (double scale : scales)
    for (int at : {0, 3600000}) {
      fRuler.SetScale(scale);
      fRuler.SetTimeOffset(at);
      const std::vector<QRect> labels = fRuler.LabelRects();
      ASSERT_FALSE(labels.empty()) << scale << " " << at;
      const QImage image = controlstest::Grab(fRuler);
      for (size_t i = 0; i < labels.size(); ++i) {
        const QRect &label = labels[i];
        EXPECT_GE(label.top(), 0) << scale;
        EXPECT_LT(label.bottom(), fRuler.height()) << scale;
        if (i + 1 < labels.size())
          EXPECT_LT(label.right(), labels[i + 1].left()) << scale << " " << at << " label " << i;
        // Its text is painted there, in the line colour.
        if (!QRect(0, 0, fRuler.width(), fRuler.height()).contains(label))
          continue;
        int ink = 0;
        for (int y = label.top(); y <= label.bottom(); ++y)
          for (int x = label.left(); x <= label.right(); ++x)
            ink += Near(image.pixelColor(x, y), fRuler.LineColor(), 50);
        EXPECT_GT(ink, 2) << scale << " " << at << " label " << i;
      }
    }
}

TEST_F(ScaleRulerTest, ArrowsHomeAndEndMoveThePlayPositionByBeats) {
  fRuler.setFocus();
  // (key, Shift, the play position after it); markers every second, 0 .. 9.
  const struct {
    Qt::Key key;
    bool shift;
    int time;
  } steps[] = {
      {Qt::Key_Right, false, 0},                                 // none yet: the first beat in view
      {Qt::Key_Right, false, 1000}, {Qt::Key_Right, true, 9000}, // ten beats, up to the last
      {Qt::Key_Left, false, 8000},  {Qt::Key_Left, true, 0},
      {Qt::Key_End, false, 9000},   {Qt::Key_Home, false, 0},
  };
  std::vector<std::pair<int, int>> expected;
  for (const auto &step : steps) {
    QTest::keyClick(&fRuler, step.key, step.shift ? Qt::ShiftModifier : Qt::NoModifier);
    EXPECT_EQ(fRuler.CurrentTime(), step.time) << step.key;
    expected.emplace_back(eSelectTime, step.time);
  }
  EXPECT_EQ(selections(), expected);
  // 9000 lies right of the view (0 .. 4000): the ruler scrolled to it and
  // back, twice.
  ASSERT_EQ(fScroll.count(), 4);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(fScroll[i][1].toInt(), i % 2 == 0 ? 500 : 0);
  // At the first beat, Left and Home have nowhere to go: nothing is reported.
  QTest::keyClick(&fRuler, Qt::Key_Left);
  QTest::keyClick(&fRuler, Qt::Key_Home);
  EXPECT_EQ(selections().size(), expected.size());
  // Without markers the keys go by seconds.
  fRuler.Markers().Clear();
  QTest::keyClick(&fRuler, Qt::Key_Right);
  EXPECT_EQ(fRuler.CurrentTime(), 1000);
  QTest::keyClick(&fRuler, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(fRuler.CurrentTime(), 6000);
  QTest::keyClick(&fRuler, Qt::Key_Left);
  EXPECT_EQ(fRuler.CurrentTime(), 5000);
  EXPECT_EQ(selections().back(), (std::pair<int, int>{eSelectTime, 5000}));
}

TEST_F(ScaleRulerTest, FocusFrameAndColoursFollowThePalette) {
  const QColor highlight = fRuler.palette().color(QPalette::Highlight);
  fRuler.setFocus();
  ASSERT_TRUE(fRuler.hasFocus());
  QImage image = controlstest::Grab(fRuler);
  for (QPoint p : {QPoint(250, 0), QPoint(250, 1), QPoint(250, 22), QPoint(250, 23), QPoint(0, 12),
                   QPoint(1, 12), QPoint(398, 12), QPoint(399, 12)})
    EXPECT_TRUE(Near(image.pixelColor(p), highlight)) << p.x() << "," << p.y();
  fRuler.clearFocus();
  image = controlstest::Grab(fRuler);
  EXPECT_FALSE(Near(image.pixelColor(250, 1), highlight, 20));
  // The light scheme: the ruler's own ground, grey ticks.
  EXPECT_TRUE(Near(image.pixelColor(60, 12), QColor(245, 245, 242)));
  EXPECT_TRUE(Near(image.pixelColor(100, 20), QColor(128, 128, 128)));
  // A dark one: a dark ground, ticks still apart from it.
  QPalette dark = fRuler.palette();
  dark.setColor(QPalette::Base, QColor(30, 30, 30));
  dark.setColor(QPalette::Window, QColor(45, 45, 45));
  dark.setColor(QPalette::Text, QColor(230, 230, 230));
  dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
  fRuler.setPalette(dark);
  image = controlstest::Grab(fRuler);
  EXPECT_TRUE(Near(image.pixelColor(60, 12), QColor(45, 45, 45)));
  EXPECT_GT(image.pixelColor(100, 20).lightness(), 90);
  // A colour the window sets still wins.
  fRuler.SetLineColor(QColor(200, 0, 0));
  EXPECT_TRUE(Near(pixel(100, 20), QColor(200, 0, 0)));
}
