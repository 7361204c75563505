#pragma once
// Where a balloon goes: its body beside the point it names, with a tail
// whose tip is on that point. Below the point when the body fits there on
// the screen, else above; moved sideways to stay on the screen, the tail
// then sliding along the body (it keeps clear of the rounded corners).

#include <QPoint>
#include <QRect>
#include <QSize>

namespace dialogs {

struct tBalloonGeometryR {
  QRect fWindow;   // screen coordinates, body and tail
  QRect fBody;     // in window coordinates
  bool fTailUp;    // the tail points up (the body is below the point)
  QPoint fTailTip; // in window coordinates
};

constexpr int kTailHeight = 14;
constexpr int kTailHalfWidth = 9;
constexpr int kCornerRadius = 8;
// The tail's tip lies this far from the body's left edge when there is room.
constexpr int kTailInset = 28;

tBalloonGeometryR LayoutBalloon(QPoint rTip, QSize rBody, const QRect &rScreen);

} // namespace dialogs
