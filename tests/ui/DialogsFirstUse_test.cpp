// The first-use pop-ups: the rules on their own with the options in a
// temporary settings file, the balloon's placement, and the balloon shown
// offscreen with its chime recorded by the null sound output.

#include "output/audio/NullSoundOutput.h"
#include "project/options/ExRegistry.h"
#include "project/options/Options.h"
#include "support/TestApp.h"
#include "ui/dialogs/BalloonLayout.h"
#include "ui/dialogs/FirstUsePopups.h"
#include "ui/dialogs/TBalloon.h"
#include "ui/dialogs/TFirstUseHelp.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace dialogs;

namespace {

class FirstUseTest : public ::testing::Test {
protected:
  void SetUp() override { SetSettingsFile(fDir.filePath("settings.ini")); }
  void TearDown() override { SetSettingsFile(QString()); }
  QTemporaryDir fDir;
};

} // namespace

TEST_F(FirstUseTest, RequestRules) {
  // "ShowPopups" absent, on or off; whether "Popup-n" is already set;
  // whether the window has a spot to point at.
  enum tShowE { eAbsent, eOn, eOff };
  struct tCaseR {
    tShowE fShow;
    bool fShownBefore;
    bool fHasPoint;
    bool fPending;
  };
  const std::vector<tCaseR> cases = {
      {eAbsent, false, true, true}, {eOn, false, true, true},   {eOff, false, true, false},
      {eOn, true, true, false},     {eOn, false, false, false}, {eAbsent, true, false, false},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const tCaseR &c = cases[i];
    QTemporaryDir dir;
    SetSettingsFile(dir.filePath("settings.ini"));
    if (c.fShow != eAbsent)
      WriteOptionBool("ShowPopups", c.fShow == eOn);
    if (c.fShownBefore)
      SetPopupShown(eDropPhotos);
    tFirstUsePopupsC popups;
    const std::optional<QPoint> point =
        c.fHasPoint ? std::optional<QPoint>(QPoint(30, 40)) : std::nullopt;
    EXPECT_EQ(popups.Request(eDropPhotos, point), c.fPending) << "case " << i;
    EXPECT_EQ(popups.LastKind(), int(eDropPhotos)) << "case " << i;
    const std::optional<tPopupR> taken = popups.Take();
    ASSERT_EQ(taken.has_value(), c.fPending) << "case " << i;
    EXPECT_EQ(IsPopupShown(eDropPhotos), c.fPending || c.fShownBefore) << "case " << i;
    if (!taken)
      continue;
    EXPECT_EQ(taken->fKind, int(eDropPhotos));
    EXPECT_EQ(taken->fPoint, QPoint(30, 40));
    EXPECT_EQ(taken->fText, tFirstUsePopupsC::Text(eDropPhotos));
    // Taken once: not pending any more, and never again.
    EXPECT_FALSE(popups.Take());
    EXPECT_FALSE(popups.Request(eDropPhotos, QPoint(1, 1))) << "case " << i;
  }
}

TEST_F(FirstUseTest, ARefusedRequestLeavesThePendingOneAndTurningOffDropsIt) {
  SetPopupShown(ePickMusic);
  tFirstUsePopupsC popups;
  ASSERT_TRUE(popups.Request(ePhotoDropped, QPoint(100, 200)));
  // Already shown: refused; the photo's tip stays pending where it was.
  EXPECT_FALSE(popups.Request(ePickMusic, QPoint(5, 5)));
  EXPECT_EQ(popups.LastKind(), int(ePickMusic));
  std::optional<tPopupR> taken = popups.Take();
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->fKind, int(ePhotoDropped));
  EXPECT_EQ(taken->fPoint, QPoint(100, 200));
  EXPECT_FALSE(IsPopupShown(eDropPhotos));

  // "Popup Assistance" turned off before the tick: nothing is shown or
  // marked, and the tip can still come once they are on again.
  ASSERT_TRUE(popups.Request(eClickStart, QPoint(1, 2)));
  tFirstUsePopupsC::SetShowPopups(false);
  EXPECT_FALSE(popups.Take());
  EXPECT_FALSE(IsPopupShown(eClickStart));
  tFirstUsePopupsC::SetShowPopups(true);
  EXPECT_FALSE(popups.Take()) << "dropped, not kept";
  EXPECT_TRUE(popups.Request(eClickStart, QPoint(1, 2)));
}

