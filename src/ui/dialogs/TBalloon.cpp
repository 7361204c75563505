#include "TBalloon.h"

#include "ui/Accessible.h"

#include <QApplication>
#include <QBitmap>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QToolButton>
#include <algorithm>

using namespace dialogs;

namespace {
constexpr int cPadding = 10;
constexpr int cCloseSize = 18;
} // namespace

TBalloon::TBalloon(QWidget *rParent)
    : QWidget(rParent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  // Opaque and shaped by a mask: an X server without a compositor shows a
  // translucent window's clear parts black.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::ToolTipBase);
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

void TBalloon::ShowAt(const QRect &rTarget, const QString &rText,
                      const QList<QWidget *> &rActionWidgets) {
  fActionWidgets.clear();
  for (QWidget *widget : rActionWidgets)
    fActionWidgets.append(widget);
  fText->setText(rText);
  ui::SetAccessible(fText, rText);
  setAccessibleDescription(rText);
  const int textHeight = fText->heightForWidth(kTextWidth);
  const QSize body(cPadding + kTextWidth + 4 + cCloseSize + cPadding / 2,
                   cPadding + std::max(textHeight, cCloseSize) + cPadding);
  QScreen *screen = QGuiApplication::screenAt(rTarget.center());
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  fGeometry = LayoutBalloon(rTarget, body, screen->availableGeometry());
  const QRect b = fGeometry.fBody;
  fText->setGeometry(b.left() + cPadding, b.top() + cPadding, kTextWidth, textHeight);
  fClose->move(b.right() - cPadding / 2 - cCloseSize + 1, b.top() + cPadding / 2);
  setGeometry(fGeometry.fWindow);
  // The mask is the outline drawn with its border, so that the border's
  // pixels stay in the window.
  QBitmap shape(fGeometry.fWindow.size());
  shape.fill(Qt::color0);
  {
    QPainter painter(&shape);
    painter.setPen(QPen(Qt::color1, 1));
    painter.setBrush(Qt::color1);
    painter.drawPath(Outline());
  }
  setMask(shape);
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

QPainterPath TBalloon::Outline() const {
  // Half a pixel in, so that a one-pixel border lies on whole pixels.
  const QRectF body = QRectF(fGeometry.fBody).adjusted(0.5, 0.5, -0.5, -0.5);
  const QPointF tip = QPointF(fGeometry.fTailTip) + QPointF(0.5, 0.5);
  QPainterPath tail;
  switch (fGeometry.fSide) {
  case tBalloonSideE::eBelow:
    tail.moveTo(tip.x() - kTailHalfWidth, body.top() + 1);
    tail.lineTo(tip.x(), body.top() - kTailHeight);
    tail.lineTo(tip.x() + kTailHalfWidth, body.top() + 1);
    break;
  case tBalloonSideE::eAbove:
    tail.moveTo(tip.x() - kTailHalfWidth, body.bottom() - 1);
    tail.lineTo(tip.x(), body.bottom() + kTailHeight);
    tail.lineTo(tip.x() + kTailHalfWidth, body.bottom() - 1);
    break;
  case tBalloonSideE::eRight:
    tail.moveTo(body.left() + 1, tip.y() - kTailHalfWidth);
    tail.lineTo(body.left() - kTailHeight, tip.y());
    tail.lineTo(body.left() + 1, tip.y() + kTailHalfWidth);
    break;
  case tBalloonSideE::eLeft:
    tail.moveTo(body.right() - 1, tip.y() - kTailHalfWidth);
    tail.lineTo(body.right() + kTailHeight, tip.y());
    tail.lineTo(body.right() - 1, tip.y() + kTailHalfWidth);
    break;
  }
  tail.closeSubpath();
  QPainterPath path;
  path.addRoundedRect(body, kCornerRadius, kCornerRadius);
  return path.united(tail);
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

void TBalloon::Close() {
  hide();
}

void TBalloon::paintEvent(QPaintEvent *) {
  // The background (tool-tip base) fills the window, the mask cuts it to
  // the outline: the antialiased border blends into that colour, never into
  // black.
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(palette().color(QPalette::ToolTipText), 1));
  painter.setBrush(palette().color(QPalette::ToolTipBase));
  painter.drawPath(Outline());
}

// The button is not checked, so any mouse button closes the tip.
void TBalloon::mousePressEvent(QMouseEvent *rEvent) {
  rEvent->accept();
  Dismiss();
}

void TBalloon::showEvent(QShowEvent *rEvent) {
  // Escape and the action reach other widgets: the balloon looks on while
  // it shows.
  qApp->installEventFilter(this);
  QWidget::showEvent(rEvent);
}

void TBalloon::hideEvent(QHideEvent *rEvent) {
  qApp->removeEventFilter(this);
  QWidget::hideEvent(rEvent);
}

bool TBalloon::eventFilter(QObject *rWatched, QEvent *rEvent) {
  auto *widget = qobject_cast<QWidget *>(rWatched);
  if (!widget || !isVisible())
    return false;
  switch (rEvent->type()) {
  case QEvent::ShortcutOverride:
  case QEvent::KeyPress: {
    // The keyboard's way to a widget's menu is the same action as a right
    // click.
    const auto *key = static_cast<QKeyEvent *>(rEvent);
    if (rEvent->type() == QEvent::KeyPress && OnActionWidget(widget) &&
        (key->key() == Qt::Key_Menu ||
         (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier))) {
      Dismiss();
      break;
    }
    // Escape in the balloon's own window only: a menu or a dialog keeps its
    // Escape.
    const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (static_cast<QKeyEvent *>(rEvent)->key() == Qt::Key_Escape &&
        (!owner || widget->window() == owner) && !QApplication::activePopupWidget()) {
      // The override taken keeps a window shortcut on Escape from firing;
      // the key press that follows closes the balloon.
      rEvent->accept();
      if (rEvent->type() == QEvent::KeyPress)
        Dismiss();
      return true;
    }
    break;
  }
  case QEvent::MouseButtonPress:
  case QEvent::ContextMenu:
  case QEvent::Drop:
  case QEvent::Wheel:
    if (OnActionWidget(widget))
      Dismiss();
    break;
  case QEvent::Show:
    // A menu the balloon names, opened by the mouse or the keyboard.
    if (qobject_cast<QMenu *>(widget) && fActionWidgets.contains(widget))
      Dismiss();
    break;
  default:
    break;
  }
  return false;
}

bool TBalloon::OnActionWidget(const QWidget *rWidget) const {
  return std::any_of(fActionWidgets.begin(), fActionWidgets.end(), [rWidget](const auto &rAction) {
    return rAction && (rWidget == rAction || rAction->isAncestorOf(rWidget));
  });
}
