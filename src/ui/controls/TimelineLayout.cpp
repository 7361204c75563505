/*
 * Computes photo boxes from the ascending fTimes and the shared time map, then answers visibility
 * and hit questions from the same boxes, so a click is tested against the geometry that Box gives
 * for drawing. Lookups are binary searches and depend on fTimes being sorted.
 */
#include "TimelineLayout.h"

#include <algorithm>

namespace controls {

tPhotoBoxR tTimelineLayoutC::Box(int rIndex) const {
  tPhotoBoxR box;
  const int end = rIndex + 1 < Count() ? fTimes[rIndex + 1] : fDuration;
  box.fX = fMap.TimeToX(fTimes[rIndex]);
  box.fW = fMap.TimeToX(end) - box.fX;
  const int x = box.fX, w = box.fW, h = fHeight;

  const QRect fitted = Fit(QRect(x + 7, 6, w - 12, h - 12), fPhoto.width(), fPhoto.height());
  // Only the fitted size and vertical centring are kept; the frame moves back to the left end,
  // which leaves the spare width for the strip.
  box.fFrame = QRect(x + 7, fitted.top(), fitted.width(), fitted.height());
  const int pw = fitted.width();
  // With h = 100 and a 200x150 photo the frame is 117 wide; a box of w = 200 leaves 76, so the
  // strip starts at x + 127 and is 66 wide, ending 7 pixels before the box does.
  if (w - pw - 7 > 37)
    box.fStrip = QRect(box.fFrame.left() + pw + 3, (h - 38) / 2, w - pw - 17, cTileHeight);
  if (!fCloseSize.isEmpty() && fCloseSize.width() + 10 < w)
    box.fClose = QRect(QPoint(x + w - fCloseSize.width() - 5, 5), fCloseSize);
  if (!fBadgeSize.isEmpty() && fBadgeSize.width() + 14 < w)
    box.fBadge = QRect(QPoint(x + 7, h - fBadgeSize.height() - 7), fBadgeSize);
  return box;
}

std::vector<int> tTimelineLayoutC::Visible() const {
  std::vector<int> visible;
  // Boxes are in time order: start at the last one beginning at or left of
  // the edge and stop at the first beginning past the right edge.
  const int leftTime = fMap.TimeAtX(0);
  // This is -1 when the left edge lies before the first photo, hence the max below.
  int first = int(std::upper_bound(fTimes.begin(), fTimes.end(), leftTime) - fTimes.begin()) - 1;
  for (int i = std::max(0, first); i < Count(); ++i) {
    const tPhotoBoxR box = Box(i);
    if (box.fX >= fWidth)
      break;
    if (box.fX + box.fW > 0)
      visible.push_back(i);
  }
  return visible;
}

int tTimelineLayoutC::PhotoTimeAt(int rX) const {
  if (fTimes.empty())
    return -1;
  const int t = fMap.TimeAtX(rX);
  if (t < fTimes.front())
    return -1;
  // lower_bound finds the first time not below t, so d - 1 starts strictly before it: with times
  // 0, 1000 and 2000, t = 1000 gives 0 and t = 1001 gives 1000.
  const int d = int(std::lower_bound(fTimes.begin(), fTimes.end(), t) - fTimes.begin());
  return fTimes[d == 0 ? 0 : d - 1];
}

int tTimelineLayoutC::IndexOfTime(int rTime) const {
  const auto it = std::lower_bound(fTimes.begin(), fTimes.end(), rTime);
  return it != fTimes.end() && *it == rTime ? int(it - fTimes.begin()) : -1;
}

tTimelineHitE tTimelineLayoutC::HitTest(int rX, int rY) const {
  const int time = PhotoTimeAt(rX);
  if (time == -1)
    return eHitNothing;
  // Only a button that is drawn can be pressed.
  return Box(IndexOfTime(time)).fClose.contains(rX, rY) ? eHitClose : eHitPhoto;
}

} // namespace controls
