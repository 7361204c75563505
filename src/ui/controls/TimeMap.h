#pragma once
// The time <-> pixel mapping shared by the photo timeline, the time ruler and
// the waveform view, and the rules built on it that all three use: the
// nearest marker to a point and the shading outside the selected range.

#include "base/lists/IntegerList.h"

#include <QRect>
#include <cmath>
#include <vector>

namespace controls {

// Halves go to the even neighbour, as every rounding of the controls does.
inline int RoundEven(double rValue) {
  return static_cast<int>(std::lrint(rValue));
}

using tMarkerListC = tIntegerListC<int>;

class tTimeMapC {
public:
  // Milliseconds per pixel. Changing it keeps both offsets as they are.
  double Scale() const { return fScale; }
  void SetScale(double rScale) { fScale = rScale; }

  double PixelToTime(double rPixel) const { return rPixel * fScale; }
  double TimeToPixel(double rTime) const { return fScale == 0 ? 0 : rTime / fScale; }
  // Where time rTime is drawn in the control.
  int TimeToX(int rTime) const { return RoundEven(TimeToPixel(rTime)) - fPixelOffset; }
  // The time under control pixel rX, to the nearest ms.
  int TimeAtX(int rX) const { return RoundEven(PixelToTime(double(rX) + fPixelOffset)); }

  // The pixel of the whole track's drawing at the left edge, and the same
  // place in ms; setting one sets the other.
  int PixelOffset() const { return fPixelOffset; }
  int TimeOffset() const { return fTimeOffset; }
  void SetPixelOffset(int rPixel) {
    fPixelOffset = rPixel;
    fTimeOffset = RoundEven(PixelToTime(rPixel));
  }
  void SetTimeOffset(int rTime) {
    fTimeOffset = rTime;
    fPixelOffset = RoundEven(TimeToPixel(rTime));
  }

private:
  double fScale = 10.0;
  int fPixelOffset = 0;
  int fTimeOffset = 0;
};

// The marker nearest to control pixel rX: the later of the two around it on
// a tie; -1 when there are none.
int NearestMarker(const tMarkerListC *rMarkers, const tTimeMapC &rMap, int rX);

// What a control darkens outside the range from rStart to rStop (-1: not
// set) and where it draws the range's edge lines, for a control rWidth wide.
struct tRangeShadeR {
  std::vector<QRect> fDark; // each filled black at alpha 64
  std::vector<int> fLines;  // x of a one-pixel edge line in RGB(85, 85, 85)
};
tRangeShadeR RangeShade(const tTimeMapC &rMap, int rStart, int rStop, int rWidth, int rHeight);

// The largest rectangle of aspect rAspectW:rAspectH centred in rOuter.
QRect Fit(const QRect &rOuter, int rAspectW, int rAspectH);

} // namespace controls
