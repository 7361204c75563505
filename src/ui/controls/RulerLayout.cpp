/*
 * Works out what a time ruler shows and what a point on it hits, without drawing anything itself.
 * The zoom picks a tick spacing that the tick list and the snapping share, so a snapped time falls
 * on the same step as the ticks. The grip and marker rectangles place the pictures, and the hit
 * test reads those same rectangles. Results are computed on each call from the public fields, so
 * nothing here can go stale.
 */
#include "RulerLayout.h"

#include <QRegularExpression>
#include <cmath>

namespace controls {

tTickSpacingR TickSpacing(double rScale) {
  // The limits are tested upwards and exclude their own value: a scale of exactly 0.3 gives a step
  // of 5, not 1. In each row the base is a multiple of the step, so ticks counted from the base
  // are multiples of the step too.
  if (rScale < 0.3)
    return {100, 1, 10};
  if (rScale < 0.4)
    return {100, 5, 10};
  if (rScale < 0.7)
    return {100, 5, 100};
  if (rScale < 3)
    return {100, 10, 100};
  if (rScale < 4.5)
    return {1000, 100, 100};
  return {1000, 100, 1000};
}

int TickLength(int rTime) {
  if (rTime % 1000 == 0)
    return 15;
  if (rTime % 100 == 0)
    return 10;
  if (rTime % 10 == 0)
    return 5;
  return 3;
}

QString TickLabel(int rTime) {
  // Whole ms need at most three decimals; trailing zeros and point go.
  return QString::number(rTime / 1000.0, 'f', 3).remove(QRegularExpression("\\.?0+$"));
}

int tRulerLayoutC::SnapToTick(int rX) const {
  const int step = TickSpacing(fMap.Scale()).fStep;
  // Dividing as double keeps the fraction for the rounding: at step 5 the time 1013 gives 202.6,
  // then 203, and returns 1015.
  return RoundEven(double(fMap.TimeAtX(rX)) / step) * step;
}

std::vector<tTickR> tRulerLayoutC::Ticks() const {
  std::vector<tTickR> ticks;
  const tTickSpacingR spacing = TickSpacing(fMap.Scale());
  if (fMap.Scale() <= 0)
    return ticks;
  const int left = RoundEven(fMap.PixelToTime(fMap.PixelOffset()));
  const double right = fMap.PixelToTime(double(fMap.PixelOffset()) + fWidth);
  // Floor, not truncation, so a negative edge still starts on the base.
  const int64_t first = int64_t(std::floor(double(left) / spacing.fBase)) * spacing.fBase;
  // The 64-bit counter can step past a right edge near the int limit without overflowing.
  for (int64_t t = first; t <= right; t += spacing.fStep)
    ticks.push_back({fMap.TimeToX(int(t)), int(t), TickLength(int(t)), t % spacing.fLabel == 0});
  return ticks;
}

QRect tRulerLayoutC::StartGripRect() const {
  return QRect(QPoint(fMap.TimeToX(fStartTime), 0), fStartGrip);
}

QRect tRulerLayoutC::StopGripRect() const {
  // The stop grip ends at its time while the start grip begins at its own, so both lie inside the
  // range.
  return QRect(QPoint(fMap.TimeToX(fStopTime) - fStopGrip.width(), 0), fStopGrip);
}

QRect tRulerLayoutC::CurrentGripRect() const {
  return QRect(QPoint(fMap.TimeToX(fCurrentTime) - fCurrentGrip.width() / 2, 0), fCurrentGrip);
}

QRect tRulerLayoutC::MarkerRect(int rTime) const {
  const int x = fMap.TimeToX(rTime) - fMarkerSize.width() / 2;
  const int y = fOrientation == eTop ? 2 : fHeight - fMarkerSize.height() - 2;
  return QRect(QPoint(x, y), fMarkerSize);
}

tRulerHitR tRulerLayoutC::HitTest(int rX, int rY) const {
  const QPoint p(rX, rY);
  // The first rectangle that holds the point wins, so where grips overlap the current time goes
  // before the start, and the start before the stop. A time of -1 means unset.
  if (fCurrentTime != -1 && CurrentGripRect().contains(p))
    return {eCurrentGrip};
  if (fStartTime != -1 && StartGripRect().contains(p))
    return {eStartGrip};
  if (fStopTime != -1 && fStartTime < fStopTime && StopGripRect().contains(p))
    return {eStopGrip};
  if (fReadOnly || !fMarkers || fMarkerSize.isEmpty())
    return {};
  // Where marker pictures overlap, the earlier one in the list is hit.
  for (int i = 0; i < fMarkers->Count(); ++i)
    if (MarkerRect(fMarkers->Keys(i)).contains(p))
      return {eMarker, fMarkers->Keys(i)};
  return {};
}

} // namespace controls
