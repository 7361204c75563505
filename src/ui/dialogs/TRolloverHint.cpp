/*
 * Turns the object under the pointer into a hint text and shows, keeps or hides the hint window
 * accordingly.
 */
#include "TRolloverHint.h"

#include "THintWindow.h"

#include <QWidget>

using namespace controls;

QString RolloverText(tDragObjectE rObject) {
  switch (rObject) {
  case eStartGrip:
    return QStringLiteral("Video start marker");
  case eStopGrip:
    return QStringLiteral("Video stop marker");
  case eCurrentGrip:
    return QStringLiteral("Playback marker");
  default:
    return QString();
  }
}

TRolloverHint::TRolloverHint(QWidget *rWindow)
    : QObject(rWindow), fHint(new THintWindow(rWindow)) {}

void TRolloverHint::Rollover(QWidget *rRuler, tDragObjectE rObject, int rX, int rY) {
  const QString text = RolloverText(rObject);
  if (text.isEmpty())
    fHint->hide();
  else if (rObject != fLastRollover)
    fHint->ShowHint(text, rRuler->mapToGlobal(QPoint(rX, rY + 16)));
  // Also stored for objects without a text: going from a grip to empty ruler and back to the same
  // grip shows the hint again.
  fLastRollover = rObject;
}
