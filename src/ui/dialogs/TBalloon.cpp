/*
 * Shows a tip in a frameless window that draws its own body and tail. ShowAt measures the text,
 * gets the geometry from LayoutBalloon and keeps it in fGeometry, which painting and TipPoint then
 * read. The close button and a press on the balloon both end in Dismiss, which reports through
 * Closed.
 */
#include "TBalloon.h"

#include "ui/Accessible.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QToolButton>

using namespace dialogs;

namespace {
constexpr int cPadding = 10;
constexpr int cCloseSize = 18;
} // namespace

TBalloon::TBalloon(QWidget *rParent)
    : QWidget(rParent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  // The window is a rectangle; without this the area around the tail and the rounded corners would
  // not be see-through.
  setAttribute(Qt::WA_TranslucentBackground);
  // Keeps the keyboard focus where the user is working.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAccessibleName(QStringLiteral("Tip"));
  fText = new QLabel(this);
  fText->setWordWrap(true);
  fText->setTextFormat(Qt::PlainText);
  fText->setForegroundRole(QPalette::ToolTipText);
  fClose = new QToolButton(this);
  fClose->setText(QStringLiteral("\u00d7"));
  fClose->setAutoRaise(true);
  fClose->setFixedSize(cCloseSize, cCloseSize);
  fClose->setFocusPolicy(Qt::NoFocus);
  ui::SetAccessible(fClose, QStringLiteral("Close"), QStringLiteral("Close this tip"));
  connect(fClose, &QToolButton::clicked, this, &TBalloon::Dismiss);
}

void TBalloon::ShowAt(QPoint rTip, const QString &rText) {
  fText->setText(rText);
  ui::SetAccessible(fText, rText);
  setAccessibleDescription(rText);
  const int textHeight = fText->heightForWidth(kTextWidth);
  // The height follows the taller of text and button: a text of 12 still gives 10 + 18 + 10 = 38.
  const QSize body(cPadding + kTextWidth + 4 + cCloseSize + cPadding / 2,
                   cPadding + std::max(textHeight, cCloseSize) + cPadding);
  // screenAt gives null for a point that lies on no screen.
  QScreen *screen = QGuiApplication::screenAt(rTip);
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  fGeometry = LayoutBalloon(rTip, body, screen->availableGeometry());
  const QRect b = fGeometry.fBody;
  fText->setGeometry(b.left() + cPadding, b.top() + cPadding, kTextWidth, textHeight);
  // right() is the last column inside, hence the + 1; the button ends 5 pixels before the body's
  // edge and starts 4 after the text.
  fClose->move(b.right() - cPadding / 2 - cCloseSize + 1, b.top() + cPadding / 2);
  setGeometry(fGeometry.fWindow);
  show();
  raise();
  update();
}

QString TBalloon::Text() const {
  return fText->text();
}

QPoint TBalloon::TipPoint() const {
  return fGeometry.fWindow.topLeft() + fGeometry.fTailTip;
}

void TBalloon::Dismiss() {
  // Keeps Closed to one signal per showing.
  if (!isVisible())
    return;
  // Hidden before the signal, so that a slot may call ShowAt again without the new tip being
  // hidden at once.
  hide();
  emit Closed();
}

void TBalloon::paintEvent(QPaintEvent *) {
  const QRectF body = QRectF(fGeometry.fBody).adjusted(0.5, 0.5, -0.5, -0.5);
  // Half-pixel shifts put the one-pixel pen on pixel centres, so straight edges stay sharp under
  // antialiasing.
  const QPointF tip = QPointF(fGeometry.fTailTip) + QPointF(0.5, fGeometry.fTailUp ? 0.5 : -0.5);
  const double edge = fGeometry.fTailUp ? body.top() : body.bottom();
  QPainterPath path;
  path.addRoundedRect(body, kCornerRadius, kCornerRadius);
  QPainterPath tail;
  tail.moveTo(tip.x() - kTailHalfWidth, edge);
  tail.lineTo(tip);
  tail.lineTo(tip.x() + kTailHalfWidth, edge);
  tail.closeSubpath();
  // Uniting the shapes removes the line where the tail meets the body.
  path = path.united(tail);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(palette().color(QPalette::ToolTipText), 1));
  painter.setBrush(palette().color(QPalette::ToolTipBase));
  painter.drawPath(path);
}

// The button is not checked, so any mouse button closes the tip.
void TBalloon::mousePressEvent(QMouseEvent *rEvent) {
  rEvent->accept();
  Dismiss();
}
