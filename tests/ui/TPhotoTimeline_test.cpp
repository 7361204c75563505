// The photo timeline driven by real mouse and key events, with real photo
// files loaded by the project's loader, checked through its project, its
// signals and pixel probes of what it paints.

#include "ControlsTestSupport.h"
#include "project/Event.h"
#include "project/Project.h"
#include "project/kinds/KindRegistry.h"
#include "render/kinds/RegisterKinds.h"
#include "support/TestApp.h"
#include "ui/controls/TGraphicSound.h"
#include "ui/controls/TPhotoTimeline.h"
#include "ui/controls/TScaleRuler.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using controlstest::Near;

namespace {
const QColor cWhite(255, 255, 255);
const QColor cOrange(255, 102, 0);
const QColor cBoxPen(0, 141, 172);
const QColor cBoxFill(231, 238, 238);

class PhotoTimelineTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (int t = 0; t <= 9000; t += 1000)
      fMarkers.Add(t, 0);
    fTimeline.resize(600, 80); // 0 .. 6000 ms at 10 ms per pixel
    fTimeline.SetMarkers(&fMarkers);
    fTimeline.SetDuration(12000);
    fTimeline.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fTimeline));
    fRed = controlstest::WritePhoto(fHome.File("red.jpg"), {400, 300}, Qt::red);
    fBlue = controlstest::WritePhoto(fHome.File("blue.jpg"), {300, 400}, Qt::blue);
  }
  // Adds photos and waits until the loader has them all.
  void add(std::initializer_list<std::pair<int, QString>> rPhotos) {
    for (const auto &[time, file] : rPhotos)
      fTimeline.AddPhoto(time, file);
    ASSERT_TRUE(testapp::WaitUntil([&] { return fTimeline.Project().AllLoaded(); }));
  }
  std::vector<int> times() const {
    std::vector<int> out;
    for (int i = 0; i < fTimeline.Project().Count(); ++i)
      out.push_back(fTimeline.Project().TimeAt(i));
    return out;
  }
  QColor pixel(int rX, int rY) { return controlstest::Grab(fTimeline).pixelColor(rX, rY); }
  void press(Qt::MouseButton rButton, QPoint rAt) {
    QTest::mousePress(&fTimeline, rButton, {}, rAt);
  }
  void move(QPoint rAt) { QTest::mouseMove(&fTimeline, rAt); }
  void release(Qt::MouseButton rButton, QPoint rAt) {
    QTest::mouseRelease(&fTimeline, rButton, {}, rAt);
  }

  controlstest::tTempHomeC fHome;
  controls::tMarkerListC fMarkers;
  TPhotoTimeline fTimeline;
  QString fRed, fBlue;
};
} // namespace

TEST_F(PhotoTimelineTest, EmptyShowsOnlyTheTextMarkersAndShading) {
  fTimeline.SetStartTime(2000);
  const QImage image = controlstest::Grab(fTimeline);
  // Markers: grey then white; shaded left of the start, its edge line at it.
  EXPECT_TRUE(Near(image.pixelColor(300, 5), QColor(128, 128, 128)));
  EXPECT_TRUE(Near(image.pixelColor(301, 5), cWhite));
  EXPECT_TRUE(Near(image.pixelColor(150, 5), QColor(191, 191, 191)));
  EXPECT_TRUE(Near(image.pixelColor(100, 5), QColor(96, 96, 96)));
  EXPECT_TRUE(Near(image.pixelColor(200, 5), QColor(85, 85, 85)));
  EXPECT_TRUE(Near(image.pixelColor(450, 5), cWhite));
  // "Drop Photos Here" in its blue across the middle, and no boxes at all.
  int text = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      text += Near(c, QColor(0, 120, 192), 8);
      ASSERT_FALSE(Near(c, cBoxFill, 1) || Near(c, cBoxPen, 8) || Near(c, cOrange, 8))
          << x << "," << y;
    }
  EXPECT_GT(text, 100);
  fTimeline.SetDrawMarkers(false);
  EXPECT_TRUE(Near(pixel(300, 5), cWhite));
}

