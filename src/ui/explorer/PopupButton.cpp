/*
 * Adds the style's menu arrow width to the button's current size hint and sets the sum as minimum
 * width, so later caption changes are not followed.
 */
#include "PopupButton.h"

#include <QStyle>
#include <QStyleOptionToolButton>
#include <QToolButton>

namespace ui {
void LeaveRoomForArrow(QToolButton *rButton) {
  QStyleOptionToolButton option;
  option.initFrom(rButton);
  const int arrow = rButton->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, rButton);
  rButton->setMinimumWidth(rButton->sizeHint().width() + arrow);
}
} // namespace ui
