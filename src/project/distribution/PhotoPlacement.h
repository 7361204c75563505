#pragma once
// Where photos dropped or added at one time go on the timeline. The first
// goes on the marker aimed at (or the next one), the others on the next
// photo positions from there, in their order: the beat map's photo markers
// when it has any, else beats at least two seconds apart. Photos
// already in the way (at or before where the new ones end) move after them,
// in their order, each to the next position free of the others; a moved
// photo keeps a shorter spacing it had to the one before it. None is
// replaced or lost: new photos that would push one past the last position
// are left out, for the caller to name.

#include "base/lists/IntegerList.h"

#include <utility>
#include <vector>

class tProjectC;

struct tPlacementR {
  // The times of the new photos that fit, in the order given; the ones
  // after them did not fit.
  std::vector<int> fTimes;
  // Photos already placed that move to make room, (from, to), the latest
  // first: applied in this order each lands on a free time.
  std::vector<std::pair<int, int>> fMoves;

  int Fitted() const { return int(fTimes.size()); }
};

// The least spacing of photos placed on beats.
inline constexpr int cPlacementSpacing = 2000;

// rPhotoTimes: the times of the photos placed already, ascending; rMarkers:
// the music's markers (time to type); rDropTime: where the person dropped,
// snapped to a marker (-1: nowhere, nothing fits); rCount: how many.
tPlacementR PlacePhotos(const std::vector<int> &rPhotoTimes, const tIntegerListC<int> &rMarkers,
                        int rDropTime, int rCount);
tPlacementR PlacePhotos(const tProjectC &rProject, const tIntegerListC<int> &rMarkers,
                        int rDropTime, int rCount);
