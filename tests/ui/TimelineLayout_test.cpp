// The timeline controls' shared geometry and the photo timeline's boxes:
// time <-> pixel mapping, Fit, the nearest marker, the photo under a point,
// the parts of a box by its width, and the shading outside the range.

#include "ui/controls/TimelineLayout.h"

#include <gtest/gtest.h>

using namespace controls;

namespace {
tMarkerListC *Markers(std::initializer_list<int> rTimes) {
  auto *markers = new tMarkerListC;
  for (int t : rTimes)
    markers->Add(t, 0);
  return markers;
}
} // namespace

TEST(TimeMap, OffsetsFollowEachOtherRoundedToEven) {
  tTimeMapC map;
  map.SetScale(3.0);
  map.SetPixelOffset(5);
  EXPECT_EQ(map.TimeOffset(), 15);
  map.SetTimeOffset(10); // 3.33 px
  EXPECT_EQ(map.PixelOffset(), 3);
  map.SetScale(4.0);
  map.SetTimeOffset(10); // 2.5 px: halves go to the even pixel
  EXPECT_EQ(map.PixelOffset(), 2);
  EXPECT_EQ(map.TimeToX(30), 8 - 2); // 7.5 -> 8
  map.SetScale(0);
  EXPECT_EQ(map.TimeToPixel(5000), 0);
}

