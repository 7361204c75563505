#pragma once
// Where a balloon goes: its body beside the thing it names, never over it,
// with a tail whose tip touches that thing's edge. Below the target when
// the balloon fits there on the screen, else above, else to its right, else
// to its left; moved along that edge to stay on the screen, the tail then
// sliding along the body (it keeps clear of the rounded corners). A target
// with no room on any side gets the side with the most.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace dialogs {

// The side of the target the balloon lies on.
enum class tBalloonSideE { eBelow, eAbove, eRight, eLeft };

struct tBalloonGeometryR {
  QRect fWindow; // screen coordinates, body and tail
  QRect fBody;   // in window coordinates
  tBalloonSideE fSide = tBalloonSideE::eBelow;
  QPoint fTailTip; // in window coordinates
};

constexpr int kTailHeight = 14;
constexpr int kTailHalfWidth = 9;
constexpr int kCornerRadius = 8;
// The tail's tip lies this far from the body's near end when there is room.
constexpr int kTailInset = 28;

// rTarget and rScreen in screen coordinates; rBody the body's size.
tBalloonGeometryR LayoutBalloon(const QRect &rTarget, QSize rBody, const QRect &rScreen);

} // namespace dialogs
