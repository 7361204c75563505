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
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdint>
#include <cstdlib>
#include <functional>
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

TEST(BalloonLayoutTest, TheBalloonLiesBesideItsTargetOnTheScreen) {
  const QRect screen(0, 0, 800, 600);
  const QSize body(300, 60);
  struct tCaseR {
    const char *fName;
    QRect fTarget;
    tBalloonSideE fSide;
  };
  const std::vector<tCaseR> cases = {
      {"middle", {350, 250, 100, 40}, tBalloonSideE::eBelow},
      {"top edge", {300, 0, 100, 20}, tBalloonSideE::eBelow},
      {"left edge", {0, 250, 20, 30}, tBalloonSideE::eBelow},
      {"right edge", {780, 250, 20, 30}, tBalloonSideE::eBelow},
      {"top left corner", {0, 0, 24, 24}, tBalloonSideE::eBelow},
      {"just fits below", {350, 500, 100, 26}, tBalloonSideE::eBelow}, // 526 + 74 = 600
      {"one pixel less", {350, 500, 100, 27}, tBalloonSideE::eAbove},
      {"bottom edge", {350, 570, 100, 30}, tBalloonSideE::eAbove},
      {"bottom right corner", {770, 570, 30, 30}, tBalloonSideE::eAbove},
      {"tall, room right", {350, 50, 100, 500}, tBalloonSideE::eRight},
      {"tall at the right edge", {600, 50, 200, 500}, tBalloonSideE::eLeft},
      {"tall at the left edge", {0, 40, 30, 520}, tBalloonSideE::eRight},
  };
  for (const tCaseR &c : cases) {
    SCOPED_TRACE(c.fName);
    const tBalloonGeometryR g = LayoutBalloon(c.fTarget, body, screen);
    EXPECT_EQ(int(g.fSide), int(c.fSide));
    EXPECT_FALSE(g.fWindow.intersects(c.fTarget)) << "never over its target";
    EXPECT_TRUE(screen.contains(g.fWindow));
    EXPECT_EQ(g.fBody.size(), body);
    EXPECT_TRUE(QRect(QPoint(), g.fWindow.size()).contains(g.fBody));
    // The tail's tip touches the target: next to it, and across from its
    // middle where the screen lets it.
    const QPoint tip = g.fWindow.topLeft() + g.fTailTip;
    EXPECT_FALSE(c.fTarget.contains(tip));
    EXPECT_TRUE(c.fTarget.adjusted(-1, -1, 1, 1).contains(tip)) << tip.x() << "," << tip.y();
  }
  // Tail ends away from the corners: the left-edge target gets its tip at
  // the corner's margin, in the middle target's centre otherwise.
  EXPECT_EQ(LayoutBalloon({350, 250, 100, 40}, body, screen).fTailTip.x() +
                LayoutBalloon({350, 250, 100, 40}, body, screen).fWindow.left(),
            QRect(350, 250, 100, 40).center().x());
  EXPECT_EQ(LayoutBalloon({0, 250, 20, 30}, body, screen).fTailTip.x(),
            kCornerRadius + kTailHalfWidth);
  // No room anywhere (a target as large as the screen): still on the
  // screen, on the side that lacks the least.
  const tBalloonGeometryR full = LayoutBalloon(screen, body, screen);
  EXPECT_TRUE(screen.contains(full.fWindow));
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
  const QRect effectsMenu(fWindow.mapToGlobal(QPoint(200, 10)), QSize(60, 20));
  QObject::connect(fHelp, &TFirstUseHelp::Closed, &fWindow, [&](int rKind) {
    if (tFirstUsePopupsC::FollowUp(rKind) >= 0)
      fHelp->Request(tFirstUsePopupsC::FollowUp(rKind), effectsMenu);
  });
  const QPoint photo = TFirstUseHelp::BesidePhoto(&fWindow, 100);
  EXPECT_EQ(photo, fWindow.mapToGlobal(QPoint(120, 150)));
  const QRect photoTarget = TFirstUseHelp::PhotoTarget(&fWindow, 100, 40);
  EXPECT_EQ(photoTarget, QRect(fWindow.mapToGlobal(QPoint(100, 0)), QSize(40, 300)));
  ASSERT_TRUE(fHelp->Request(ePhotoDropped, photoTarget));
  EXPECT_FALSE(fHelp->Balloon()->isVisible()) << "shown by the tick, not at once";
  ASSERT_TRUE(BalloonShown());
  TBalloon *balloon = fHelp->Balloon();
  EXPECT_EQ(balloon->Text(), tFirstUsePopupsC::Text(ePhotoDropped));
  EXPECT_FALSE(balloon->geometry().intersects(photoTarget));
  EXPECT_EQ(balloon->TipPoint(), QPoint(photoTarget.center().x(), photoTarget.bottom() + 1));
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

  // Painted: the tail reaches up to the photo.
  const QImage picture = balloon->grab().toImage();
  const QPoint tip = balloon->Geometry().fTailTip;
  ASSERT_EQ(int(balloon->Geometry().fSide), int(tBalloonSideE::eBelow));
  EXPECT_EQ(picture.pixelColor(tip + QPoint(0, 4)).rgb(),
            balloon->palette().color(QPalette::ToolTipBase).rgb());

  QTest::mouseClick(balloon->CloseButton(), Qt::LeftButton);
  EXPECT_FALSE(balloon->isVisible());
  ASSERT_EQ(closed.count(), 1);
  EXPECT_EQ(closed.first()[0].toInt(), int(ePhotoDropped));
  // The follow-up, where the window said; a click on it closes it too.
  ASSERT_TRUE(BalloonShown());
  EXPECT_EQ(balloon->Text(), tFirstUsePopupsC::Text(eConfigureEffect));
  EXPECT_FALSE(balloon->geometry().intersects(effectsMenu));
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

// A tip names a widget's menu and a menu of the window: the keyboard's ways
// to them are the action too, and a key that does something else is not.
TEST_F(FirstUseHelpTest, TheMenuKeysOnItsWidgetAndItsMenuOpeningCloseTheBalloon) {
  // Plain widgets: no menu of their own opens in a loop of its own.
  auto *photos = new QWidget(&fWindow);
  auto *other = new QWidget(&fWindow);
  photos->setFocusPolicy(Qt::StrongFocus);
  other->setFocusPolicy(Qt::StrongFocus);
  auto *menu = new QMenu(&fWindow);
  menu->addAction(QStringLiteral("Item"));
  photos->setGeometry(10, 10, 100, 20);
  other->setGeometry(10, 40, 100, 20);
  photos->show();
  other->show();
  const QRect target = TFirstUseHelp::TargetOf(photos);
  const struct {
    const char *fName;
    std::function<void()> fAct;
    bool fCloses;
  } cases[] = {
      {"Menu key on the widget", [&] { QTest::keyClick(photos, Qt::Key_Menu); }, true},
      {"Shift+F10 on the widget", [&] { QTest::keyClick(photos, Qt::Key_F10, Qt::ShiftModifier); },
       true},
      {"Menu key elsewhere", [&] { QTest::keyClick(other, Qt::Key_Menu); }, false},
      {"a letter on the widget", [&] { QTest::keyClick(photos, Qt::Key_A); }, false},
      {"the menu opening", [&] { menu->popup(fWindow.mapToGlobal(QPoint(20, 80))); }, true},
  };
  int kind = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fName);
    // Each case a tip not shown before.
    while (IsPopupShown(kind))
      ++kind;
    ASSERT_LT(kind, int(ePopupKindCount));
    ASSERT_TRUE(fHelp->Request(kind, target, {photos, menu}));
    ASSERT_TRUE(BalloonShown());
    c.fAct();
    testapp::ProcessFor(20);
    EXPECT_EQ(fHelp->Balloon()->isVisible(), !c.fCloses);
    menu->hide();
    fHelp->CloseAll();
  }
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
  const QRect low(screen.center().x() - 20, screen.bottom() - 30, 40, 20);
  ASSERT_TRUE(fHelp->Request(eLyricsVanished, low));
  ASSERT_TRUE(BalloonShown());
  TBalloon *balloon = fHelp->Balloon();
  EXPECT_EQ(int(balloon->Geometry().fSide), int(tBalloonSideE::eAbove));
  EXPECT_EQ(balloon->TipPoint(), QPoint(low.center().x(), low.top() - 1));
  EXPECT_FALSE(balloon->geometry().intersects(low));
  EXPECT_TRUE(screen.contains(balloon->geometry()));
  const QImage picture = balloon->grab().toImage();
  const QPoint tip = balloon->Geometry().fTailTip;
  EXPECT_EQ(picture.pixelColor(tip - QPoint(0, 4)).rgb(),
            balloon->palette().color(QPalette::ToolTipBase).rgb());
}

