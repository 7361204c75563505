#pragma once
// The shape transition's settings frame: "Shape" (the six shapes) and
// "Zoom" (in, out). Clicks change the event's transition without notifying
// the project.

#include <QWidget>

class TRadioGroup;
class tEventC;
class tShapeTransitionC;

class TShapeDialog : public QWidget {
  Q_OBJECT
public:
  TShapeDialog(tEventC *rEvent, QWidget *rParent);

  TRadioGroup *fShapeRg;
  TRadioGroup *fZoomRg;

private:
  tEventC *fEvent;
  tShapeTransitionC *Shape() const;
};
