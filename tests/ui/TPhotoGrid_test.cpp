// The photo grid with an owner's pictures: its layout by size, index <->
// cell, pictures fitted into their cells, the swallowed double click and
// drags that start after 5 pixels.

#include "ControlsTestSupport.h"
#include "ui/controls/TPhotoGrid.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using controlstest::Near;

namespace {
// Drives a real, shown grid of ten solid-colour pictures and checks it through its layout, its
// model, pixel probes and signals. The grid holds no pictures of its own here: two callbacks hand
// it the count and the pictures from the fixture's list, so a test that changes the list has to
// call Reset before it checks the grid. Each test gets a fresh fixture with cells of 98x74. The
// expected positions step by 99 and 75, one pixel more than a cell.
class PhotoGridTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (int i = 0; i < 10; ++i) {
      // Only photo 3 is upright and red, so a probe can tell it from its blue neighbours.
      QImage picture(i == 3 ? QSize(300, 400) : QSize(400, 300), QImage::Format_RGB32);
      picture.fill(i == 3 ? Qt::red : Qt::blue);
      fPictures.push_back(picture);
    }
    fGrid.SetPhotoWidth(98);
    fGrid.SetPhotoHeight(74);
    fGrid.setFrameShape(QFrame::NoFrame);
    fGrid.SetOnGetCount([this](int &rCount) { rCount = int(fPictures.size()); });
    // The index is used unchecked, so the grid may ask only for indexes below the count. fAsked
    // counts the requests.
    fGrid.SetOnGetBitmap([this](int rIndex, QImage &rBitmap) {
      ++fAsked;
      rBitmap = fPictures[rIndex];
    });
    fGrid.resize(711, 400);
    fGrid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fGrid));
  }
  QImage grab() { return fGrid.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  std::vector<QImage> fPictures;
  int fAsked = 0;
  // Declared last, so it is destroyed before the list and the counter its callbacks use.
  TPhotoGrid fGrid;
};
} // namespace

// 711 / 99 gives 7 columns, so ten photos need 2 rows, and index 8 is row 1, column 1.
TEST_F(PhotoGridTest, LaysOutByItsSizeAndMapsIndexesToCells) {
  EXPECT_EQ(fGrid.Layout().fColumns, 7);
  EXPECT_EQ(fGrid.Layout().fRows, 2);
  EXPECT_EQ(fGrid.model()->columnCount(), 7);
  EXPECT_EQ(fGrid.model()->rowCount(), 2);
  fGrid.SelectIndex(8);
  EXPECT_EQ(fGrid.currentIndex().row(), 1);
  EXPECT_EQ(fGrid.currentIndex().column(), 1);
  EXPECT_EQ(fGrid.SelectedIndex(), 8);
  EXPECT_EQ(fGrid.CellLeft(8), 99);
  EXPECT_EQ(fGrid.CellTop(8), 75);
  EXPECT_EQ(fGrid.IndexAt({99 + 50, 75 + 30}), 8);
  EXPECT_EQ(fGrid.IndexAt({99 * 4, 80}), -1); // row 1 holds only 3 photos
  // Less than two thumbnails high: one strip.
  fGrid.resize(711, 90);
  EXPECT_EQ(fGrid.Layout().fColumns, 10);
  EXPECT_EQ(fGrid.Layout().fRows, 1);
  fGrid.SelectIndex(8);
  EXPECT_EQ(fGrid.currentIndex().column(), 8);
  // No photos: one empty cell, asking for nothing.
  fPictures.clear();
  fGrid.Reset();
  EXPECT_EQ(fGrid.model()->columnCount(), 1);
  EXPECT_EQ(fGrid.model()->rowCount(), 1);
  // Zeroed after Reset, so only requests made by the forced paint count.
  fAsked = 0;
  grab();
  EXPECT_EQ(fAsked, 0);
}

TEST_F(PhotoGridTest, PicturesKeepTheirAspectOrFillTheirCell) {
  // Photo 3 (300x400) in the cell from x 297: 56 wide from 21 pixels in.
  QImage image = grab();
  // 74 high at 3:4 is 55.5, rounded to 56 wide; (98 - 56) / 2 = 21, so red covers 21 to 76.
  EXPECT_TRUE(Near(image.pixelColor(297 + 21, 37), Qt::red));
  EXPECT_TRUE(Near(image.pixelColor(297 + 76, 37), Qt::red));
  EXPECT_FALSE(Near(image.pixelColor(297 + 19, 37), Qt::red, 60));
  EXPECT_FALSE(Near(image.pixelColor(297 + 79, 37), Qt::red, 60));
  // Photo 2 (400x300) fills its cell.
  EXPECT_TRUE(Near(image.pixelColor(198 + 1, 1), Qt::blue));
  EXPECT_TRUE(Near(image.pixelColor(198 + 96, 72), Qt::blue));
  fGrid.SetMaintainAspect(false);
  image = grab();
  EXPECT_TRUE(Near(image.pixelColor(297 + 2, 37), Qt::red));
  EXPECT_TRUE(Near(image.pixelColor(297 + 95, 37), Qt::red));
}

TEST_F(PhotoGridTest, DoubleClickIsSwallowed) {
  QSignalSpy doubles(&fGrid, &QAbstractItemView::doubleClicked);
  QTest::mouseDClick(fGrid.viewport(), Qt::LeftButton, {}, {50, 30});
  EXPECT_EQ(doubles.count(), 0);
}

TEST_F(PhotoGridTest, DragsStartAfterFivePixels) {
  QSignalSpy drags(&fGrid, &TPhotoGrid::OnStartDrag);
  QTest::mousePress(fGrid.viewport(), Qt::LeftButton, {}, {150, 30});
  QTest::mouseMove(fGrid.viewport(), {153, 33}); // 4.2 pixels
  EXPECT_EQ(drags.count(), 0);
  // Exactly 5 pixels from the press already starts the drag.
  QTest::mouseMove(fGrid.viewport(), {155, 30});
  ASSERT_EQ(drags.count(), 1);
  EXPECT_EQ(drags[0][1].toInt(), 1);
  // The signal carries the press point, not the point where the drag was noticed.
  EXPECT_EQ(drags[0][2].toPoint(), QPoint(150, 30));
  QTest::mouseMove(fGrid.viewport(), {185, 30});
  EXPECT_EQ(drags.count(), 1);
  QTest::mouseRelease(fGrid.viewport(), Qt::LeftButton, {}, {185, 30});
  // A press on no photo starts nothing.
  QTest::mousePress(fGrid.viewport(), Qt::LeftButton, {}, {600, 100});
  QTest::mouseMove(fGrid.viewport(), {650, 100});
  QTest::mouseRelease(fGrid.viewport(), Qt::LeftButton, {}, {650, 100});
  EXPECT_EQ(drags.count(), 1);
}