TEST_F(FirstUseHelpTest, ABalloonIsShapedAndOpaqueWithoutABlackBox) {
  // Without a compositor the clear parts of a translucent window are
  // black: the balloon paints every pixel and a mask cuts the window to its
  // outline instead.
  const QRect target(fWindow.mapToGlobal(QPoint(100, 100)), QSize(50, 30));
  ASSERT_TRUE(fHelp->Request(eSetStartStop, target));
  ASSERT_TRUE(BalloonShown());
  TBalloon *balloon = fHelp->Balloon();
  EXPECT_FALSE(balloon->testAttribute(Qt::WA_TranslucentBackground));
  const QRegion mask = balloon->mask();
  ASSERT_FALSE(mask.isEmpty());
  const QRect body = balloon->Geometry().fBody;
  // The rounded corners and the room beside the tail are cut away; the
  // body's middle, the border and the tail stay.
  EXPECT_FALSE(mask.contains(body.topLeft()));
  EXPECT_FALSE(mask.contains(body.bottomRight()));
  EXPECT_FALSE(mask.contains(QPoint(1, 1)));
  EXPECT_TRUE(mask.contains(body.center()));
  EXPECT_TRUE(mask.contains(QPoint(body.center().x(), body.bottom())));
  EXPECT_TRUE(mask.contains(balloon->Geometry().fTailTip + QPoint(0, 2)));
  // What the window shows, corners included, is never black nor clear.
  const QImage picture = balloon->grab().toImage();
  const QPoint probes[] = {{0, 0},
                           {picture.width() - 1, 0},
                           {0, picture.height() - 1},
                           {picture.width() - 1, picture.height() - 1},
                           body.topLeft() + QPoint(2, 2),
                           body.center()};
  for (QPoint p : probes) {
    const QColor colour = picture.pixelColor(p);
    EXPECT_EQ(colour.alpha(), 255) << p.x() << "," << p.y();
    EXPECT_GT(colour.lightness(), 40) << p.x() << "," << p.y();
  }
}

