#pragma once
// The caption overlay's settings frame: "Size", "Position" and the text
// box. Changes go to the event's overlay without notifying the project.

#include "project/EventRef.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class TRadioGroup;
class tTextOverlayC;

class TTextDialog : public QWidget {
  Q_OBJECT
public:
  TTextDialog(const tEventRefR &rEvent, QWidget *rParent);

  TRadioGroup *fSizeRg;
  TRadioGroup *fPositionRg;
  QLabel *fTextLbl;
  QPlainTextEdit *fTextEdt;

  // Items and settings map both ways with these: size items Small, Medium,
  // Large show fSize 1, 0, 2; position items Top, Center, Bottom show
  // fPosition 2, 1, 0.
  static int SizeItemOf(int rSize);
  static int SizeOfItem(int rItem);
  static int PositionItemOf(int rPosition);
  static int PositionOfItem(int rItem);

private:
  tEventRefR fEvent;
  tTextOverlayC *Overlay() const;
};
