// What the explorer's pages show at a typical size: a chosen folder deep in
// the tree is scrolled into view, and a used photo's caption keeps its date
// line below a long path.

#include "ExplorerTestFolder.h"
#include "support/TestApp.h"
#include "ui/explorer/TExplorerFrame.h"
#include "ui/explorer/TPicturesPage.h"
#include "ui/explorer/TThumbnailView.h"
#include "ui/explorer/ThumbnailCache.h"
#include "ui/explorer/ThumbnailModel.h"

#include <QDir>
#include <QImage>
#include <QTabWidget>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

class ExplorerLayoutTest : public ::testing::Test {
protected:
  void SetUp() override {
    fFrame = std::make_unique<TExplorerFrame>(nullptr, &fCache);
    fFrame->resize(1000, 420);
    fFrame->show();
    fFrame->OpenGroup(TExplorerFrame::eChoosePictures);
    fPage = fFrame->PicturesPage();
  }

  tExplorerWorldC fWorld;
  tThumbnailCacheC fCache{2};
  std::unique_ptr<TExplorerFrame> fFrame;
  TPicturesPage *fPage = nullptr;
};

TEST_F(ExplorerLayoutTest, TheChosenFolderIsScrolledIntoViewOnceTheTreeHasReadItsParents) {
  // More folders beside "home" than the tree shows at once.
  for (int i = 0; i < 40; ++i)
    fWorld.Folder(QStringLiteral("Album %1").arg(i, 2, 10, QChar('0')));
  const QString folder = fWorld.Folder("home/Pictures/Holiday");
  fWorld.Photo("home/Pictures/Holiday/a.jpg", Qt::red);
  // As at start: the stored or pictures folder first, then the user's choice.
  fFrame->ConnectService();
  fFrame->SetUpFolders();
  fPage->SelectFolder(folder);
  QTreeView *tree = fPage->Tree();
  // The folders above it are read after it was chosen, and push its row down
  // as they fill in.
  testapp::ProcessFor(1500);
  const QRect row = tree->visualRect(tree->currentIndex());
  EXPECT_TRUE(row.top() >= 0 && row.bottom() < tree->viewport()->height())
      << "the folder's row is at " << row.y() << " of " << tree->viewport()->height();
  EXPECT_EQ(QDir::cleanPath(fPage->Folder()), folder);
}

TEST_F(ExplorerLayoutTest, AUsedPhotosLongPathAndItsDateTakeOneLineEach) {
  fWorld.Folder("home/Pictures/A folder with a rather long name/and another one below it");
  const QString photo = fWorld.Photo(
      "home/Pictures/A folder with a rather long name/and another one below it/photo.jpg",
      Qt::white, {160, 120});
  fFrame->RememberImage(photo);
  fPage->Tabs()->setCurrentIndex(2);
  TThumbnailView *used = fPage->UsedImages();
  ASSERT_TRUE(testapp::WaitUntil([&] { return used->Thumbnails()->AllDone(); }));
  testapp::ProcessFor(100);
  const QRect cell = used->visualRect(used->model()->index(0, 0));
  const QImage picture = used->viewport()->grab().toImage();
  // The bands of rows holding blue caption text, below the thumbnail's box.
  int bands = 0;
  bool inBand = false;
  for (int y = cell.top() + tThumbnailCacheC::kBox.height(); y <= cell.bottom(); ++y) {
    bool text = false;
    for (int x = cell.left(); x <= cell.right() && !text; ++x) {
      const QColor c = picture.pixelColor(x, y);
      text = c.blue() > c.red() + 60;
    }
    bands += text && !inBand;
    inBand = text;
  }
  EXPECT_EQ(bands, 2);
}

} // namespace