TEST_F(FirstUseHelpTest, EscapeTheActionAndAnotherProjectCloseTheBalloon) {
  QSignalSpy closed(fHelp, &TFirstUseHelp::Closed);
  auto *field = new QLineEdit(&fWindow);
  auto *button = new QPushButton("Act", &fWindow);
  field->setGeometry(10, 10, 120, 24);
  button->setGeometry(10, 200, 80, 30);
  field->show();
  button->show();
  field->setFocus();
  const QRect buttonTarget = TFirstUseHelp::TargetOf(button);
  EXPECT_EQ(buttonTarget, QRect(fWindow.mapToGlobal(QPoint(10, 200)), QSize(80, 30)));

  // Escape where the focus is, in the balloon's window.
  ASSERT_TRUE(fHelp->Request(ePickMusic, buttonTarget, {button}));
  ASSERT_TRUE(BalloonShown());
  QTest::keyClick(field, Qt::Key_Escape);
  EXPECT_FALSE(fHelp->Balloon()->isVisible());
  ASSERT_EQ(closed.count(), 1);
  EXPECT_EQ(closed.last()[0].toInt(), int(ePickMusic));

  // Escape in another window is that window's: the balloon stays.
  ASSERT_TRUE(fHelp->Request(eDropPhotos, buttonTarget, {button}));
  ASSERT_TRUE(BalloonShown());
  QWidget other;
  other.show();
  QTest::keyClick(&other, Qt::Key_Escape);
  EXPECT_TRUE(fHelp->Balloon()->isVisible());
  // A press elsewhere leaves it; the action it names, on its widget,
  // closes it.
  QTest::mouseClick(field, Qt::LeftButton);
  EXPECT_TRUE(fHelp->Balloon()->isVisible());
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_FALSE(fHelp->Balloon()->isVisible());
  ASSERT_EQ(closed.count(), 2);
  EXPECT_EQ(closed.last()[0].toInt(), int(eDropPhotos));

  // Another project: the balloon goes, and a tip asked for meanwhile is
  // forgotten without being marked shown; no Closed, so no follow-up.
  ASSERT_TRUE(fHelp->Request(eSetStartStop, buttonTarget, {button}));
  ASSERT_TRUE(BalloonShown());
  ASSERT_TRUE(fHelp->Request(eClickStart, buttonTarget, {button}));
  fHelp->CloseAll();
  EXPECT_FALSE(fHelp->Balloon()->isVisible());
  EXPECT_FALSE(fHelp->Popups().IsPending());
  testapp::ProcessFor(1100);
  EXPECT_FALSE(fHelp->Balloon()->isVisible());
  EXPECT_FALSE(IsPopupShown(eClickStart));
  EXPECT_EQ(closed.count(), 2);
}

TEST(FirstUseTexts, NoTipPromisesWhatTheEditorDoesNotDo) {
  // A right-click on a photo opens its menu; nothing is "right clicked
  // again" to configure an effect.
  for (int kind = 0; kind < ePopupKindCount; ++kind)
    EXPECT_FALSE(tFirstUsePopupsC::Text(kind).contains("click again", Qt::CaseInsensitive)) << kind;
  EXPECT_TRUE(tFirstUsePopupsC::Text(ePhotoDropped).contains("menu"));
  EXPECT_TRUE(tFirstUsePopupsC::Text(ePickMusic).contains("Open Music File"));
}
