// The photo grid's layout, index <-> cell and aspect fit.

#include "ui/controls/GridLayout.h"

#include <gtest/gtest.h>

using namespace controls;

TEST(GridLayout, RowsAndColumnsByClientSize) {
  struct {
    int count;
    QSize client;
    int columns, rows;
  } cases[] = {
      {10, {711, 90}, 10, 1},                         // less than two thumbnails high: one strip
      {10, {711, 400}, 7, 2},  {0, {711, 400}, 1, 1}, // nothing: one empty cell
      {3, {711, 400}, 3, 1},                          // fewer photos than fit across
      {14, {711, 400}, 7, 2},  {15, {711, 400}, 7, 3},
      {4, {50, 400}, 1, 4},   // narrower than a cell: still one column
      {10, {711, 148}, 7, 2}, // exactly two thumbnails high: no longer a strip
      {10, {711, 147}, 10, 1},
  };
  for (const auto &c : cases) {
    tGridLayoutC layout;
    layout.Layout(c.count, c.client, {98, 74});
    EXPECT_EQ(layout.fColumns, c.columns)
        << c.count << " in " << c.client.width() << "x" << c.client.height();
    EXPECT_EQ(layout.fRows, c.rows)
        << c.count << " in " << c.client.width() << "x" << c.client.height();
  }
}

TEST(GridLayout, IndexAndCellMapBothWays) {
  tGridLayoutC layout;
  layout.Layout(10, {711, 400}, {98, 74});
  EXPECT_EQ(layout.RowOf(8), 1);
  EXPECT_EQ(layout.ColumnOf(8), 1);
  EXPECT_EQ(layout.IndexAt(1, 1), 8);
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(layout.IndexAt(layout.RowOf(i), layout.ColumnOf(i)), i);
  layout.Layout(10, {711, 90}, {98, 74});
  EXPECT_EQ(layout.RowOf(8), 0);
  EXPECT_EQ(layout.ColumnOf(8), 8);
  EXPECT_EQ(layout.IndexAt(0, 9), 9);
}

TEST(GridLayout, PictureTargetKeepsTheAspectOrFillsTheCell) {
  const QRect cell(98, 74, 98, 74);
  struct {
    QSize picture;
    bool maintain;
    QRect expected;
  } cases[] = {
      // 74 / 300 * 400 = 98.67 > 98: full width, 73.5 rounds to the even 74.
      {{400, 300}, true, {98, 74, 98, 74}},
      // 55.5 rounds to the even 56, 21 pixels on the left.
      {{300, 400}, true, {98 + 21, 74, 56, 74}},
      // Very wide: full width, centred down.
      {{800, 100}, true, {98, 74 + 31, 98, 12}},
      {{300, 400}, false, cell},
  };
  for (const auto &c : cases)
    EXPECT_EQ(PictureTarget(cell, c.picture, {98, 74}, c.maintain), c.expected)
        << c.picture.width() << "x" << c.picture.height();
}
