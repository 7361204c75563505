/*
 * Turns the ruler's reports into showing, moving or hiding one hint window. Rollover looks up the
 * object's text, and on a change of object has Place work out the spot from the pointer and the
 * hint's size.
 */
#include "TRolloverHint.h"

#include "THintWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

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

QPoint TRolloverHint::Place(QPoint rPointer, QSize rHint) {
  QScreen *screen = QGuiApplication::screenAt(rPointer);
  // No screen contains a point in a gap between monitors; the primary one is used then.
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  const QRect area = screen->availableGeometry();
  // Below the pointer, clear of the grip under it; above when the screen
  // ends first.
  QPoint at = rPointer + QPoint(0, kBelow);
  // QRect's bottom is its last row, hence the + 1. With an area of rows 0 to 1079, a pointer at
  // 1050 and a hint 20 high, 1066 + 20 passes 1080, so the hint goes to 1050 - 16 - 20 = 1014.
  if (at.y() + rHint.height() > area.bottom() + 1)
    at.setY(rPointer.y() - kBelow - rHint.height());
  // The inner max keeps the upper limit from falling below the lower one, which std::clamp does
  // not allow; a hint wider than the screen starts at its left edge.
  at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - rHint.width())));
  return at;
}

TRolloverHint::TRolloverHint(QWidget *rWindow)
    : QObject(rWindow), fHint(new THintWindow(rWindow)) {}

void TRolloverHint::Rollover(QWidget *rRuler, tDragObjectE rObject, int rX, int rY) {
  const QString text = RolloverText(rObject);
  if (text.isEmpty())
    fHint->hide();
  else if (rObject != fLastRollover)
    fHint->ShowHint(text, Place(rRuler->mapToGlobal(QPoint(rX, rY)), fHint->SizeFor(text)));
  // Also recorded when the hint was hidden, so coming back to the same grip shows it again.
  fLastRollover = rObject;
}
