#pragma once
// A help balloon: a rounded box in the tool-tip colours beside the thing it
// names, with a tail that touches it, a text and a close button. It takes
// no focus from the window. Closed by its button, a click on it, Escape in
// its window, or the action it describes (a press, a right-click or the
// menu key, a drop or a wheel turn on a widget it was shown for, or a menu
// it was shown for opening); it then hides and raises
// Closed. Close() hides it without a word, for the window's own reasons
// (another project).
//
// The window is shaped to the balloon (a mask) and painted opaque, so it
// shows no box around it where the window system has no transparency.

#include "BalloonLayout.h"

#include <QList>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

class QLabel;
class QToolButton;

class TBalloon : public QWidget {
  Q_OBJECT
public:
  explicit TBalloon(QWidget *rParent = nullptr);

  // Shows rText beside rTarget (screen coordinates); an event that does
  // what the balloon says on one of rActionWidgets (or inside it) closes it.
  void ShowAt(const QRect &rTarget, const QString &rText,
              const QList<QWidget *> &rActionWidgets = {});
  // A target of one point.
  void ShowAt(QPoint rTip, const QString &rText) { ShowAt(QRect(rTip, QSize(1, 1)), rText); }
  QString Text() const;
  // The tail's tip as placed, in screen coordinates.
  QPoint TipPoint() const;
  const dialogs::tBalloonGeometryR &Geometry() const { return fGeometry; }
  QToolButton *CloseButton() const { return fClose; }
  // The balloon's outline in its own coordinates, as painted and as masked.
  QPainterPath Outline() const;

  static constexpr int kTextWidth = 260;

signals:
  void Closed();

public slots:
  // Closed by the person: hides and raises Closed.
  void Dismiss();
  // Hidden without Closed.
  void Close();

protected:
  void paintEvent(QPaintEvent *rEvent) override;
  void mousePressEvent(QMouseEvent *rEvent) override;
  void showEvent(QShowEvent *rEvent) override;
  void hideEvent(QHideEvent *rEvent) override;
  bool eventFilter(QObject *rWatched, QEvent *rEvent) override;

private:
  QLabel *fText;
  QToolButton *fClose;
  dialogs::tBalloonGeometryR fGeometry;
  // Whether rWidget is one of the action widgets or inside one.
  bool OnActionWidget(const QWidget *rWidget) const;

  QList<QPointer<QWidget>> fActionWidgets;
};
