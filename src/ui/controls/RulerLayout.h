#pragma once
// The time ruler's rules without the widget: tick spacing by zoom, tick
// lengths and labels, snapping to ticks, and what a point on the ruler hits.

#include "TimeMap.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <vector>

namespace controls {

enum tTimeTypeE { eSelectTime, eStartTime, eStopTime, eMarkerTime, eAltMarkerTime };
enum tDragObjectE { eNoDrag, eMarker, eStartGrip, eStopGrip, eCurrentGrip };
enum tRulerOrientationE { eTop, eBottom };

// In ms: the rounding base of the first tick, the tick step, the label step.
struct tTickSpacingR {
  int fBase, fStep, fLabel;
  bool operator==(const tTickSpacingR &) const = default;
};
tTickSpacingR TickSpacing(double rScale);

// Label steps in ms wider than the table's, for labels that would crowd:
// 10, 20, 50 ms ... 1, 2, 5, 10, 15, 30 s, 1, 2, 5, 10, 15, 30 min, 1 h, ...
int NextLabelStep(int rStep);
// Decimals a label needs at a label step: 1500 ms at 500 -> one.
int LabelDecimals(int rStep);

// 15 at whole seconds, 10 at whole tenths, 5 at whole hundredths, else 3.
int TickLength(int rTime);
// The time in seconds as the shortest decimal text: 1500 -> "1.5".
QString TickLabel(int rTime);

struct tTickR {
  int fX, fTime, fLength;
  bool fLabel;
};

struct tRulerHitR {
  tDragObjectE fObject = eNoDrag;
  int fMarker = -1; // the marker's time for eMarker
};

class tRulerLayoutC {
public:
  tTimeMapC fMap;
  int fWidth = 0, fHeight = 0;
  tRulerOrientationE fOrientation = eTop;
  bool fReadOnly = true;
  const tMarkerListC *fMarkers = nullptr;
  int fCurrentTime = -1, fStartTime = -1, fStopTime = -1;
  QSize fStartGrip, fStopGrip, fCurrentGrip, fMarkerSize;
  // The label font's widest digit and its decimal point in pixels; 0 leaves
  // the labels to the spacing table alone.
  int fDigitWidth = 0, fPointWidth = 0;

  // A label stands this far right of its tick (its white copy one more).
  static constexpr int cLabelGap = 3;
  // Free pixels at least between one label and the next.
  static constexpr int cLabelSpace = 6;
  // Ticks closer than this would run together into a grey band.
  static constexpr int cMinTickGap = 4;

  // The spacing at this zoom: the table's, with the label step widened
  // until the widest label of the track fits between two labels, and the
  // tick step until ticks stand cMinTickGap apart.
  tTickSpacingR Spacing() const;
  // The width in pixels of the widest label at label step rStep.
  int LabelWidth(int rStep) const;

  // The time under rX rounded to the nearest multiple of the tick step.
  int SnapToTick(int rX) const;
  // The time ticks across the visible part.
  std::vector<tTickR> Ticks() const;

  QRect StartGripRect() const;
  QRect StopGripRect() const;
  QRect CurrentGripRect() const;
  // The picture of the marker at rTime as drawn.
  QRect MarkerRect(int rTime) const;
  tRulerHitR HitTest(int rX, int rY) const;
};

} // namespace controls
