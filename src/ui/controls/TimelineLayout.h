#pragma once
// Where the photo timeline draws each photo and what a point on it hits:
// boxes from one photo's time to the next, the thumbnail frame, the film
// strip, the close button and the effect badge.

#include "TimeMap.h"

#include <QRect>
#include <QSize>
#include <vector>

namespace controls {

// One photo's box and its parts in control pixels; a part that is not drawn
// is an empty rectangle.
struct tPhotoBoxR {
  int fX = 0, fW = 0; // the box runs from fX, fW pixels wide
  QRect fFrame;       // the thumbnail frame (black, photo fitted inside)
  QRect fStrip;       // the film strip, when the box is long enough
  QRect fClose;       // the close button
  QRect fBadge;       // the effect badge (drawn when the photo has one)
};

enum tTimelineHitE { eHitNothing = 0, eHitPhoto = 1, eHitClose = 2 };

class tTimelineLayoutC {
public:
  static constexpr int cTileWidth = 28;
  static constexpr int cTileHeight = 39;
  static constexpr int cTileStep = 30;

  tTimeMapC fMap;
  std::vector<int> fTimes; // the photos' times, ascending
  int fDuration = -1;      // the end of the last photo's box
  int fWidth = 0, fHeight = 0;
  QSize fPhoto{200, 150}; // aspect of the thumbnail frame
  QSize fCloseSize;       // the close button's picture
  QSize fBadgeSize;       // the effect badge's picture

  int Count() const { return int(fTimes.size()); }
  tPhotoBoxR Box(int rIndex) const;
  // The indexes of the photos whose boxes are at least partly visible.
  std::vector<int> Visible() const;
  // The time of the photo whose box covers rX; -1 for none. A time exactly
  // at a photo's start belongs to the photo before it (the first photo
  // keeps its own).
  int PhotoTimeAt(int rX) const;
  int IndexOfTime(int rTime) const; // -1 when no photo has that time
  tTimelineHitE HitTest(int rX, int rY) const;
};

} // namespace controls
