// Playing the music, zooming and scrolling in step, the ruler's selection
// and set buttons, its rollover texts and the first-use pop-ups.

#include "support/MainFixture.h"
#include "support/TestApp.h"

#include "ui/controls/TGraphicSound.h"
#include "ui/controls/TPhotoTimeline.h"
#include "ui/controls/TScaleRuler.h"
#include "ui/dialogs/TBalloon.h"
#include "ui/dialogs/TFirstUseHelp.h"
#include "ui/preview/TimeText.h"

#include "project/Project.h"
#include "project/options/Options.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

// Drives a main window holding the loaded sample project with synthetic clicks and keys, and
// checks that waveform, ruler and photo timeline agree. Tests start from Open, then look controls
// up by object name. Typically one view or control is changed and the result is read back from the
// others, so a lost connection between them shows as a differing scale, offset or time. Within a
// looped test the window keeps its state from case to case, except in the pop-up test, which
// destroys it after each case.
class MainPlayback : public tMainFixtureC {
protected:
  // Hides the fixture's own Open. It returns a reference, so it cannot use ASSERT: a failed load
  // is recorded, yet the calling test runs on.
  TMain &Open() {
    WriteOptionBool("DisableWizard", true);
    TMain &main = MakeMain();
    EXPECT_TRUE(OpenLoaded(CopySample()));
    return main;
  }
};

