/*
 * Chooses the side of the point first, since the window's top, the body's offset and the tail's
 * tip all depend on it.
 */
#include "BalloonLayout.h"

#include <algorithm>

namespace dialogs {

tBalloonGeometryR LayoutBalloon(QPoint rTip, QSize rBody, const QRect &rScreen) {
  tBalloonGeometryR g;
  const int height = rBody.height() + kTailHeight;
  // QRect's bottom() is the last row inside, hence the + 1. When neither side has room, the
  // balloon goes below.
  g.fTailUp = rTip.y() + height <= rScreen.bottom() + 1 || rTip.y() - height < rScreen.top();
  // Sideways: the tail near the left end, the body kept on the screen.
  const int maxLeft = std::max(rScreen.left(), rScreen.right() + 1 - rBody.width());
  const int left = std::clamp(rTip.x() - kTailInset, rScreen.left(), maxLeft);
  const int top = g.fTailUp ? rTip.y() : rTip.y() - height + 1;
  g.fWindow = QRect(left, top, rBody.width(), height);
  g.fBody = QRect(0, g.fTailUp ? kTailHeight : 0, rBody.width(), rBody.height());
  const int margin = kCornerRadius + kTailHalfWidth;
  // On a screen 1920 wide, a tip at 1900 with a body of 260 puts left at 1660 and tipX at 240.
  const int tipX = std::clamp(rTip.x() - left, margin, std::max(margin, rBody.width() - margin));
  g.fTailTip = QPoint(tipX, g.fTailUp ? 0 : height - 1);
  return g;
}

} // namespace dialogs