TEST_F(PhotoTimelineTest, BoxesShowTheirPhotosFittedAndTheSelection) {
  add({{1000, fRed}, {3000, fBlue}});
  // AddPhoto selects the photo it added.
  EXPECT_EQ(fTimeline.Selected(), 3000);
  const QImage image = controlstest::Grab(fTimeline);
  // The first box: 100 .. 300; its frame of 91x68 from x 107 holds the red
  // photo filling it (4:3 in 4:3).
  EXPECT_TRUE(Near(image.pixelColor(103, 40), cBoxPen));
  EXPECT_TRUE(Near(image.pixelColor(104, 40), cBoxFill));
  EXPECT_TRUE(Near(image.pixelColor(150, 40), Qt::red, 40));
  // The blue photo is upright: black bars beside it in its frame.
  EXPECT_TRUE(Near(image.pixelColor(310, 40), Qt::black, 10));
  EXPECT_TRUE(Near(image.pixelColor(352, 40), Qt::blue, 40));
  // Its box is selected: the orange frame from x 301.
  EXPECT_TRUE(Near(image.pixelColor(301, 40), cOrange));
  EXPECT_FALSE(Near(image.pixelColor(101, 40), cOrange));
  // A long box shows the film strip: tiles from x 201 with sprocket holes.
  EXPECT_TRUE(Near(image.pixelColor(205, 25), QColor(215, 222, 222)));
  EXPECT_TRUE(Near(image.pixelColor(210, 40), Qt::red, 60));
}

TEST_F(PhotoTimelineTest, ClickSelectsKeepsTheSelectionAndEmptySpaceClears) {
  add({{1000, fRed}, {3000, fBlue}});
  QSignalSpy selected(&fTimeline, &TPhotoTimeline::OnSelected);
  QTest::mouseClick(&fTimeline, Qt::LeftButton, {}, {150, 40});
  EXPECT_EQ(fTimeline.Selected(), 1000);
  EXPECT_TRUE(Near(pixel(101, 40), cOrange));
  // A second click on the selected photo keeps it (a press there starts a
  // drag, it does not deselect).
  QTest::mouseClick(&fTimeline, Qt::LeftButton, {}, {150, 40});
  EXPECT_EQ(fTimeline.Selected(), 1000);
  EXPECT_TRUE(Near(pixel(101, 40), cOrange));
  QTest::mouseClick(&fTimeline, Qt::LeftButton, {}, {50, 40});
  EXPECT_EQ(fTimeline.Selected(), -1);
  EXPECT_FALSE(Near(pixel(101, 40), cOrange));
  QTest::mouseClick(&fTimeline, Qt::RightButton, {}, {350, 40});
  EXPECT_EQ(fTimeline.Selected(), 3000);
  QTest::mouseClick(&fTimeline, Qt::RightButton, {}, {50, 40});
  EXPECT_EQ(fTimeline.Selected(), -1);
  ASSERT_EQ(selected.count(), 4);
  EXPECT_EQ(selected[0][1].toInt(), 1000);
  EXPECT_EQ(selected[1][1].toInt(), -1);
  EXPECT_EQ(selected[2][1].toInt(), 3000);
  EXPECT_EQ(selected[3][1].toInt(), -1);
  EXPECT_TRUE(fTimeline.hasFocus());
}

TEST_F(PhotoTimelineTest, ShortMovesAreClicksAndDragsMoveOntoMarkers) {
  add({{1000, fRed}, {3000, fBlue}});
  QSignalSpy changes(&fTimeline, &TPhotoTimeline::OnChange);
  // Ten pixels or less: a click, nothing moves.
  press(Qt::LeftButton, {150, 40});
  move({156, 48});
  release(Qt::LeftButton, {156, 48});
  EXPECT_EQ(times(), (std::vector<int>{1000, 3000}));
  EXPECT_EQ(changes.count(), 0);

  // The press selected the photo; pressing it again, selected, drags it.
  ASSERT_EQ(fTimeline.Selected(), 1000);
  QSignalSpy edits(&fTimeline, &TPhotoTimeline::OnEdit);
  // A drag shows the drop position as the current-time line...
  press(Qt::LeftButton, {150, 40});
  move({170, 40});
  EXPECT_EQ(fTimeline.CurrentTime(), 2000);
  move({305, 40});
  EXPECT_EQ(fTimeline.CurrentTime(), 3000);
  EXPECT_TRUE(Near(pixel(300, 60), cOrange));
  // ...and dropping on the other photo's marker replaces that photo.
  release(Qt::LeftButton, {305, 40});
  EXPECT_EQ(times(), (std::vector<int>{3000}));
  EXPECT_EQ(fTimeline.Project().FileNameAt(0), fRed);
  EXPECT_EQ(fTimeline.CurrentTime(), -1);
  EXPECT_EQ(fTimeline.Selected(), 3000);
  EXPECT_EQ(changes.count(), 1);
  ASSERT_EQ(edits.count(), 1);
  EXPECT_EQ(edits[0][1].toString(), QString("Move Photo"));
}