TEST_F(MainPlayback, ZoomButtonsAndSliderFollowTheRules) {
  TMain &main = Open();
  TGraphicSound *wave = main.GraphicSound();
  auto *in = Child<QPushButton>("fZoomInBtn");
  auto *out = Child<QPushButton>("fZoomOutBtn");
  struct tCaseR {
    double fFrom;
    bool fIn;
    double fTo;
  };
  // The step depends on the scale: 12 goes in to 10, 7 to 6, and 25 straight to 20. Out from 21
  // stays at 21, and in from 0.1 gives 0.5.
  const tCaseR cases[] = {{7.0, true, 6.0},  {0.6, true, 0.1},  {0.1, true, 0.5},
                          {0.1, false, 1.0}, {19, false, 21},   {21, false, 21},
                          {25, true, 20},    {4.5, false, 5.0}, {12, true, 10}};
  for (const tCaseR &c : cases) {
    SCOPED_TRACE(testing::Message() << c.fFrom << (c.fIn ? " in" : " out"));
    wave->SetScale(c.fFrom);
    QTest::mouseClick(c.fIn ? in : out, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(wave->Scale(), c.fTo);
    EXPECT_DOUBLE_EQ(main.ScaleRuler()->Scale(), c.fTo);
    EXPECT_DOUBLE_EQ(main.PhotoTimeline()->Scale(), c.fTo);
    // The slider holds the scale times 20 within 5 to 400: 6.0 gives 120, but 0.1 gives 2, held at
    // 5, and 21 gives 420, held at 400. The held value must not flow back into the scale, or 0.1
    // would turn into 0.25 and 21 into 20.
    EXPECT_EQ(Child<QSlider>("fTrackBar")->value(),
              std::clamp(int(std::lround(c.fTo * 20)), 5, 400));
    EXPECT_EQ(Child<QScrollBar>("fScrollBar")->maximum(), wave->TotalWidth());
  }
  // The slider's position over 20.
  auto *slider = Child<QSlider>("fTrackBar");
  slider->setFocus();
  // 100 stands for scale 5.0 and one arrow step for 0.05, so the key must end at 5.05.
  slider->setValue(100);
  QTest::keyClick(slider, Qt::Key_Right);
  EXPECT_EQ(slider->value(), 101);
  EXPECT_DOUBLE_EQ(wave->Scale(), 101 / 20.0);
}

TEST_F(MainPlayback, ScrollingMovesTheViewsTogether) {
  TMain &main = Open();
  main.GraphicSound()->SetScale(5);
  auto *bar = Child<QScrollBar>("fScrollBar");
  bar->setValue(300);
  EXPECT_EQ(main.GraphicSound()->PixelOffset(), 300);
  EXPECT_EQ(main.ScaleRuler()->PixelOffset(), 300);
  EXPECT_EQ(main.PhotoTimeline()->PixelOffset(), 300);
  // Beyond the last page the bar goes back to it.
  const int limit = main.GraphicSound()->TotalWidth() - main.GraphicSound()->width();
  // The maximum is the whole width, one view more than the last valid offset. No events run
  // between these lines, so the bar has to correct itself inside setValue.
  bar->setValue(bar->maximum());
  EXPECT_EQ(bar->value(), limit);
  EXPECT_EQ(main.ScaleRuler()->PixelOffset(), limit);
}

TEST_F(MainPlayback, PlayingPagesTheViewAndPauses) {
  TMain &main = Open();
  TGraphicSound *wave = main.GraphicSound();
  // About a second and a half in view.
  wave->SetScale(1.5);
  // Starting at zero makes the first offset above zero the first page turn, which the wait below
  // relies on.
  wave->SetTimeOffset(0);
  auto *play = Child<QPushButton>("fPlayBtn");
  auto *pause = Child<QPushButton>("fPauseBtn");
  QTest::mouseClick(play, Qt::LeftButton);
  EXPECT_TRUE(main.IsPlaying());
  EXPECT_TRUE(pause->isVisible());
  EXPECT_FALSE(play->isVisible());
  // The scale is milliseconds per pixel: a wave 1000 pixels wide at 1.5 shows 1500 ms.
  const int span = int(wave->width() * wave->Scale());
  ASSERT_TRUE(testapp::WaitUntil([&] { return wave->TimeOffset() > 0; }, 20000));
  // Paged: the position that left the view stands at its left edge.
  EXPECT_GE(wave->TimeOffset(), span);
  EXPECT_LE(wave->TimeOffset(), wave->CurrentTime());
  EXPECT_EQ(main.ScaleRuler()->PixelOffset(), wave->PixelOffset());
  EXPECT_EQ(main.PhotoTimeline()->PixelOffset(), wave->PixelOffset());
  EXPECT_EQ(main.ScaleRuler()->CurrentTime(), wave->CurrentTime());
  // Space is the window's shortcut, or presses the focused button (Pause
  // here, taking the focus from Play): the loading box had the focus last.
  main.activateWindow();
  // Without an active window focusWidget() may be null, and the key would then test only the
  // shortcut.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  QWidget *focus = QApplication::focusWidget();
  QTest::keyClick(focus ? focus : &main, Qt::Key_Space);
  EXPECT_FALSE(main.IsPlaying());
  EXPECT_TRUE(play->isVisible());
  const int stoppedAt = wave->CurrentTime();
  // Events go on running here, so a player that had not really stopped would move the position
  // past stoppedAt.
  testapp::ProcessFor(300);
  EXPECT_EQ(wave->CurrentTime(), stoppedAt);
}

TEST_F(MainPlayback, JumpsAndThePositionDisplay) {
  TMain &main = Open();
  TGraphicSound *wave = main.GraphicSound();
  const int duration = wave->Duration();
  QTest::mouseClick(Child<QPushButton>("fEndBtn"), Qt::LeftButton);
  // End is expected at a fixed time of the sample, not at the music's duration, which only feeds
  // the right half of the label.
  EXPECT_EQ(main.ScaleRuler()->CurrentTime(), 40000);
  EXPECT_EQ(main.PhotoTimeline()->CurrentTime(), 40000);
  EXPECT_EQ(Child<QLabel>("fPositionLbl")->text(), TimeText(40000) + "/" + TimeText(duration));
  QTest::mouseClick(Child<QPushButton>("fBeginBtn"), Qt::LeftButton);
  EXPECT_EQ(wave->CurrentTime(), 0);
  EXPECT_EQ(Child<QLabel>("fPositionLbl")->text(), "0:00/" + TimeText(duration));
}

TEST_F(MainPlayback, SetButtonsPutTheRulerInAModeUntilItsClicked) {
  TMain &main = Open();
  TScaleRuler *ruler = main.ScaleRuler();
  auto *setStart = Child<QPushButton>("fSetStartBtn");
  auto *setStop = Child<QPushButton>("fSetStopBtn");
  struct tCaseR {
    QPushButton *fButton;
    int fMode, fTime;
  };
  // Mode 1 waits for the start and 2 for the stop; 0 is no mode.
  const tCaseR cases[] = {{setStart, 1, 8000}, {setStop, 2, 20000}};
  for (const tCaseR &c : cases) {
    SCOPED_TRACE(c.fMode);
    QTest::mouseClick(c.fButton, Qt::LeftButton);
    EXPECT_TRUE(c.fButton->isChecked());
    EXPECT_EQ(ruler->Mode(), c.fMode);
    // The x comes from the photo timeline, so the click hits the right time only while ruler and
    // timeline share scale and offset.
    QTest::mouseClick(ruler, Qt::LeftButton, Qt::NoModifier,
                      QPoint(main.PhotoTimeline()->TimeToX(c.fTime), ruler->height() / 2));
    // One click uses the mode up. If it stayed, the next click on the ruler would set the time
    // again.
    EXPECT_EQ(ruler->Mode(), 0);
    EXPECT_FALSE(setStart->isChecked());
    EXPECT_FALSE(setStop->isChecked());
  }
  // Read after both clicks, so this also shows that setting the stop left the start alone.
  EXPECT_EQ(main.PhotoTimeline()->StartTime(), 8000);
  EXPECT_EQ(main.GraphicSound()->StartTime(), 8000);
  EXPECT_EQ(main.Project().fStart, 8000);
  EXPECT_EQ(main.PhotoTimeline()->StopTime(), 20000);
  EXPECT_EQ(main.Project().fStop, 20000);
  EXPECT_TRUE(main.IsChanged());
  // One button down releases the other.
  QTest::mouseClick(setStart, Qt::LeftButton);
  // No ruler click comes between the two presses, so the mode has to go straight from 1 to 2.
  QTest::mouseClick(setStop, Qt::LeftButton);
  EXPECT_FALSE(setStart->isChecked());
  EXPECT_EQ(ruler->Mode(), 2);
}

TEST_F(MainPlayback, RulerRolloverTexts) {
  TMain &main = Open();
  TScaleRuler *ruler = main.ScaleRuler();
  main.GraphicSound()->SetTimeOffset(0);
  ruler->SetCurrentTime(2000);
  ruler->SetStopTime(6000);
  // The layout is a copy, so it is taken only after the times are set; an earlier one would hold
  // the grips' old places.
  const controls::tRulerLayoutC layout = ruler->Layout();
  struct tCaseR {
    QPoint fPoint;
    QString fText;
  };
  // The last point, at 4250 ms, lies between the playback marker at 2000 and the stop marker at
  // 6000. Coming after the grips, it also checks that the previous text is cleared.
  const tCaseR cases[] = {
      {layout.StartGripRect().center(), "Video start marker"},
      {layout.StopGripRect().center(), "Video stop marker"},
      {layout.CurrentGripRect().center(), "Playback marker"},
      {QPoint(main.PhotoTimeline()->TimeToX(4250), ruler->height() / 2), ""},
  };
  for (const tCaseR &c : cases) {
    SCOPED_TRACE(c.fText.toStdString());
    QTest::mouseMove(ruler, c.fPoint);
    EXPECT_EQ(main.RolloverText(), c.fText);
  }
}

TEST_F(MainPlayback, APopupIsShownOnceAndNotWhenSwitchedOff) {
  struct tCaseR {
    const char *fName;
    bool fShowPopups, fAlreadyShown, fShown;
  };
  const tCaseR cases[] = {{"first time", true, false, true},
                          {"shown before", true, true, false},
                          {"switched off", false, false, false}};
  for (const tCaseR &c : cases) {
    SCOPED_TRACE(c.fName);
    WriteOptionBool("ShowPopups", c.fShowPopups);
    // Only the "Set Start" pop-up is in play: the others (the loaded music's
    // among them) would come whenever loading ends, which a slow machine
    // stretches past the click.
    for (int kind = 0; kind < 6; ++kind)
      SetPopupShown(kind);
    // Written both ways in each case, because the first case leaves the pop-up marked as shown.
    WriteOptionBool("Popup-6", c.fAlreadyShown);
    TMain &main = Open();
    QTest::mouseClick(Child<QPushButton>("fSetStartBtn"), Qt::LeftButton);
    // The kind is noted even when nothing will show; only the pending state depends on the
    // options.
    EXPECT_EQ(main.PopupKind(), 6);
    EXPECT_EQ(main.IsPopupPending(), c.fShown);
    testapp::ProcessFor(700);
    EXPECT_FALSE(main.IsPopupPending());
    // Showing sets the mark and an earlier mark stays, but a pop-up held back by the switch must
    // not be marked: the third case expects false.
    EXPECT_EQ(IsPopupShown(6), c.fShown || c.fAlreadyShown);
    TBalloon *balloon = main.FirstUseHelp()->Balloon();
    EXPECT_EQ(balloon->isVisible(), c.fShown);
    if (c.fShown)
      EXPECT_EQ(balloon->Text(), "Now, click on this ruler where you want your video to start.");
    // The next case needs a window built under its own options. main and balloon dangle from here
    // on.
    fMain.reset();
  }
}

TEST_F(MainPlayback, RulerPopupSetsTimesAtItsPoint) {
  TMain &main = Open();
  TScaleRuler *ruler = main.ScaleRuler();
  auto *popup = Child<QMenu>("fRulerPopup");
  struct tCaseR {
    const char *fItem;
    int fAimedAt, fExpected;
    // Names the getter of the one ruler time that the item changes, so a single loop can check all
    // three.
    int (TScaleRuler::*fTime)() const;
  };
  // Beats lie every 500 ms: each item takes the nearest.
  const tCaseR cases[] = {{"fRulerSetStartItem", 6100, 6000, &TScaleRuler::StartTime},
                          {"fRulerSetStopItem", 9400, 9500, &TScaleRuler::StopTime},
                          {"fRulerSetPlayItem", 7900, 8000, &TScaleRuler::CurrentTime}};
  // Rounding goes both ways: 6100 falls to 6000, while 9400 rises to 9500 and 7900 to 8000.
  // Cutting down would give 9000 and 7500.
  for (const tCaseR &c : cases) {
    SCOPED_TRACE(c.fItem);
    QTest::mouseClick(ruler, Qt::RightButton, Qt::NoModifier,
                      QPoint(main.PhotoTimeline()->TimeToX(c.fAimedAt), ruler->height() / 2));
    ASSERT_TRUE(testapp::WaitUntil([&] { return popup->isVisible(); }, 2000));
    Item(c.fItem)->trigger();
    // Triggering the action directly does not close the menu. Left open, it would satisfy the next
    // case's wait before the new right click had taken effect.
    popup->hide();
    EXPECT_EQ((ruler->*c.fTime)(), c.fExpected);
  }
  EXPECT_EQ(main.PhotoTimeline()->StartTime(), 6000);
  EXPECT_EQ(main.GraphicSound()->StopTime(), 9500);
  EXPECT_EQ(main.GraphicSound()->CurrentTime(), 8000);
}
