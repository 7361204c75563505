/*
 * Splits the client area into cells, converts between index and cell, and places a picture within
 * its cell. Layout must run first, and again when its inputs change.
 */
#include "GridLayout.h"

#include "TimeMap.h"

#include <algorithm>

namespace controls {

void tGridLayoutC::Layout(int rCount, QSize rClient, QSize rPhoto) {
  if (rCount <= 0) {
    fColumns = fRows = 1;
  } else if (rClient.height() < 2 * rPhoto.height()) {
    fColumns = rCount;
    fRows = 1;
  } else {
    // 10 photos of 120x90 in 500x400 give 4 columns and 3 rows. At least one column remains, so
    // RowOf and ColumnOf never divide by zero.
    fColumns =
        std::max(1, std::min(rPhoto.width() > 0 ? rClient.width() / rPhoto.width() : 1, rCount));
    fRows = rCount / fColumns + (rCount % fColumns != 0 ? 1 : 0);
  }
}

int tGridLayoutC::IndexAt(int rRow, int rColumn) const {
  return fRows == 1 ? rColumn : rColumn + rRow * fColumns;
}

int tGridLayoutC::RowOf(int rIndex) const {
  return fRows == 1 ? 0 : rIndex / fColumns;
}

int tGridLayoutC::ColumnOf(int rIndex) const {
  return fRows == 1 ? rIndex : rIndex % fColumns;
}

QRect PictureTarget(const QRect &rCell, QSize rPicture, QSize rPhoto, bool rMaintainAspect) {
  if (!rMaintainAspect || rPicture.isEmpty())
    return rCell;
  // The picture's width at full cell height: 400x400 in a 120x90 cell gives 90, centred 15 from
  // the left.
  const double wide = double(rPhoto.height()) / rPicture.height() * rPicture.width();
  if (rPhoto.width() >= wide) {
    const int w = RoundEven(wide);
    return QRect(rCell.left() + (rCell.width() - w) / 2, rCell.top(), w, rCell.height());
  }
  const int h = RoundEven(double(rPhoto.width()) / rPicture.width() * rPicture.height());
  return QRect(rCell.left(), rCell.top() + (rCell.height() - h) / 2, rCell.width(), h);
}

} // namespace controls
