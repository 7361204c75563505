#include "BalloonLayout.h"

#include <algorithm>
#include <array>
#include <limits>

namespace dialogs {

namespace {
// The room on each side of the target, in the direction the balloon grows.
int Room(tBalloonSideE rSide, const QRect &rTarget, const QRect &rScreen) {
  switch (rSide) {
  case tBalloonSideE::eBelow:
    return rScreen.bottom() - rTarget.bottom();
  case tBalloonSideE::eAbove:
    return rTarget.top() - rScreen.top();
  case tBalloonSideE::eRight:
    return rScreen.right() - rTarget.right();
  case tBalloonSideE::eLeft:
    break;
  }
  return rTarget.left() - rScreen.left();
}

bool Vertical(tBalloonSideE rSide) {
  return rSide == tBalloonSideE::eBelow || rSide == tBalloonSideE::eAbove;
}

// Where along an edge from rLow to rHigh (inclusive) a body of rLength goes
// so that the tail at rTip sits kTailInset from its near end, kept on the
// screen (rScreenLow..rScreenHigh).
int Along(int rTip, int rLength, int rScreenLow, int rScreenHigh) {
  const int maxStart = std::max(rScreenLow, rScreenHigh + 1 - rLength);
  return std::clamp(rTip - kTailInset, rScreenLow, maxStart);
}
} // namespace

tBalloonGeometryR LayoutBalloon(const QRect &rTarget, QSize rBody, const QRect &rScreen) {
  // The target as far as it is on the screen; a target off it is pointed at
  // from the nearest spot.
  QRect target = rTarget.normalized().intersected(rScreen);
  if (target.isEmpty()) {
    const QPoint c(std::clamp(rTarget.center().x(), rScreen.left(), rScreen.right()),
                   std::clamp(rTarget.center().y(), rScreen.top(), rScreen.bottom()));
    target = QRect(c, QSize(1, 1));
  }
  const QSize vertical(rBody.width(), rBody.height() + kTailHeight);
  const QSize sideways(rBody.width() + kTailHeight, rBody.height());
  constexpr std::array<tBalloonSideE, 4> cOrder = {tBalloonSideE::eBelow, tBalloonSideE::eAbove,
                                                   tBalloonSideE::eRight, tBalloonSideE::eLeft};
  // The first side in that order with room, else the one short the least.
  tBalloonSideE side = cOrder[0];
  int bestSpare = std::numeric_limits<int>::min();
  for (tBalloonSideE s : cOrder) {
    const int spare =
        Room(s, target, rScreen) - (Vertical(s) ? vertical.height() : sideways.width());
    if (spare >= 0) {
      side = s;
      break;
    }
    if (spare > bestSpare) {
      bestSpare = spare;
      side = s;
    }
  }

  tBalloonGeometryR g;
  g.fSide = side;
  const int margin = kCornerRadius + kTailHalfWidth;
  if (Vertical(side)) {
    const int tipX = std::clamp(target.center().x(), rScreen.left(), rScreen.right());
    const int left = Along(tipX, rBody.width(), rScreen.left(), rScreen.right());
    const bool below = side == tBalloonSideE::eBelow;
    int top = below ? target.bottom() + 1 : target.top() - vertical.height();
    top = std::clamp(top, rScreen.top(),
                     std::max(rScreen.top(), rScreen.bottom() + 1 - vertical.height()));
    g.fWindow = QRect(QPoint(left, top), vertical);
    g.fBody = QRect(0, below ? kTailHeight : 0, rBody.width(), rBody.height());
    const int x = std::clamp(tipX - left, margin, std::max(margin, rBody.width() - margin));
    g.fTailTip = QPoint(x, below ? 0 : vertical.height() - 1);
  } else {
    const int tipY = std::clamp(target.center().y(), rScreen.top(), rScreen.bottom());
    const int top = Along(tipY, rBody.height(), rScreen.top(), rScreen.bottom());
    const bool right = side == tBalloonSideE::eRight;
    int left = right ? target.right() + 1 : target.left() - sideways.width();
    left = std::clamp(left, rScreen.left(),
                      std::max(rScreen.left(), rScreen.right() + 1 - sideways.width()));
    g.fWindow = QRect(QPoint(left, top), sideways);
    g.fBody = QRect(right ? kTailHeight : 0, 0, rBody.width(), rBody.height());
    const int y = std::clamp(tipY - top, margin, std::max(margin, rBody.height() - margin));
    g.fTailTip = QPoint(right ? 0 : sideways.width() - 1, y);
  }
  return g;
}

} // namespace dialogs