TEST_F(FirstUseTest, WhatTheTimerAndAClosedBalloonAskFor) {
  struct tCaseR {
    bool fMusic, fPhotos;
    int fKind;
  };
  for (const tCaseR &c : std::vector<tCaseR>{{false, false, ePickMusic},
                                             {true, false, eDropPhotos},
                                             {true, true, -1},
                                             {false, true, -1}})
    EXPECT_EQ(tFirstUsePopupsC::FirstUseKind(c.fMusic, c.fPhotos), c.fKind)
        << c.fMusic << c.fPhotos;
  for (int kind = 0; kind < ePopupKindCount; ++kind) {
    EXPECT_EQ(tFirstUsePopupsC::FollowUp(kind), kind == ePhotoDropped ? eConfigureEffect : -1);
    EXPECT_FALSE(tFirstUsePopupsC::Text(kind).isEmpty()) << kind;
  }
  EXPECT_TRUE(tFirstUsePopupsC::Text(ePopupKindCount).isEmpty());
  EXPECT_FALSE(tFirstUsePopupsC().Request(ePopupKindCount, QPoint()));
}

TEST(BalloonLayoutTest, TheTailPointsAtTheSpotAndTheBodyStaysOnTheScreen) {
  const QRect screen(0, 0, 800, 600);
  const QSize body(300, 60);
  struct tCaseR {
    QPoint fTip;
    bool fTailUp;
    QPoint fTipShown; // where the tail's tip lands on the screen
  };
  const std::vector<tCaseR> cases = {
      {{200, 100}, true, {200, 100}},  // room below
      {{200, 526}, true, {200, 526}},  // just fits below (526 + 74 = 600)
      {{200, 527}, false, {200, 527}}, // one more pixel: above
      {{790, 100}, true, {783, 100}},  // pushed left; the tail stops short of the corner
      {{3, 300}, true, {17, 300}},     // pushed right, likewise
      {{400, 30}, true, {400, 30}},    // no room above either
  };
  for (const tCaseR &c : cases) {
    const tBalloonGeometryR g = LayoutBalloon(c.fTip, body, screen);
    EXPECT_EQ(g.fTailUp, c.fTailUp) << c.fTip.x() << "," << c.fTip.y();
    EXPECT_EQ(g.fWindow.topLeft() + g.fTailTip, c.fTipShown) << c.fTip.x() << "," << c.fTip.y();
    EXPECT_TRUE(screen.contains(g.fWindow)) << c.fTip.x() << "," << c.fTip.y();
    EXPECT_EQ(g.fBody.size(), body);
    EXPECT_EQ(g.fWindow.height(), body.height() + kTailHeight);
    // The body lies on the side the tail leaves.
    EXPECT_EQ(g.fBody.top(), c.fTailUp ? kTailHeight : 0);
  }
}

namespace {

class FirstUseHelpTest : public FirstUseTest {
protected:
  void SetUp() override {
    FirstUseTest::SetUp();
    auto output = std::make_unique<tNullSoundOutputC>(true);
    fSound = output.get();
    fWindow.setGeometry(100, 100, 500, 300);
    fWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fWindow));
    fHelp = new TFirstUseHelp(&fWindow, std::move(output));
  }
  // Waits for the balloon: the next tick, with room for a loaded machine.
  bool BalloonShown() {
    return testapp::WaitUntil([&] { return fHelp->Balloon()->isVisible(); }, 5000);
  }
  size_t Chimes() const { return fSound->Blocks().size(); }

  QWidget fWindow;
  TFirstUseHelp *fHelp = nullptr; // owned by the window
  tNullSoundOutputC *fSound = nullptr;
};

} // namespace