TEST_F(PhotoTimelineTest, PressingTheSelectedPhotoDragsItOntoAnotherMarker) {
  add({{1000, fRed}, {3000, fBlue}});
  QTest::mouseClick(&fTimeline, Qt::LeftButton, {}, {150, 40});
  ASSERT_EQ(fTimeline.Selected(), 1000);
  QSignalSpy edits(&fTimeline, &TPhotoTimeline::OnEdit);
  press(Qt::LeftButton, {150, 40});
  EXPECT_EQ(fTimeline.Selected(), 1000); // still selected while pressed
  move({170, 40});
  move({205, 40});
  EXPECT_EQ(fTimeline.CurrentTime(), 2000);
  release(Qt::LeftButton, {205, 40});
  EXPECT_EQ(times(), (std::vector<int>{2000, 3000}));
  EXPECT_EQ(fTimeline.Selected(), 2000);
  // The moved photo is drawn selected at its new place.
  EXPECT_TRUE(Near(pixel(201, 40), cOrange));
  ASSERT_EQ(edits.count(), 1);
  EXPECT_EQ(edits[0][1].toString(), QString("Move Photo"));
}

// Only what changes the project is named: clicks, presses and drags that
// end where they began record nothing; the close button deletes.
TEST_F(PhotoTimelineTest, OnlyRealChangesAreNamedAndTheCloseButtonDeletes) {
  add({{1000, fRed}, {3000, fBlue}});
  QSignalSpy edits(&fTimeline, &TPhotoTimeline::OnEdit);
  QSignalSpy changes(&fTimeline, &TPhotoTimeline::OnChange);
  QTest::mouseClick(&fTimeline, Qt::LeftButton, {}, {150, 40}); // select
  QTest::mouseClick(&fTimeline, Qt::LeftButton, {}, {150, 40}); // again
  QTest::mouseClick(&fTimeline, Qt::LeftButton, {}, {50, 40});  // empty space
  QTest::mouseClick(&fTimeline, Qt::RightButton, {}, {150, 40});
  // A drag that comes back to the photo's own marker.
  press(Qt::LeftButton, {150, 40});
  move({260, 40});
  move({120, 40});
  release(Qt::LeftButton, {120, 40});
  EXPECT_EQ(times(), (std::vector<int>{1000, 3000}));
  EXPECT_EQ(edits.count(), 0);
  EXPECT_EQ(changes.count(), 0);
  // The first box's close button (280, 5): pressed and released on it.
  press(Qt::LeftButton, {287, 8});
  release(Qt::LeftButton, {287, 8});
  EXPECT_EQ(times(), (std::vector<int>{3000}));
  ASSERT_EQ(edits.count(), 1);
  EXPECT_EQ(edits[0][1].toString(), QString("Delete"));
  EXPECT_EQ(changes.count(), 1);
}

TEST_F(PhotoTimelineTest, DraggingWithoutMarkersMovesNothing) {
  add({{1000, fRed}, {3000, fBlue}});
  fTimeline.SetMarkers(nullptr);
  QTest::mouseClick(&fTimeline, Qt::LeftButton, {}, {150, 40});
  press(Qt::LeftButton, {150, 40});
  move({250, 40});
  move({450, 40});
  EXPECT_EQ(fTimeline.CurrentTime(), -1);
  release(Qt::LeftButton, {450, 40});
  EXPECT_EQ(times(), (std::vector<int>{1000, 3000}));
}

