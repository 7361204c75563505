#pragma once
// A help balloon: a rounded box in the tool-tip colours with a tail that
// points at a spot on the screen, a text and a close button. It takes no
// focus from the window. Closed by its button or a click on it; it then
// hides and raises Closed.

#include "BalloonLayout.h"

#include <QWidget>

class QLabel;
class QToolButton;

class TBalloon : public QWidget {
  Q_OBJECT
public:
  explicit TBalloon(QWidget *rParent = nullptr);

  // Shows rText with the tail's tip at rTip (screen coordinates).
  void ShowAt(QPoint rTip, const QString &rText);
  QString Text() const;
  // The tail's tip as placed, in screen coordinates.
  QPoint TipPoint() const;
  const dialogs::tBalloonGeometryR &Geometry() const { return fGeometry; }
  QToolButton *CloseButton() const { return fClose; }

  static constexpr int kTextWidth = 260;

signals:
  void Closed();

public slots:
  void Dismiss();

protected:
  void paintEvent(QPaintEvent *rEvent) override;
  void mousePressEvent(QMouseEvent *rEvent) override;

private:
  QLabel *fText;
  QToolButton *fClose;
  dialogs::tBalloonGeometryR fGeometry;
};
