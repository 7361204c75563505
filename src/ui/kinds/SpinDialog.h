#pragma once
// The spin transition's settings frame: "Zoom" (in, out) and "Spin" (none,
// left, right). Clicks change the event's transition without notifying the
// project.

#include <QWidget>

class TRadioGroup;
class tEventC;
class tSpinTransitionC;

class TSpinDialog : public QWidget {
  Q_OBJECT
public:
  TSpinDialog(tEventC *rEvent, QWidget *rParent);

  TRadioGroup *fZoomRg;
  TRadioGroup *fSpinRg;

private:
  tEventC *fEvent;
  tSpinTransitionC *Spin() const;
};
