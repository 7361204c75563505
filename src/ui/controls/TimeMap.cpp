/*
 * Turns marker and range times into control pixels through tTimeMapC, so the results follow its
 * scale and scroll offset; the aspect fitting is plain geometry, and nothing here keeps state.
 */
#include "TimeMap.h"

#include <algorithm>

namespace controls {

int NearestMarker(const tMarkerListC *rMarkers, const tTimeMapC &rMap, int rX) {
  if (!rMarkers || rMarkers->Count() == 0)
    return -1;
  const int t = rMap.TimeAtX(rX);
  const int b = rMarkers->IndexOf(t);
  // The index is taken as the place of the first marker at or after t, so b - 1 and b are the two
  // around it.
  if (b >= rMarkers->Count())
    return rMarkers->Keys(rMarkers->Count() - 1);
  if (b == 0)
    return rMarkers->Keys(0);
  const int before = rMarkers->Keys(b - 1);
  const int after = rMarkers->Keys(b);
  // int64: marker times span the whole 32-bit range.
  return int64_t(t) - before < int64_t(after) - t ? before : after;
}

tRangeShadeR RangeShade(const tTimeMapC &rMap, int rStart, int rStop, int rWidth, int rHeight) {
  tRangeShadeR shade;
  if (rStart != -1) {
    const int pixel = RoundEven(rMap.TimeToPixel(rStart));
    if (pixel > rMap.PixelOffset()) {
      const int x = pixel - rMap.PixelOffset();
      shade.fDark.emplace_back(0, 0, std::min(rWidth, x), rHeight);
      if (x < rWidth)
        shade.fLines.push_back(x);
    }
  }
  // An unset start (-1) lets a stop from 0 on through. At 10 ms per pixel, offset 100 and width
  // 300, a stop at 3000 ms gives x = 200 and darkens the last 100 pixels.
  if (rStop != -1 && rStart < rStop) {
    const int pixel = RoundEven(rMap.TimeToPixel(rStop));
    if (pixel < rMap.PixelOffset() + rWidth) {
      const int x = pixel - rMap.PixelOffset();
      const int left = std::max(0, x);
      shade.fDark.emplace_back(left, 0, rWidth - left, rHeight);
      if (rMap.TimeOffset() < rStop)
        shade.fLines.push_back(x);
    }
  }
  return shade;
}

QRect Fit(const QRect &rOuter, int rAspectW, int rAspectH) {
  const int W = rOuter.width(), H = rOuter.height();
  if (rAspectW <= 0 || rAspectH <= 0)
    return rOuter;
  // 4:3 in 200x100 gives x = 133 at full height; in 100x100 that is too wide, so the height
  // becomes 75.
  const int x = RoundEven(double(H) / rAspectH * rAspectW);
  if (W < x) {
    const int height = RoundEven(rAspectH * (double(W) / rAspectW));
    return QRect(rOuter.left(), rOuter.top() + (H - height) / 2, W, height);
  }
  return QRect(rOuter.left() + (W - x) / 2, rOuter.top(), x, H);
}

} // namespace controls