TEST_F(PhotoTimelineTest, DeleteRemovesTheSelectedPhotoAndSelectsItsPredecessor) {
  add({{1000, fRed}, {3000, fBlue}, {5000, fRed}});
  QTest::mouseClick(&fTimeline, Qt::LeftButton, {}, {350, 40});
  ASSERT_EQ(fTimeline.Selected(), 3000);
  QSignalSpy changes(&fTimeline, &TPhotoTimeline::OnChange);
  QTest::keyClick(&fTimeline, Qt::Key_Delete);
  EXPECT_EQ(times(), (std::vector<int>{1000, 5000}));
  EXPECT_EQ(fTimeline.Selected(), 1000);
  EXPECT_EQ(changes.count(), 1);
  // The first photo has no predecessor: the next one takes the selection.
  QSignalSpy selected(&fTimeline, &TPhotoTimeline::OnSelected);
  QTest::keyClick(&fTimeline, Qt::Key_Delete);
  EXPECT_EQ(times(), (std::vector<int>{5000}));
  EXPECT_EQ(fTimeline.Selected(), 5000);
  ASSERT_EQ(selected.count(), 1);
  EXPECT_EQ(selected[0][1].toInt(), 5000);
  QTest::keyClick(&fTimeline, Qt::Key_Delete);
  EXPECT_TRUE(times().empty());
  EXPECT_EQ(fTimeline.Selected(), -1);
}

TEST_F(PhotoTimelineTest, DeletingScrollsToAPredecessorLeftOfTheView) {
  add({{1000, fRed}, {3000, fBlue}});
  fTimeline.SetPixelOffset(200);                                 // 2000 ms at the left edge
  QTest::mouseClick(&fTimeline, Qt::RightButton, {}, {150, 40}); // 3500 ms
  ASSERT_EQ(fTimeline.Selected(), 3000);
  QSignalSpy scrolls(&fTimeline, &TPhotoTimeline::OnScroll);
  fTimeline.DeletePhoto(3000);
  EXPECT_EQ(fTimeline.Selected(), 1000);
  EXPECT_EQ(fTimeline.TimeOffsetr(), 1000);
  ASSERT_EQ(scrolls.count(), 1);
  EXPECT_EQ(scrolls[0][1].toInt(), 100);
}

TEST_F(PhotoTimelineTest, ArrowsStepThroughPhotosAndBringThemIntoView) {
  add({{1000, fRed}, {3000, fBlue}, {9000, fRed}});
  QTest::mouseClick(&fTimeline, Qt::LeftButton, {}, {150, 40});
  QSignalSpy selected(&fTimeline, &TPhotoTimeline::OnSelected);
  QSignalSpy scrolls(&fTimeline, &TPhotoTimeline::OnScroll);
  QTest::keyClick(&fTimeline, Qt::Key_Left); // the first: nothing before it
  EXPECT_EQ(fTimeline.Selected(), 1000);
  QTest::keyClick(&fTimeline, Qt::Key_Right);
  EXPECT_EQ(fTimeline.Selected(), 3000);
  EXPECT_EQ(scrolls.count(), 0);
  // 9000 lies right of the view: it comes to the middle.
  QTest::keyClick(&fTimeline, Qt::Key_Right);
  EXPECT_EQ(fTimeline.Selected(), 9000);
  EXPECT_EQ(fTimeline.TimeOffsetr(), 6000);
  ASSERT_EQ(scrolls.count(), 1);
  EXPECT_EQ(scrolls[0][1].toInt(), 600);
  QTest::keyClick(&fTimeline, Qt::Key_Right); // the last: stays
  EXPECT_EQ(fTimeline.Selected(), 9000);
  // 3000 lies left of the view: it comes to the left edge.
  QTest::keyClick(&fTimeline, Qt::Key_Left);
  EXPECT_EQ(fTimeline.Selected(), 3000);
  EXPECT_EQ(fTimeline.TimeOffsetr(), 3000);
  EXPECT_EQ(selected.count(), 0); // arrows do not report
}

TEST_F(PhotoTimelineTest, CloseButtonHighlightsPressesAndDeletesOnRelease) {
  add({{1000, fRed}, {3000, fBlue}});
  // The first box is 100 .. 300: its button at 280, 5; (287, 8) is on its
  // disc, clear of the cross.
  const QColor rest = pixel(287, 8);
  move({287, 8});
  EXPECT_TRUE(Near(pixel(287, 8), QColor(232, 74, 60), 6));
  move({150, 40});
  EXPECT_TRUE(Near(pixel(287, 8), rest, 2));
  // Pressed, then released away from it: nothing is deleted.
  press(Qt::LeftButton, {287, 8});
  EXPECT_TRUE(Near(pixel(287, 9), QColor(168, 40, 30), 6));
  release(Qt::LeftButton, {150, 40});
  EXPECT_EQ(times(), (std::vector<int>{1000, 3000}));
  EXPECT_TRUE(Near(pixel(287, 8), rest, 2));
  // Pressed and released on it: the photo goes.
  press(Qt::LeftButton, {287, 8});
  release(Qt::LeftButton, {288, 9});
  EXPECT_EQ(times(), (std::vector<int>{3000}));
}

