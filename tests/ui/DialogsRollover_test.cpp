// The ruler's rollover hints: a real ruler reports what lies under a real
// pointer, and the hint window follows the rules of the main window.

#include "support/TestApp.h"
#include "ui/controls/TScaleRuler.h"
#include "ui/dialogs/THintWindow.h"
#include "ui/dialogs/TRolloverHint.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace controls;

TEST(RolloverTextTest, OnlyTheGripsHaveATextEach) {
  const std::vector<std::pair<tDragObjectE, QString>> cases = {
      {eStartGrip, "Video start marker"},
      {eStopGrip, "Video stop marker"},
      {eCurrentGrip, "Playback marker"},
      {eMarker, ""},
      {eNoDrag, ""},
  };
  for (const auto &[object, text] : cases)
    EXPECT_EQ(RolloverText(object), text) << int(object);
}

namespace {

class RolloverHintTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (int t = 0; t <= 9000; t += 1000)
      fRuler->Markers().Add(t, 0);
    fWindow.setGeometry(50, 60, 420, 60);
    fRuler->setGeometry(10, 10, 400, 24); // 10 ms per pixel
    fRuler->SetStartTime(2000);
    fRuler->SetStopTime(3500);
    fRuler->SetCurrentTime(1000);
    QObject::connect(fRuler, &TScaleRuler::OnRollover, &fWindow,
                     [this](TScaleRuler *rSender, tDragObjectE rObject, int rX, int rY) {
                       fRollover.Rollover(rSender, rObject, rX, rY);
                     });
    fWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fWindow));
  }
  void move(QPoint rAt) { QTest::mouseMove(fRuler, rAt); }
  THintWindow *hint() { return fRollover.Window(); }

  QWidget fWindow;
  TScaleRuler *fRuler = new TScaleRuler(&fWindow);
  TRolloverHint fRollover{&fWindow};
};

} // namespace

TEST_F(RolloverHintTest, AGripGetsItsHintBelowThePointerPlacedOncePerGrip) {
  const QPoint start = fRuler->Layout().StartGripRect().center();
  move(start);
  ASSERT_TRUE(hint()->isVisible());
  EXPECT_EQ(hint()->Text(), "Video start marker");
  EXPECT_EQ(hint()->accessibleName(), "Video start marker");
  EXPECT_EQ(hint()->pos(), fRuler->mapToGlobal(start + QPoint(0, 16)));
  const QFontMetrics metrics(hint()->font());
  EXPECT_EQ(hint()->size(),
            QSize(metrics.horizontalAdvance("Video start marker") + 10, metrics.height()));
  // Tool-tip colours: the ground at the right end, past the text.
  const QImage picture = hint()->grab().toImage();
  EXPECT_EQ(picture.pixelColor(picture.width() - 3, picture.height() / 2).rgb(),
            hint()->palette().color(QPalette::ToolTipBase).rgb());
  EXPECT_EQ(hint()->palette().color(QPalette::ToolTipBase),
            fWindow.palette().color(QPalette::ToolTipBase));

  // Moving over the same grip leaves the hint where it is.
  move(start + QPoint(1, 1));
  EXPECT_EQ(hint()->pos(), fRuler->mapToGlobal(start + QPoint(0, 16)));

  // Another grip: its text, at the new spot.
  const QPoint current = fRuler->Layout().CurrentGripRect().center();
  move(current);
  EXPECT_TRUE(hint()->isVisible());
  EXPECT_EQ(hint()->Text(), "Playback marker");
  EXPECT_EQ(hint()->pos(), fRuler->mapToGlobal(current + QPoint(0, 16)));
  const QPoint stop = fRuler->Layout().StopGripRect().center();
  move(stop);
  EXPECT_EQ(hint()->Text(), "Video stop marker");

  // Nothing under the pointer hides it; back on the same grip, it shows
  // again.
  move({370, 20});
  EXPECT_FALSE(hint()->isVisible());
  move(stop);
  EXPECT_TRUE(hint()->isVisible());
  EXPECT_EQ(hint()->Text(), "Video stop marker");
  // Leaving the ruler hides it.
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(fRuler, &leave);
  EXPECT_FALSE(hint()->isVisible());
}
