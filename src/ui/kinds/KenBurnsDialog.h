#pragma once
// The pan-and-zoom effect's settings frame: the pan items for the photo's
// orientation, the zoom items and "Random Movement". Clicks change the
// event's effect without notifying the project.

#include "project/EventRef.h"

#include <QWidget>

class QCheckBox;
class TRadioGroup;
class tKenBurnsEffectC;

class TKenBurnsDialog : public QWidget {
  Q_OBJECT
public:
  TKenBurnsDialog(const tEventRefR &rEvent, QWidget *rParent);

  TRadioGroup *fPanRg;
  TRadioGroup *fZoomRg;
  QCheckBox *fRandomCb;

  // The directions of the five pan items for the effect's orientation.
  static const int *PanDirections(bool rTall);
  // The pan item that shows a direction (directions of the other
  // orientation share the items of their counterparts).
  static int PanItemOf(int rDirection);

private:
  tEventRefR fEvent;

  tKenBurnsEffectC *Effect() const;
  bool Tall() const;
  void ShowEffect();
  void mOnPanClick(int rIndex);
  void mOnZoomClick(int rIndex);
  void mOnRandomClick(bool rChecked);
};
