#include "RulerLayout.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <numeric>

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

int NextLabelStep(int rStep) {
  static constexpr int cSteps[] = {10,     20,     50,     100,     200,     500,    1000,
                                   2000,   5000,   10000,  15000,   30000,   60000,  120000,
                                   300000, 600000, 900000, 1800000, 3600000, 7200000};
  for (int step : cSteps)
    if (step > rStep)
      return step;
  return rStep * 2;
}

int LabelDecimals(int rStep) {
  if (rStep % 1000 == 0)
    return 0;
  if (rStep % 100 == 0)
    return 1;
  if (rStep % 10 == 0)
    return 2;
  return 3;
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

int tRulerLayoutC::LabelWidth(int rStep) const {
  // The longest time on the ruler: its right edge, or the last marker,
  // which lies near the track's end, so that scrolling keeps the step.
  double reach = fMap.PixelToTime(double(fMap.PixelOffset()) + fWidth);
  if (fMarkers && fMarkers->Count() > 0)
    reach = std::max(reach, double(fMarkers->Keys(fMarkers->Count() - 1)));
  int digits = 1;
  for (int64_t seconds = int64_t(std::max(0.0, reach)) / 1000; seconds >= 10; seconds /= 10)
    ++digits;
  const int decimals = LabelDecimals(rStep);
  return digits * fDigitWidth + (decimals > 0 ? fPointWidth + decimals * fDigitWidth : 0) + 1;
}

tTickSpacingR tRulerLayoutC::Spacing() const {
  tTickSpacingR spacing = TickSpacing(fMap.Scale());
  const double scale = fMap.Scale();
  if (scale <= 0)
    return spacing;
  if (fDigitWidth > 0)
    while (spacing.fLabel / scale < LabelWidth(spacing.fLabel) + cLabelSpace)
      spacing.fLabel = NextLabelStep(spacing.fLabel);
  // The finest whole division of the label step, not finer than the
  // table's step, that leaves ticks apart.
  if (spacing.fStep / scale < cMinTickGap) {
    int step = spacing.fLabel;
    for (int parts : {2, 5, 10})
      if (spacing.fLabel % parts == 0 && spacing.fLabel / parts >= spacing.fStep &&
          spacing.fLabel / parts / scale >= cMinTickGap)
        step = spacing.fLabel / parts;
    spacing.fStep = step;
  }
  // The first tick rounds down to a multiple of both the base and the
  // label step, so that the labelled ticks are among the ticks.
  spacing.fBase = std::lcm(spacing.fBase, spacing.fLabel);
  return spacing;
}

std::vector<tTickR> tRulerLayoutC::Ticks() const {
  std::vector<tTickR> ticks;
  if (fMap.Scale() <= 0)
    return ticks;
  const tTickSpacingR spacing = Spacing();
  const int left = RoundEven(fMap.PixelToTime(fMap.PixelOffset()));
  const double right = fMap.PixelToTime(double(fMap.PixelOffset()) + fWidth);
  // Floor, not truncation, so a negative edge still starts on the base.
  const int64_t first = int64_t(std::floor(double(left) / spacing.fBase)) * spacing.fBase;
  for (int64_t t = first; t <= right; t += spacing.fStep) {
    const bool label = t % spacing.fLabel == 0;
    // Zoomed out, the longest ticks are kept for the labelled ones.
    const int length = label ? TickLength(int(t)) : std::min(TickLength(int(t)), 10);
    ticks.push_back({fMap.TimeToX(int(t)), int(t), length, label});
  }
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