// A double click on a close button deletes its photo alone, though the box
// before it then reaches under the pointer with its own close button.
TEST_F(PhotoTimelineTest, ADoubleClickOnACloseButtonDeletesOnePhoto) {
  add({{1000, fRed}, {3000, fBlue}, {5000, fRed}});
  QSignalSpy edits(&fTimeline, &TPhotoTimeline::OnEdit);
  // The middle box is 300 .. 500, its button at 480, 5. The events of a
  // person's double click, as the window system delivers them.
  const QPoint at(487, 8);
  const std::pair<QEvent::Type, quint64> events[] = {{QEvent::MouseButtonPress, 1000},
                                                     {QEvent::MouseButtonRelease, 1060},
                                                     {QEvent::MouseButtonPress, 1180},
                                                     {QEvent::MouseButtonDblClick, 1180},
                                                     {QEvent::MouseButtonRelease, 1240}};
  for (const auto &[type, stamp] : events) {
    const bool down = type != QEvent::MouseButtonRelease;
    QMouseEvent event(type, at, fTimeline.mapToGlobal(at), Qt::LeftButton,
                      down ? Qt::LeftButton : Qt::NoButton, {});
    event.setTimestamp(stamp);
    QApplication::sendEvent(&fTimeline, &event);
  }
  EXPECT_EQ(times(), (std::vector<int>{1000, 5000}));
  EXPECT_EQ(edits.count(), 1);
}

TEST_F(PhotoTimelineTest, EffectBadgeMarksPhotosWithATransition) {
  registerBuiltinKinds();
  add({{1000, fRed}, {3000, fBlue}});
  // The badge's plate at (107, 60); the thumbnail frame lies under it.
  const QColor plain = pixel(110, 66);
  fTimeline.Project().EventAt(0)->SetTransition(CreateTransitionFromChoice(0));
  fTimeline.Project().Changed();
  const QColor badged = pixel(110, 66);
  EXPECT_FALSE(Near(plain, badged, 10));
  EXPECT_TRUE(Near(badged, QColor(0, 141, 172), 30));
}

TEST_F(PhotoTimelineTest, RangeShadingAndTheCurrentTimeLieOverThePhotos) {
  add({{1000, fRed}, {3000, fBlue}});
  const QColor inside = pixel(150, 40);
  fTimeline.SetStartTime(2000);
  fTimeline.SetStopTime(4000);
  EXPECT_EQ(fTimeline.Project().fStart, 2000);
  EXPECT_EQ(fTimeline.Project().fStop, 4000);
  const QImage image = controlstest::Grab(fTimeline);
  EXPECT_LT(image.pixelColor(150, 40).red(), inside.red() - 40);
  EXPECT_TRUE(Near(image.pixelColor(400, 2), QColor(85, 85, 85)));
  // The box's fill past the stop, darkened at alpha 64.
  EXPECT_TRUE(Near(image.pixelColor(450, 5), QColor(173, 178, 178)));
  fTimeline.SetCurrentTime(2500);
  EXPECT_TRUE(Near(pixel(250, 70), cOrange));
  fTimeline.SetCurrentTime(-1);
  EXPECT_FALSE(Near(pixel(250, 70), cOrange));
}

TEST_F(PhotoTimelineTest, AccessibilityTellsThePhotosAndTheSelection) {
  add({{1000, fRed}, {63000, fBlue}});
  QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&fTimeline);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->text(QAccessible::Name), QString("Photo timeline"));
  EXPECT_EQ(face->text(QAccessible::Value), QString("2 photos, selected photo at 1:03"));
  QTest::mouseClick(&fTimeline, Qt::RightButton, {}, {50, 40});
  EXPECT_EQ(face->text(QAccessible::Value), QString("2 photos"));
}

