/*
 * Holds at most one waiting set of action widgets beside the tip pending in fPopups, and a
 * repeating timer turns that tip into a balloon. Request fills both, PopupTick empties both, and
 * CloseAll and SetShowPopups discard what waits. fShownKind carries the kind from the tick to the
 * later Closed signal.
 */
#include "TFirstUseHelp.h"

#include "TBalloon.h"

#include <QTimer>
#include <QWidget>
#include <algorithm>

TFirstUseHelp::TFirstUseHelp(QWidget *rWindow, std::unique_ptr<ISoundOutput> rOutput)
    : QObject(rWindow), fSound(std::move(rOutput)), fBalloon(new TBalloon(rWindow)),
      fPopupTimer(new QTimer(this)) {
  fPopupTimer->setInterval(500);
  connect(fPopupTimer, &QTimer::timeout, this, &TFirstUseHelp::PopupTick);
  // fShownKind is read when the balloon closes, not when this is connected, so one connection
  // serves tips of every kind.
  connect(fBalloon, &TBalloon::Closed, this, [this] { emit Closed(fShownKind); });
  fPopupTimer->start();
}

TFirstUseHelp::~TFirstUseHelp() = default;

bool TFirstUseHelp::Request(int rKind, std::optional<QRect> rTarget,
                            const QList<QWidget *> &rActionWidgets) {
  // A refused request returns before touching fPendingActions, which may still belong to an
  // accepted tip waiting for its tick.
  if (!fPopups.Request(rKind, rTarget))
    return false;
  fPendingActions.clear();
  for (QWidget *widget : rActionWidgets)
    fPendingActions.append(widget);
  return true;
}

bool TFirstUseHelp::Request(int rKind, std::optional<QPoint> rPoint) {
  if (!fPopups.Request(rKind, rPoint))
    return false;
  // A point request has no action widgets; those of an earlier request must not end up on this
  // tip.
  fPendingActions.clear();
  return true;
}

void TFirstUseHelp::CloseAll() {
  fPopups.Drop();
  fPendingActions.clear();
  fBalloon->Close();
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
  // Set before ShowAt, so that a Closed from this balloon reports this tip's kind.
  fShownKind = popup->fKind;
  fSound.Play();
  QList<QWidget *> actions; // those still there
  // Up to 500 ms may pass between request and tick; a widget destroyed meanwhile has turned its
  // QPointer null and is left out.
  for (const QPointer<QWidget> &widget : std::as_const(fPendingActions))
    if (widget)
      actions.append(widget);
  fBalloon->ShowAt(popup->fTarget, popup->fText, actions);
  fPendingActions.clear();
  emit Shown(popup->fKind);
}

QPoint TFirstUseHelp::CentreOf(const QWidget *rWidget) {
  return rWidget->mapToGlobal(rWidget->rect().center());
}

QPoint TFirstUseHelp::GroupPoint(const QWidget *rWidget) {
  return rWidget->mapToGlobal(QPoint(rWidget->width() / 2, 5));
}

QRect TFirstUseHelp::TargetOf(const QWidget *rWidget) {
  return QRect(rWidget->mapToGlobal(QPoint(0, 0)), rWidget->size());
}

QRect TFirstUseHelp::PhotoTarget(const QWidget *rTimeline, int rX, int rWidth) {
  // A width of 0 or less becomes 1, so the target is not an empty rectangle.
  return QRect(rTimeline->mapToGlobal(QPoint(rX, 0)),
               QSize(std::max(1, rWidth), rTimeline->height()));
}

QPoint TFirstUseHelp::BesidePhoto(const QWidget *rTimeline, int rX) {
  return rTimeline->mapToGlobal(QPoint(rX + 20, rTimeline->height() / 2));
}
