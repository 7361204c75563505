/*
 * Turns a key press into the time the play position should move to, without moving anything
 * itself. PlayKeyTime hands the key to ByMarkers when there are markers and to BySeconds
 * otherwise, then drops a result equal to the present position, so the caller can treat any
 * returned time as a real move.
 */
#include "PlayKeys.h"

#include <algorithm>

namespace controls {

namespace {
std::optional<int> ByMarkers(int rKey, bool rShift, const tMarkerListC &rMarkers, int rCurrent,
                             int rFrom) {
  const int count = rMarkers.Count();
  const int steps = rShift ? 10 : 1;
  int index = -1;
  switch (rKey) {
  case Qt::Key_Home:
    index = 0;
    break;
  case Qt::Key_End:
    index = count - 1;
    break;
  case Qt::Key_Right: {
    // The first marker after the position is one step; with no position,
    // the first at or after the left edge.
    const int first = rCurrent == -1 ? rMarkers.IndexOf(rFrom) : rMarkers.IndexOf(rCurrent + 1);
    if (first >= count)
      return std::nullopt; // nothing later
    // A long step stops at the last marker: with 12 markers, first 5 and Shift, 14 becomes 11.
    index = std::min(first + steps - 1, count - 1);
    break;
  }
  case Qt::Key_Left: {
    // With no position this counts the markers up to and including the left edge: for markers 0,
    // 500, 1000 and an edge at 700 it is 2, and one step back lands on 500.
    const int before = rCurrent == -1 ? rMarkers.IndexOf(rFrom + 1) : rMarkers.IndexOf(rCurrent);
    if (before == 0 && rCurrent != -1)
      return std::nullopt; // nothing earlier
    index = std::max(before - steps, 0);
    break;
  }
  default:
    return std::nullopt;
  }
  return rMarkers.Keys(index);
}

std::optional<int> BySeconds(int rKey, bool rShift, int rCurrent, int rFrom, int rEnd) {
  const int step = rShift ? 5000 : 1000;
  const int at = rCurrent == -1 ? rFrom : rCurrent;
  switch (rKey) {
  case Qt::Key_Home:
    return 0;
  case Qt::Key_End:
    return rEnd >= 0 ? std::optional<int>(rEnd) : std::nullopt;
  case Qt::Key_Right:
    return rEnd >= 0 ? std::min(at + step, rEnd) : at + step;
  case Qt::Key_Left:
    return std::max(at - step, 0);
  default:
    return std::nullopt;
  }
}
} // namespace

std::optional<int> PlayKeyTime(int rKey, Qt::KeyboardModifiers rModifiers,
                               const tMarkerListC *rMarkers, int rCurrent, int rFrom, int rEnd) {
  const bool shift = rModifiers & Qt::ShiftModifier;
  // An empty list must not reach ByMarkers, where End would ask for index -1.
  const std::optional<int> time = rMarkers && rMarkers->Count() > 0
                                      ? ByMarkers(rKey, shift, *rMarkers, rCurrent, rFrom)
                                      : BySeconds(rKey, shift, rCurrent, rFrom, rEnd);
  if (!time || *time == rCurrent)
    return std::nullopt;
  return time;
}

} // namespace controls
