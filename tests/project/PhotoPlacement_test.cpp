// Where dropped and added photos go: the next photo positions from the drop
// (photo markers, else beats two seconds apart), the photos in the way moved
// after them in their order, and what does not fit left out.

#include "project/distribution/PhotoPlacement.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {
using tMovesR = std::vector<std::pair<int, int>>;

struct tCaseR {
  const char *fName;
  std::vector<int> fPhotoMarkers; // type 1, among beats every 500 ms
  int fEnd;                       // the beats end before it
  std::vector<int> fPhotos;
  int fDrop, fCount;
  std::vector<int> fTimes;
  tMovesR fMoves;
};

const tCaseR cCases[] = {
    {"an empty project takes beats two seconds apart",
     {},
     20000,
     {},
     1000,
     3,
     {1000, 3000, 5000},
     {}},
    {"a photo after a drop on a free beat stays", {}, 20000, {4500, 9000}, 4000, 1, {4000}, {}},
    {"photos before the drop stay", {}, 20000, {1000, 3000}, 3500, 2, {3500, 5500}, {}},
    {"a drop on a photo inserts and moves the ones in the way",
     {},
     20000,
     {4000, 4500, 9000},
     4000,
     1,
     {4000},
     // The second keeps its half second behind the first; the third has room.
     {{4500, 6500}, {4000, 6000}}},
    {"several photos push the ones they reach",
     {},
     20000,
     {5000, 12000},
     4000,
     3,
     {4000, 6000, 8000},
     {{5000, 10000}}},
    {"the first where aimed, the next on photo markers",
     {2000, 6000, 10000, 14000},
     20000,
     {},
     2500,
     3,
     {2500, 6000, 10000},
     {}},
    {"between markers: the next marker", {}, 20000, {}, 1200, 2, {1500, 3500}, {}},
    {"a drop on a photo marker's photo inserts",
     {2000, 6000, 10000, 14000},
     20000,
     {6000, 10000},
     6000,
     1,
     {6000},
     {{10000, 14000}, {6000, 10000}}},
    {"no room at the end leaves the last out", {}, 10000, {}, 7500, 3, {7500, 9500}, {}},
    {"no photo is pushed off the end: only what fits goes in",
     {},
     10500,
     {8000, 10000},
     6000,
     3,
     {6000},
     {}},
    {"every photo marker taken: nothing fits", {2000, 6000}, 20000, {2000, 6000}, 2000, 1, {}, {}},
    {"no markers: nowhere to go", {}, 0, {}, -1, 2, {}, {}},
};
} // namespace

TEST(PhotoPlacement, Table) {
  for (const tCaseR &c : cCases) {
    SCOPED_TRACE(c.fName);
    tIntegerListC<int> markers;
    markers.SetSorted(true);
    markers.SetDuplicates(false);
    for (int t = 0; t < c.fEnd; t += 500)
      markers.Add(t, 0);
    for (int t : c.fPhotoMarkers) {
      markers.Remove(t);
      markers.Add(t, 1);
    }
    const tPlacementR placement = PlacePhotos(c.fPhotos, markers, c.fDrop, c.fCount);
    EXPECT_EQ(placement.fTimes, c.fTimes);
    EXPECT_EQ(placement.fMoves, c.fMoves);
  }
}
