#pragma once
// Where the keyboard moves the play position on the time ruler and the
// waveform view: Left and Right go one beat marker (ten with Shift), or one
// second (five with Shift) on a track without markers; Home and End go to
// the first and the last marker, or to the track's start and end.

#include "TimeMap.h"

#include <Qt>
#include <optional>

namespace controls {

// rCurrent: the play position now, -1 for none; the first step then starts
// at rFrom (the time at the view's left edge). rEnd: the track's end, -1
// when unknown. Nothing for another key, or when the position would stay.
std::optional<int> PlayKeyTime(int rKey, Qt::KeyboardModifiers rModifiers,
                               const tMarkerListC *rMarkers, int rCurrent, int rFrom, int rEnd);

} // namespace controls
