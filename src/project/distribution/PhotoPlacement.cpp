#include "PhotoPlacement.h"

#include "project/Project.h"

#include <algorithm>
#include <cstdint>

namespace {
// The marker type of a photo position in a beat map.
constexpr int cPlacedPhotoMarker = 1;

class tPositionsC {
public:
  explicit tPositionsC(const tIntegerListC<int> &rMarkers) {
    for (int i = 0; i < rMarkers.Count(); ++i) {
      fMarkers.push_back(rMarkers.Keys(i));
      if (rMarkers.Values(i) == cPlacedPhotoMarker)
        fTimes.push_back(rMarkers.Keys(i));
    }
    std::sort(fMarkers.begin(), fMarkers.end());
    fOnPhotoMarkers = !fTimes.empty();
    if (!fOnPhotoMarkers)
      fTimes = fMarkers;
    std::sort(fTimes.begin(), fTimes.end());
  }

  // The first position at or after rTime, or -1.
  int AtOrAfter(int64_t rTime) const { return First(fTimes, rTime); }
  // The first marker of any kind at or after rTime, or -1: where the person
  // aimed goes first, whatever its kind.
  int MarkerAtOrAfter(int64_t rTime) const { return First(fMarkers, rTime); }
  // The least distance from a photo at rLast to the next; rOwnSpacing: the
  // spacing a moved photo had to the one before it (0: a new photo).
  int64_t Step(int rOwnSpacing) const {
    if (fOnPhotoMarkers)
      return 1; // photo markers are the positions themselves
    return rOwnSpacing > 0 ? std::min(rOwnSpacing, cPlacementSpacing) : cPlacementSpacing;
  }

private:
  static int First(const std::vector<int> &rTimes, int64_t rTime) {
    const auto it = std::lower_bound(rTimes.begin(), rTimes.end(), rTime,
                                     [](int rA, int64_t rB) { return rA < rB; });
    return it == rTimes.end() ? -1 : *it;
  }

  std::vector<int> fMarkers, fTimes;
  bool fOnPhotoMarkers = false;
};

// rCount new photos from rFirst, the photos in rAfter (ascending, from
// rFirst on) moved as needed; false when they do not all fit.
bool Place(const tPositionsC &rPositions, const std::vector<int> &rAfter, int rFirst, int rCount,
           tPlacementR &rPlacement) {
  rPlacement = {};
  int last = -1;
  for (int i = 0; i < rCount; ++i) {
    last = i == 0 ? rFirst : rPositions.AtOrAfter(int64_t(last) + rPositions.Step(0));
    if (last == -1)
      return false;
    rPlacement.fTimes.push_back(last);
  }
  if (rCount == 0)
    return true;
  for (size_t j = 0; j < rAfter.size(); ++j) {
    // The first photo past the new ones stays, and so do all after it.
    if (rAfter[j] > last)
      break;
    const int own = j == 0 ? 0 : rAfter[j] - rAfter[j - 1];
    last = rPositions.AtOrAfter(int64_t(last) + rPositions.Step(own));
    if (last == -1)
      return false;
    rPlacement.fMoves.emplace_back(rAfter[j], last);
  }
  std::reverse(rPlacement.fMoves.begin(), rPlacement.fMoves.end());
  return true;
}
} // namespace

tPlacementR PlacePhotos(const std::vector<int> &rPhotoTimes, const tIntegerListC<int> &rMarkers,
                        int rDropTime, int rCount) {
  tPlacementR placement;
  if (rDropTime < 0 || rCount <= 0)
    return placement;
  const tPositionsC positions(rMarkers);
  const int first = positions.MarkerAtOrAfter(rDropTime);
  if (first == -1)
    return placement;
  std::vector<int> after;
  for (int time : rPhotoTimes)
    if (time >= first)
      after.push_back(time);
  std::sort(after.begin(), after.end());
  // As many as fit without pushing a placed photo out: the rest are named.
  for (int count = rCount; count > 0; --count)
    if (Place(positions, after, first, count, placement))
      return placement;
  return {};
}

tPlacementR PlacePhotos(const tProjectC &rProject, const tIntegerListC<int> &rMarkers,
                        int rDropTime, int rCount) {
  std::vector<int> times;
  rProject.Lock();
  times.reserve(size_t(rProject.Count()));
  for (int i = 0; i < rProject.Count(); ++i)
    times.push_back(rProject.TimeAt(i));
  rProject.Unlock();
  return PlacePhotos(times, rMarkers, rDropTime, rCount);
}