TEST(TimeMap, FitCentresTheLargestRectangleOfTheAspect) {
  struct {
    QRect outer;
    int w, h;
    QRect expected;
  } cases[] = {
      // A 1024x683 photo in a frame of the timeline: full width, centred.
      {{7, 6, 188, 138}, 1024, 683, {7, 12, 188, 125}},
      // Taller than wide: full height, centred across.
      {{0, 0, 200, 50}, 4, 3, {66, 0, 67, 50}},
      {{0, 0, 100, 100}, 3, 2, {0, 16, 100, 67}},
      // 4.5 rounds to the even 4.
      {{0, 0, 10, 3}, 3, 2, {3, 0, 4, 3}},
      // Exactly the aspect: the whole rectangle.
      {{5, 5, 200, 150}, 200, 150, {5, 5, 200, 150}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Fit(c.outer, c.w, c.h), c.expected) << c.outer.width() << "x" << c.outer.height();
}

TEST(TimeMap, NearestMarkerTakesTheLaterOnATie) {
  std::unique_ptr<tMarkerListC> markers(Markers({500, 1000, 2000}));
  tTimeMapC map; // 10 ms per pixel
  struct {
    int offset, x, expected;
  } cases[] = {
      {0, 0, 500},     // before the first marker
      {0, 74, 500},    // 740: nearer 500
      {0, 75, 1000},   // 750: halfway, the later one
      {0, 100, 1000},  // exactly on a marker
      {0, 149, 1000},  // 1490
      {0, 150, 2000},  // 1500: halfway
      {0, 500, 2000},  // past the last marker
      {100, 0, 1000},  // scrolled: x 0 is 1000 ms
      {100, -26, 500}, // 740 again through a negative x
  };
  for (const auto &c : cases) {
    map.SetPixelOffset(c.offset);
    EXPECT_EQ(NearestMarker(markers.get(), map, c.x), c.expected) << c.offset << "+" << c.x;
  }
  tMarkerListC empty;
  EXPECT_EQ(NearestMarker(&empty, map, 10), -1);
  EXPECT_EQ(NearestMarker(nullptr, map, 10), -1);
}

TEST(TimeMap, RangeShadeDarkensOutsideAndDrawsVisibleEdges) {
  tTimeMapC map; // 10 ms per pixel, 400 pixels wide
  struct {
    int offset, start, stop;
    std::vector<QRect> dark;
    std::vector<int> lines;
  } cases[] = {
      {0, -1, -1, {}, {}},
      {0, 1000, -1, {{0, 0, 100, 50}}, {100}},
      // The start left of the view: nothing before it is visible.
      {200, 1000, -1, {}, {}},
      // The start beyond the right edge: all dark, its line out of sight.
      {0, 5000, -1, {{0, 0, 400, 50}}, {}},
      {0, 1000, 3000, {{0, 0, 100, 50}, {300, 0, 100, 50}}, {100, 300}},
      // A stop before the start is not a range end.
      {0, 3000, 1000, {{0, 0, 300, 50}}, {300}},
      // The stop left of the view: everything after it is dark, no line.
      {400, -1, 3000, {{0, 0, 400, 50}}, {}},
      // The stop beyond the right edge: nothing after it is visible.
      {0, -1, 9000, {}, {}},
  };
  for (const auto &c : cases) {
    map.SetPixelOffset(c.offset);
    const tRangeShadeR shade = RangeShade(map, c.start, c.stop, 400, 50);
    EXPECT_EQ(shade.fDark, c.dark) << c.offset << " " << c.start << " " << c.stop;
    EXPECT_EQ(shade.fLines, c.lines) << c.offset << " " << c.start << " " << c.stop;
  }
}

namespace {
// One photo at 0 whose box is rWidth pixels (1 ms per pixel), 80 high, with
// the artwork's sizes: close button 15x15, badge 22x13.
tTimelineLayoutC OneBox(int rWidth) {
  tTimelineLayoutC layout;
  layout.fMap.SetScale(1.0);
  layout.fTimes = {0};
  layout.fDuration = rWidth;
  layout.fWidth = 2000;
  layout.fHeight = 80;
  layout.fCloseSize = {15, 15};
  layout.fBadgeSize = {22, 13};
  return layout;
}
} // namespace

TEST(TimelineLayout, PartsOfABoxAppearByItsWidth) {
  // The frame fits 200:150 into a 68-high space: 91 wide once the box is
  // wide enough, so the strip needs w - 91 - 7 > 37.
  struct {
    int w;
    bool close, badge, strip;
  } cases[] = {
      {25, false, false, false}, {26, true, false, false}, {36, true, false, false},
      {37, true, true, false},   {135, true, true, false}, {136, true, true, true},
  };
  for (const auto &c : cases) {
    const tPhotoBoxR box = OneBox(c.w).Box(0);
    EXPECT_EQ(!box.fClose.isEmpty(), c.close) << c.w;
    EXPECT_EQ(!box.fBadge.isEmpty(), c.badge) << c.w;
    EXPECT_EQ(!box.fStrip.isEmpty(), c.strip) << c.w;
  }
}

TEST(TimelineLayout, BoxPartsSitWhereTheyAreDrawn) {
  tTimelineLayoutC layout = OneBox(300);
  layout.fTimes = {100, 400};
  layout.fDuration = 1000;
  layout.fMap.SetPixelOffset(50);
  const tPhotoBoxR first = layout.Box(0);
  EXPECT_EQ(first.fX, 50);
  EXPECT_EQ(first.fW, 300);
  EXPECT_EQ(first.fFrame, QRect(57, 6, 91, 68));
  EXPECT_EQ(first.fStrip, QRect(57 + 91 + 3, 21, 300 - 91 - 17, 39));
  EXPECT_EQ(first.fClose, QRect(50 + 300 - 15 - 5, 5, 15, 15));
  EXPECT_EQ(first.fBadge, QRect(57, 80 - 13 - 7, 22, 13));
  // The last box runs to the track's end.
  EXPECT_EQ(layout.Box(1).fW, 600);
  // A flat box: the frame keeps the aspect across the width.
  layout.fHeight = 400;
  EXPECT_EQ(layout.Box(0).fFrame, QRect(57, 92, 288, 216));
}

TEST(TimelineLayout, PhotoTimeAtGivesAPhotosStartToThePhotoBefore) {
  tTimelineLayoutC layout;
  layout.fTimes = {1000, 3000, 6000};
  layout.fDuration = 9000;
  layout.fWidth = 1000;
  layout.fHeight = 60;
  struct {
    int x, expected;
  } cases[] = {
      {99, -1},                              // before the first photo
      {100, 1000},                           // the first photo's own start
      {299, 1000}, {300, 1000},              // exactly at the second photo's time
      {301, 3000}, {700, 6000}, {950, 6000}, // past the end: still the last photo
  };
  for (const auto &c : cases)
    EXPECT_EQ(layout.PhotoTimeAt(c.x), c.expected) << c.x;
  layout.fTimes.clear();
  EXPECT_EQ(layout.PhotoTimeAt(100), -1);
}

TEST(TimelineLayout, HitTestFindsTheCloseButtonOnlyWhereItIsDrawn) {
  tTimelineLayoutC layout = OneBox(200);
  layout.fTimes = {0, 200, 220};
  layout.fDuration = 600;
  EXPECT_EQ(layout.HitTest(200 - 20 + 1, 6), eHitClose);
  EXPECT_EQ(layout.HitTest(200 - 20 + 14, 19), eHitClose);
  EXPECT_EQ(layout.HitTest(200 - 20 + 15, 6), eHitPhoto);
  EXPECT_EQ(layout.HitTest(100, 40), eHitPhoto);
  // The 20-pixel box from 200 is too narrow for its button: its corner is
  // just a photo.
  EXPECT_EQ(layout.HitTest(221 - 15 + 2, 8), eHitPhoto);
  layout.fTimes = {50};
  EXPECT_EQ(layout.HitTest(10, 10), eHitNothing);
}

TEST(TimelineLayout, VisibleListsBoxesReachingIntoTheControl) {
  tTimelineLayoutC layout;
  layout.fTimes = {0, 1000, 2000, 3000, 4000};
  layout.fDuration = 5000;
  layout.fWidth = 150; // 1500 ms at 10 ms per pixel
  layout.fHeight = 60;
  layout.fMap.SetPixelOffset(150);
  EXPECT_EQ(layout.Visible(), (std::vector<int>{1, 2})); // box 3 starts at the right edge
  layout.fMap.SetPixelOffset(0);
  EXPECT_EQ(layout.Visible(), (std::vector<int>{0, 1}));
}
