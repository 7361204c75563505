/*
 * A repeating timer asks the rules for a pending tip, and a tick that finds one plays the chime,
 * shows the balloon and raises Shown. Request only hands the tip to the rules, so up to 500 ms
 * pass before it appears. The balloon's Closed carries no kind, so the kind on show is remembered
 * here and added when the signal is passed on.
 */
#include "TFirstUseHelp.h"

#include "TBalloon.h"

#include <QTimer>
#include <QWidget>

TFirstUseHelp::TFirstUseHelp(QWidget *rWindow, std::unique_ptr<ISoundOutput> rOutput)
    : QObject(rWindow), fSound(std::move(rOutput)), fBalloon(new TBalloon(rWindow)),
      fPopupTimer(new QTimer(this)) {
  fPopupTimer->setInterval(500);
  connect(fPopupTimer, &QTimer::timeout, this, &TFirstUseHelp::PopupTick);
  connect(fBalloon, &TBalloon::Closed, this, [this] { emit Closed(fShownKind); });
  fPopupTimer->start();
}

TFirstUseHelp::~TFirstUseHelp() = default;

bool TFirstUseHelp::Request(int rKind, std::optional<QPoint> rPoint) {
  return fPopups.Request(rKind, rPoint);
}

void TFirstUseHelp::SetShowPopups(bool rShow) {
  tFirstUsePopupsC::SetShowPopups(rShow);
  if (!rShow) {
    fPopups.Take(); // refused now that they are off: only drops it
    fBalloon->hide();
  }
}

void TFirstUseHelp::PopupTick() {
  const std::optional<tPopupR> popup = fPopups.Take();
  if (!popup)
    return;
  // Set before ShowAt and Shown, so that a close raised during either already reports this tip's
  // kind.
  fShownKind = popup->fKind;
  fSound.Play();
  fBalloon->ShowAt(popup->fPoint, popup->fText);
  emit Shown(popup->fKind);
}

QPoint TFirstUseHelp::CentreOf(const QWidget *rWidget) {
  return rWidget->mapToGlobal(rWidget->rect().center());
}

QPoint TFirstUseHelp::GroupPoint(const QWidget *rWidget) {
  return rWidget->mapToGlobal(QPoint(rWidget->width() / 2, 5));
}

QPoint TFirstUseHelp::BesidePhoto(const QWidget *rTimeline, int rX) {
  return rTimeline->mapToGlobal(QPoint(rX + 20, rTimeline->height() / 2));
}
