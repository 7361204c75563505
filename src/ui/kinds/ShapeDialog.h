#pragma once
// The shape transition's settings frame: "Shape" (the six shapes) and
// "Zoom" (in, out). Clicks change the event's transition without notifying
// the project.

#include "project/EventRef.h"

#include <QWidget>

class TRadioGroup;
class tShapeTransitionC;

class TShapeDialog : public QWidget {
  Q_OBJECT
public:
  TShapeDialog(const tEventRefR &rEvent, QWidget *rParent);

  TRadioGroup *fShapeRg;
  TRadioGroup *fZoomRg;

private:
  tEventRefR fEvent;
  tShapeTransitionC *Shape() const;
};