TEST_F(PhotoTimelineTest, ArrowsHomeAndEndSelectEvenWithNothingSelected) {
  add({{1000, fRed}, {3000, fBlue}, {9000, fRed}});
  // The view shows 0 .. 6000 ms: the last photo lies right of it and comes
  // to the middle when selected.
  struct {
    Qt::Key key;
    int selected, offset;
  } cases[] = {
      {Qt::Key_Right, 1000, 0},
      {Qt::Key_Home, 1000, 0},
      {Qt::Key_Left, 9000, 6000},
      {Qt::Key_End, 9000, 6000},
  };
  for (const auto &c : cases) {
    fTimeline.SetPixelOffset(0);
    QTest::mouseClick(&fTimeline, Qt::LeftButton, {}, {50, 40}); // empty space
    ASSERT_EQ(fTimeline.Selected(), -1);
    QTest::keyClick(&fTimeline, c.key);
    EXPECT_EQ(fTimeline.Selected(), c.selected) << c.key;
    EXPECT_EQ(fTimeline.TimeOffsetr(), c.offset) << c.key;
  }
  // With a selection: Home and End go to the first and the last, the first
  // scrolled back to the left edge.
  QTest::keyClick(&fTimeline, Qt::Key_Home);
  EXPECT_EQ(fTimeline.Selected(), 1000);
  EXPECT_EQ(fTimeline.TimeOffsetr(), 1000);
  QTest::keyClick(&fTimeline, Qt::Key_Right);
  QTest::keyClick(&fTimeline, Qt::Key_End);
  EXPECT_EQ(fTimeline.Selected(), 9000);
  // An empty timeline has nothing to select.
  fTimeline.Project().Clear();
  fTimeline.ResetView();
  QTest::keyClick(&fTimeline, Qt::Key_Right);
  QTest::keyClick(&fTimeline, Qt::Key_End);
  EXPECT_EQ(fTimeline.Selected(), -1);
}

TEST_F(PhotoTimelineTest, MenuKeyAndShiftF10AskForTheMenuAtTheSelectedPhoto) {
  add({{1000, fRed}, {3000, fBlue}});
  fTimeline.setContextMenuPolicy(Qt::CustomContextMenu);
  QSignalSpy asked(&fTimeline, &QWidget::customContextMenuRequested);
  // Nothing selected: nowhere to open it.
  QTest::mouseClick(&fTimeline, Qt::LeftButton, {}, {50, 40});
  ASSERT_EQ(fTimeline.Selected(), -1);
  asked.clear();
  QTest::keyClick(&fTimeline, Qt::Key_Menu);
  EXPECT_EQ(asked.count(), 0);
  QTest::keyClick(&fTimeline, Qt::Key_Right);
  QTest::keyClick(&fTimeline, Qt::Key_Right);
  ASSERT_EQ(fTimeline.Selected(), 3000);
  const auto checkAt = [&](int rCount) {
    ASSERT_EQ(asked.count(), rCount);
    const QPoint at = asked.last()[0].toPoint();
    // The box from 300 to past the right edge: the middle of its visible part.
    EXPECT_EQ(fTimeline.PhotoTimeAt(at.x()), 3000);
    EXPECT_NEAR(at.x(), 450, 1);
    EXPECT_NEAR(at.y(), 40, 1);
  };
  QTest::keyClick(&fTimeline, Qt::Key_Menu);
  checkAt(1);
  QTest::keyClick(&fTimeline, Qt::Key_F10, Qt::ShiftModifier);
  checkAt(2);
  QTest::keyClick(&fTimeline, Qt::Key_F10); // F10 alone belongs to the menu bar
  EXPECT_EQ(asked.count(), 2);
  // Where the platform turns the Menu key into a keyboard context-menu event
  // (at a meaningless point) before its key press, the menu is asked once.
  QContextMenuEvent fromKeys(QContextMenuEvent::Keyboard, QPoint(0, 0));
  QCoreApplication::sendEvent(&fTimeline, &fromKeys);
  checkAt(3);
  QTest::keyClick(&fTimeline, Qt::Key_Menu);
  EXPECT_EQ(asked.count(), 3);
  QTest::keyClick(&fTimeline, Qt::Key_Menu);
  checkAt(4);
  // A right click keeps asking at the pointer.
  QContextMenuEvent fromMouse(QContextMenuEvent::Mouse, QPoint(150, 30));
  QCoreApplication::sendEvent(&fTimeline, &fromMouse);
  ASSERT_EQ(asked.count(), 5);
  EXPECT_EQ(asked.last()[0].toPoint(), QPoint(150, 30));
}

