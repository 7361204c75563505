#pragma once
// The ruler's rollover hints: the ruler reports what lies under the pointer
// (OnRollover), and the grips get a hint 16 pixels below the pointer (above
// it near the screen's foot, moved sideways to stay on the screen). The
// hint is placed when the pointer reaches another object, not on every move
// over the same grip; anything without a text hides it.

#include "ui/controls/RulerLayout.h"

#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>

class QWidget;
class THintWindow;

// "Video start marker", "Video stop marker", "Playback marker"; empty for
// anything else.
QString RolloverText(controls::tDragObjectE rObject);

class TRolloverHint : public QObject {
  Q_OBJECT
public:
  // rWindow: the hint window's owner.
  explicit TRolloverHint(QWidget *rWindow);

  // The handler of the ruler's OnRollover: rX, rY in rRuler's coordinates.
  void Rollover(QWidget *rRuler, controls::tDragObjectE rObject, int rX, int rY);
  THintWindow *Window() const { return fHint; }
  // Where a hint of rHint's size goes for the pointer at rPointer (screen).
  static QPoint Place(QPoint rPointer, QSize rHint);
  static constexpr int kBelow = 16;

private:
  THintWindow *fHint;
  controls::tDragObjectE fLastRollover = controls::eNoDrag;
};
