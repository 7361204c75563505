/*
 * Paints a framed line of text in a window that shows without being activated and sizes itself
 * anew for each text.
 */
#include "THintWindow.h"

#include <QFontMetrics>
#include <QPainter>

THintWindow::THintWindow(QWidget *rParent)
    : QWidget(rParent, Qt::ToolTip | Qt::FramelessWindowHint) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setBackgroundRole(QPalette::ToolTipBase);
  setForegroundRole(QPalette::ToolTipText);
  setAutoFillBackground(true);
}

QSize THintWindow::SizeFor(const QString &rText) const {
  const QFontMetrics metrics(font());
  // The 10 pixels are the 5 that paintEvent leaves free on either side: a text 100 wide gets a
  // window of 110.
  return QSize(metrics.horizontalAdvance(rText) + 10, metrics.height());
}

void THintWindow::ShowHint(const QString &rText, QPoint rAt) {
  fText = rText;
  setAccessibleName(rText);
  setGeometry(QRect(rAt, SizeFor(rText)));
  show();
  update();
}

void THintWindow::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::ToolTipText));
  // The pen's right and bottom edges fall one pixel past the rectangle, outside the widget without
  // the -1.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  painter.drawText(rect().adjusted(5, 0, -5, 0), Qt::AlignLeft | Qt::AlignVCenter, fText);
}