TEST_F(FirstUseHelpTest, ABalloonWithItsChimeOnTheNextTickAndTheFollowUpAfterClosing) {
  QSignalSpy shown(fHelp, &TFirstUseHelp::Shown);
  QSignalSpy closed(fHelp, &TFirstUseHelp::Closed);
  // The window asks for the follow-up at its spot, as the main window does.
  const QPoint effectsMenu = TFirstUseHelp::CentreOf(&fWindow);
  QObject::connect(fHelp, &TFirstUseHelp::Closed, &fWindow, [&](int rKind) {
    if (tFirstUsePopupsC::FollowUp(rKind) >= 0)
      fHelp->Request(tFirstUsePopupsC::FollowUp(rKind), effectsMenu);
  });
  const QPoint photo = TFirstUseHelp::BesidePhoto(&fWindow, 100);
  EXPECT_EQ(photo, fWindow.mapToGlobal(QPoint(120, 150)));
  ASSERT_TRUE(fHelp->Request(ePhotoDropped, photo));
  EXPECT_FALSE(fHelp->Balloon()->isVisible()) << "shown by the tick, not at once";
  ASSERT_TRUE(BalloonShown());
  TBalloon *balloon = fHelp->Balloon();
  EXPECT_EQ(balloon->Text(), tFirstUsePopupsC::Text(ePhotoDropped));
  EXPECT_EQ(balloon->TipPoint(), photo);
  EXPECT_EQ(balloon->pos(), balloon->Geometry().fWindow.topLeft());
  EXPECT_EQ(balloon->accessibleDescription(), balloon->Text());
  EXPECT_EQ(balloon->CloseButton()->accessibleName(), "Close");
  EXPECT_EQ(shown.count(), 1);
  EXPECT_TRUE(IsPopupShown(ePhotoDropped));

  // The chime: one short block, audible, starting and ending near silence.
  ASSERT_EQ(Chimes(), 1u);
  const tSoundBlockR chime = fSound->Blocks().front();
  EXPECT_EQ(fSound->Stats().fSampleRate, tPopupSoundC::kSampleRate);
  EXPECT_NEAR(chime.fFrames * 1000 / tPopupSoundC::kSampleRate, 180, 5);
  const auto *samples = reinterpret_cast<const int16_t *>(chime.fData.constData());
  int peak = 0;
  for (int i = 0; i < chime.fFrames; ++i)
    peak = std::max(peak, std::abs(int(samples[i])));
  EXPECT_GT(peak, 8000);
  EXPECT_LT(peak, 32767);
  EXPECT_LT(std::abs(int(samples[0])), 200);
  EXPECT_LT(std::abs(int(samples[chime.fFrames - 1])), 200);

  // Painted: the tail reaches down to the spot; the corner beside it is
  // clear.
  const QImage picture = balloon->grab().toImage();
  const QPoint tip = balloon->Geometry().fTailTip;
  ASSERT_TRUE(balloon->Geometry().fTailUp);
  EXPECT_EQ(picture.pixelColor(tip + QPoint(0, 4)).rgb(),
            balloon->palette().color(QPalette::ToolTipBase).rgb());
  EXPECT_EQ(picture.pixelColor(1, 1).alpha(), 0);

  QTest::mouseClick(balloon->CloseButton(), Qt::LeftButton);
  EXPECT_FALSE(balloon->isVisible());
  ASSERT_EQ(closed.count(), 1);
  EXPECT_EQ(closed.first()[0].toInt(), int(ePhotoDropped));
  // The follow-up, where the window said; a click on it closes it too.
  ASSERT_TRUE(BalloonShown());
  EXPECT_EQ(balloon->Text(), tFirstUsePopupsC::Text(eConfigureEffect));
  EXPECT_EQ(balloon->TipPoint(), effectsMenu);
  EXPECT_EQ(Chimes(), 2u);
  QTest::mouseClick(balloon, Qt::LeftButton, {}, balloon->Geometry().fBody.center());
  EXPECT_FALSE(balloon->isVisible());
  EXPECT_EQ(closed.last()[0].toInt(), int(eConfigureEffect));

  // Shown once: asking again brings nothing, ever.
  fHelp->Request(ePhotoDropped, photo);
  testapp::ProcessFor(1100);
  EXPECT_FALSE(balloon->isVisible());
  EXPECT_EQ(Chimes(), 2u);
}

TEST_F(FirstUseHelpTest, PopupAssistanceOffShowsNothingAndClosesTheBalloon) {
  ASSERT_TRUE(fHelp->Request(eSetStartStop, TFirstUseHelp::CentreOf(&fWindow)));
  ASSERT_TRUE(BalloonShown());
  fHelp->SetShowPopups(false);
  EXPECT_FALSE(fHelp->Balloon()->isVisible());
  EXPECT_FALSE(ReadOptionBool("ShowPopups", true));
  EXPECT_FALSE(fHelp->Request(eClickStart, TFirstUseHelp::CentreOf(&fWindow)));
  EXPECT_FALSE(fHelp->Request(ePickMusic, TFirstUseHelp::GroupPoint(&fWindow)));
  testapp::ProcessFor(1100);
  EXPECT_FALSE(fHelp->Balloon()->isVisible());
  EXPECT_EQ(Chimes(), 1u);
  EXPECT_FALSE(IsPopupShown(eClickStart));
  EXPECT_FALSE(IsPopupShown(ePickMusic));
}

TEST_F(FirstUseHelpTest, ABalloonNearTheScreensFootOpensUpwards) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QPoint low(screen.center().x(), screen.bottom() - 10);
  ASSERT_TRUE(fHelp->Request(eLyricsVanished, low));
  ASSERT_TRUE(BalloonShown());
  TBalloon *balloon = fHelp->Balloon();
  EXPECT_FALSE(balloon->Geometry().fTailUp);
  EXPECT_EQ(balloon->TipPoint(), low);
  EXPECT_TRUE(screen.contains(balloon->geometry()));
  const QImage picture = balloon->grab().toImage();
  const QPoint tip = balloon->Geometry().fTailTip;
  EXPECT_EQ(picture.pixelColor(tip - QPoint(0, 4)).rgb(),
            balloon->palette().color(QPalette::ToolTipBase).rgb());
  EXPECT_EQ(picture.pixelColor(1, picture.height() - 2).alpha(), 0);
}
