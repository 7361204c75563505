#pragma once
// The photo grid's layout: how many columns and rows the thumbnails take,
// index <-> cell, and where a picture goes inside its cell.

#include <QRect>
#include <QSize>

namespace controls {

class tGridLayoutC {
public:
  int fColumns = 1, fRows = 1;

  // n photos in a client area of rClient with cells of rPhoto: one cell when
  // there are none, one row when the area is less than two cells high, else
  // as many columns as fit.
  void Layout(int rCount, QSize rClient, QSize rPhoto);

  int IndexAt(int rRow, int rColumn) const;
  int RowOf(int rIndex) const;
  int ColumnOf(int rIndex) const;
};

// Where a picture of rPicture's size is stretched to in cell rCell of a grid
// with rPhoto cells: its aspect kept (centred), or the whole cell.
QRect PictureTarget(const QRect &rCell, QSize rPicture, QSize rPhoto, bool rMaintainAspect);

} // namespace controls