TEST_F(PhotoTimelineTest, FocusFrameShowsInTheHighlightColourOnlyWithTheFocus) {
  add({{1000, fRed}, {3000, fBlue}});
  const QColor highlight = fTimeline.palette().color(QPalette::Highlight);
  fTimeline.setFocus();
  ASSERT_TRUE(fTimeline.hasFocus());
  QImage image = controlstest::Grab(fTimeline);
  // Two pixels deep on every edge, over the empty ground and the photos.
  for (QPoint p : {QPoint(50, 0), QPoint(50, 1), QPoint(350, 0), QPoint(350, 79), QPoint(350, 78),
                   QPoint(0, 40), QPoint(1, 40), QPoint(599, 40), QPoint(598, 40)})
    EXPECT_TRUE(Near(image.pixelColor(p), highlight)) << p.x() << "," << p.y();
  EXPECT_FALSE(Near(image.pixelColor(50, 2), highlight));
  fTimeline.clearFocus();
  image = controlstest::Grab(fTimeline);
  for (QPoint p : {QPoint(50, 0), QPoint(50, 1), QPoint(0, 40), QPoint(1, 40), QPoint(598, 40)})
    EXPECT_FALSE(Near(image.pixelColor(p), highlight, 20)) << p.x() << "," << p.y();
}

TEST_F(PhotoTimelineTest, ADarkPaletteGivesADarkTimelineAndTheLightOneTheUsualColours) {
  add({{1000, fRed}, {3000, fBlue}});
  fTimeline.clearFocus();
  QImage image = controlstest::Grab(fTimeline);
  EXPECT_TRUE(Near(image.pixelColor(50, 40), cWhite));
  EXPECT_TRUE(Near(image.pixelColor(103, 40), cBoxPen));
  EXPECT_TRUE(Near(image.pixelColor(104, 40), cBoxFill));
  EXPECT_TRUE(Near(image.pixelColor(100, 5), QColor(128, 128, 128))); // a marker

  QPalette dark = fTimeline.palette();
  dark.setColor(QPalette::Base, QColor(30, 30, 30));
  dark.setColor(QPalette::Window, QColor(45, 45, 45));
  dark.setColor(QPalette::Text, QColor(230, 230, 230));
  dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
  dark.setColor(QPalette::Highlight, QColor(60, 130, 220));
  fTimeline.setPalette(dark);
  image = controlstest::Grab(fTimeline);
  EXPECT_TRUE(Near(image.pixelColor(50, 40), QColor(30, 30, 30))); // the ground
  EXPECT_LT(image.pixelColor(104, 40).lightness(), 90);            // a box's fill
  EXPECT_GT(image.pixelColor(100, 5).lightness(), 90);             // a marker still shows
  EXPECT_FALSE(Near(image.pixelColor(104, 40), cBoxFill, 40));
}

// Every control of the timeline is reached with Tab.
TEST(TimelineControlsFocus, TabReachesRulerWaveformAndTimeline) {
  controlstest::tTempHomeC home;
  QWidget window;
  auto *layout = new QVBoxLayout(&window);
  auto *button = new QPushButton("Before", &window);
  auto *ruler = new TScaleRuler(&window);
  auto *wave = new TGraphicSound(&window);
  auto *timeline = new TPhotoTimeline(&window);
  for (QWidget *widget : std::initializer_list<QWidget *>{button, ruler, wave, timeline})
    layout->addWidget(widget);
  window.resize(400, 300);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  button->setFocus();
  for (QWidget *next : std::initializer_list<QWidget *>{ruler, wave, timeline}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next) << next->metaObject()->className();
  }
  // Named for screen readers, and told how the keys work.
  for (QWidget *widget : std::initializer_list<QWidget *>{ruler, wave, timeline}) {
    EXPECT_FALSE(widget->accessibleName().isEmpty());
    EXPECT_TRUE(widget->accessibleDescription().contains("Home"))
        << widget->accessibleName().toStdString();
  }
}
