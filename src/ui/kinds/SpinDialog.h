#pragma once
// The spin transition's settings frame: "Zoom" (in, out) and "Spin" (none,
// left, right). Clicks change the event's transition without notifying the
// project.

#include "project/EventRef.h"

#include <QWidget>

class TRadioGroup;
class tSpinTransitionC;

class TSpinDialog : public QWidget {
  Q_OBJECT
public:
  TSpinDialog(const tEventRefR &rEvent, QWidget *rParent);

  TRadioGroup *fZoomRg;
  TRadioGroup *fSpinRg;

private:
  tEventRefR fEvent;
  tSpinTransitionC *Spin() const;
};
