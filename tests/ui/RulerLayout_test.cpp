// The time ruler's rules: tick spacing by zoom, tick lengths and labels,
// snapping, and what a point hits in which order.

#include "ui/controls/RulerLayout.h"

#include <gtest/gtest.h>

using namespace controls;

TEST(RulerLayout, TickSpacingFollowsTheZoom) {
  struct {
    double scale;
    tTickSpacingR spacing;
  } cases[] = {
      {0.25, {100, 1, 10}},    {0.29, {100, 1, 10}},     {0.3, {100, 5, 10}},
      {0.4, {100, 5, 100}},    {0.7, {100, 10, 100}},    {2.99, {100, 10, 100}},
      {3, {1000, 100, 100}},   {4.49, {1000, 100, 100}}, {4.5, {1000, 100, 1000}},
      {10, {1000, 100, 1000}}, {20, {1000, 100, 1000}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(TickSpacing(c.scale), c.spacing) << c.scale;
}

TEST(RulerLayout, LabelsAreShortestSeconds) {
  struct {
    int ms;
    const char *text;
  } cases[] = {{0, "0"},         {1000, "1"},  {1500, "1.5"},       {2000, "2"},
               {12250, "12.25"}, {10, "0.01"}, {123456, "123.456"}, {60000, "60"}};
  for (const auto &c : cases)
    EXPECT_EQ(TickLabel(c.ms), QString(c.text)) << c.ms;
}

TEST(RulerLayout, TicksAtTenMsPerPixelEveryTenthLabelledEverySecond) {
  tRulerLayoutC layout;
  layout.fWidth = 300; // 0 .. 3000 ms
  const std::vector<tTickR> ticks = layout.Ticks();
  ASSERT_EQ(ticks.size(), 31u);
  for (const tTickR &tick : ticks) {
    EXPECT_EQ(tick.fTime % 100, 0);
    EXPECT_EQ(tick.fX, tick.fTime / 10);
    EXPECT_EQ(tick.fLength, tick.fTime % 1000 == 0 ? 15 : 10) << tick.fTime;
    EXPECT_EQ(tick.fLabel, tick.fTime % 1000 == 0) << tick.fTime;
  }
}

TEST(RulerLayout, TicksAtAQuarterMsPerPixelEveryMsLabelledEveryTen) {
  tRulerLayoutC layout;
  layout.fMap.SetScale(0.25);
  layout.fMap.SetPixelOffset(4000); // 1000 ms at the left edge
  layout.fWidth = 100;              // .. 1025 ms
  const std::vector<tTickR> ticks = layout.Ticks();
  ASSERT_EQ(ticks.size(), 26u);
  EXPECT_EQ(ticks.front().fTime, 1000);
  EXPECT_EQ(ticks.front().fX, 0);
  EXPECT_EQ(ticks[1].fX, 4);
  std::map<int, int> lengths;
  for (const tTickR &tick : ticks) {
    lengths[tick.fTime] = tick.fLength;
    EXPECT_EQ(tick.fLabel, tick.fTime % 10 == 0) << tick.fTime;
  }
  EXPECT_EQ(lengths[1000], 15);
  EXPECT_EQ(lengths[1010], 5);
  EXPECT_EQ(lengths[1003], 3);
}

TEST(RulerLayout, FirstTickIsRoundedDownToTheBase) {
  tRulerLayoutC layout;
  layout.fMap.SetPixelOffset(155); // 1550 ms
  layout.fWidth = 100;
  const std::vector<tTickR> ticks = layout.Ticks();
  ASSERT_FALSE(ticks.empty());
  EXPECT_EQ(ticks.front().fTime, 1000); // drawn left of the edge
  EXPECT_EQ(ticks.front().fX, -55);
  EXPECT_EQ(ticks.back().fTime, 2500);
}

TEST(RulerLayout, SnapToTickRoundsToTheStep) {
  tRulerLayoutC layout; // 10 ms per pixel: step 100
  EXPECT_EQ(layout.SnapToTick(4), 0);
  EXPECT_EQ(layout.SnapToTick(6), 100);
  EXPECT_EQ(layout.SnapToTick(123), 1200);
  layout.fMap.SetScale(0.5); // step 5
  EXPECT_EQ(layout.SnapToTick(7), 5);
  EXPECT_EQ(layout.SnapToTick(9), 5);
  EXPECT_EQ(layout.SnapToTick(11), 5);
  EXPECT_EQ(layout.SnapToTick(16), 10);
}

TEST(RulerLayout, HitTestPrefersCurrentThenStartThenStopThenMarkers) {
  tMarkerListC markers;
  markers.Add(1000, 0);
  markers.Add(3000, 1);
  tRulerLayoutC layout;
  layout.fWidth = 500;
  layout.fHeight = 24;
  layout.fMarkers = &markers;
  layout.fStartGrip = layout.fStopGrip = {9, 16};
  layout.fCurrentGrip = {11, 16};
  layout.fMarkerSize = {9, 11};
  layout.fReadOnly = false;
  layout.fStartTime = 1000;   // grip from x 100
  layout.fStopTime = 2000;    // grip ending at x 200
  layout.fCurrentTime = 1060; // grip 101..111
  struct {
    int x, y;
    tDragObjectE object;
    int marker;
  } cases[] = {
      {104, 5, eCurrentGrip, -1}, // over the start grip too
      {101, 5, eCurrentGrip, -1}, {111, 15, eCurrentGrip, -1},
      {100, 5, eStartGrip, -1},   {104, 16, eNoDrag, -1}, // below the grips
      {191, 3, eStopGrip, -1},    {199, 15, eStopGrip, -1},
      {200, 3, eNoDrag, -1},   // the stop grip ends before its x
      {300, 2, eMarker, 3000}, // picture 296..304, 2..12
      {296, 12, eMarker, 3000},   {295, 12, eNoDrag, -1},
      {300, 13, eNoDrag, -1},
  };
  for (const auto &c : cases) {
    const tRulerHitR hit = layout.HitTest(c.x, c.y);
    EXPECT_EQ(hit.fObject, c.object) << c.x << "," << c.y;
    EXPECT_EQ(hit.fMarker, c.marker) << c.x << "," << c.y;
  }
  // A stop not after the start has no grip to hit.
  layout.fStopTime = 900;
  EXPECT_EQ(layout.HitTest(85, 3).fObject, eNoDrag);
  // Read-only: markers are never hit; grips still are.
  layout.fReadOnly = true;
  EXPECT_EQ(layout.HitTest(300, 5).fObject, eNoDrag);
  EXPECT_EQ(layout.HitTest(104, 5).fObject, eCurrentGrip);
  // Hanging from the top edge, the pictures sit at the bottom.
  layout.fReadOnly = false;
  layout.fOrientation = eBottom;
  EXPECT_EQ(layout.MarkerRect(3000), QRect(296, 24 - 11 - 2, 9, 11));
  EXPECT_EQ(layout.HitTest(300, 20).fMarker, 3000);
}

// With the label font's widths known, labels spread out as the zoom widens
// (1, 2, 5, 10, 15, 30 s, 1, 2, 5 min ...) so that the widest label of the
// track fits between two; ticks never run closer than four pixels.
TEST(RulerLayout, SpacingWidensLabelsAndTicksAsTheZoomWidens) {
  EXPECT_EQ(NextLabelStep(1000), 2000);
  EXPECT_EQ(NextLabelStep(10000), 15000);
  EXPECT_EQ(NextLabelStep(30000), 60000);
  EXPECT_EQ(NextLabelStep(7200000), 14400000);
  tMarkerListC markers;
  markers.Add(0, 0);
  markers.Add(600000, 0); // a ten-minute song: labels up to "600"
  const struct {
    double scale;
    int label;
  } cases[] = {{0.25, 10}, {10, 1000},  {20, 1000},   {40, 1000},
               {60, 2000}, {100, 5000}, {400, 10000}, {1000, 30000}};
  for (const auto &c : cases) {
    tRulerLayoutC layout;
    layout.fMarkers = &markers;
    layout.fWidth = 500;
    layout.fDigitWidth = 5;
    layout.fPointWidth = 2;
    layout.fMap.SetScale(c.scale);
    const tTickSpacingR spacing = layout.Spacing();
    EXPECT_EQ(spacing.fLabel, c.label) << c.scale;
    EXPECT_GE(spacing.fLabel / c.scale,
              layout.LabelWidth(spacing.fLabel) + tRulerLayoutC::cLabelSpace)
        << c.scale;
    EXPECT_GE(spacing.fStep / c.scale, tRulerLayoutC::cMinTickGap) << c.scale;
    EXPECT_EQ(spacing.fLabel % spacing.fStep, 0) << c.scale;
    int labels = 0;
    for (const tTickR &tick : layout.Ticks())
      labels += tick.fLabel;
    EXPECT_GT(labels, 0) << c.scale;
  }
}
