// What the explorer's pages show at a typical size: a chosen folder deep in
// the tree is scrolled into view, and a used photo's caption keeps its date
// line below a long path.

#include "ExplorerTestFolder.h"
#include "support/TestApp.h"
#include "ui/explorer/ExplorerIcons.h"
#include "ui/explorer/TExplorerFrame.h"
#include "ui/explorer/TFileViewTab.h"
#include "ui/explorer/TPicturesPage.h"
#include "ui/explorer/TThumbnailView.h"
#include "ui/explorer/ThumbnailCache.h"
#include "ui/explorer/ThumbnailModel.h"

#include <QDir>
#include <QFileSystemModel>
#include <QIcon>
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

namespace {

// The picture tree starts where a person keeps photos: home, pictures and
// desktop, then the file system and the mounted disks; a chosen folder shows
// under the nearest place. Folders and photos carry the program's own icons.
TEST_F(ExplorerLayoutTest, ThePictureTreeStartsAtThePlacesWithOurOwnIcons) {
  const QString home = fWorld.Path("home"), pictures = fWorld.Path("home/Pictures");
  const QString desktop = fWorld.Folder("home/Desktop");
  const QString holiday = fWorld.Folder("home/Pictures/Holiday");
  fWorld.Photo("home/Pictures/Holiday/a.jpg", Qt::red);
  // A new page reads the places as they are now (the desktop exists).
  TExplorerFrame frame(nullptr, &fCache);
  frame.resize(1000, 420);
  frame.show();
  TPicturesPage *page = frame.PicturesPage();
  QTreeView *tree = page->Tree();
  QAbstractItemModel *model = tree->model();
  const auto pathOf = [](const QModelIndex &rIndex) {
    return rIndex.data(QFileSystemModel::FilePathRole).toString();
  };
  ASSERT_GE(model->rowCount(), 4);
  EXPECT_EQ(pathOf(model->index(0, 0)), home);
  EXPECT_EQ(pathOf(model->index(1, 0)), pictures);
  EXPECT_EQ(pathOf(model->index(2, 0)), desktop);
  EXPECT_EQ(pathOf(model->index(3, 0)), "/");
  EXPECT_EQ(model->index(1, 0).data().toString(), "Pictures");
  for (int row = 3; row < model->rowCount(); ++row)
    EXPECT_EQ(model->index(row, 0).data(Qt::DecorationRole).value<QIcon>().cacheKey(),
              tExplorerIconsC::Shared().DriveIcon().cacheKey());

  frame.SetUpFolders();
  EXPECT_EQ(tree->currentIndex(), model->index(1, 0));
  page->SelectFolder(holiday);
  EXPECT_EQ(pathOf(tree->currentIndex()), holiday);
  EXPECT_EQ(tree->currentIndex().parent(), model->index(1, 0));

  // The same folder under "Home" too, once home is read.
  const QPersistentModelIndex homeRow = model->index(0, 0);
  tree->expand(homeRow);
  ASSERT_TRUE(testapp::WaitUntil([&] { return model->rowCount(homeRow) >= 3; }));
  testapp::ProcessFor(100); // sorted
  QStringList underHome;
  for (int row = 0; row < model->rowCount(homeRow); ++row)
    underHome << model->index(row, 0, homeRow).data().toString();
  EXPECT_EQ(underHome, (QStringList{"Desktop", "Documents", "Pictures"}));
  const QPersistentModelIndex picturesUnderHome = model->index(2, 0, homeRow);
  EXPECT_EQ(pathOf(picturesUnderHome), pictures);
  EXPECT_EQ(picturesUnderHome.parent(), homeRow);
  EXPECT_NE(picturesUnderHome, model->index(1, 0));
  ASSERT_TRUE(testapp::WaitUntil([&] {
    return picturesUnderHome.data(Qt::DecorationRole).value<QIcon>().cacheKey() ==
           tExplorerIconsC::Shared().FolderIcon().cacheKey();
  }));

  // The file list: the photo's icon and type from its name.
  TFileViewTab *files = page->FileView();
  ASSERT_TRUE(testapp::WaitUntil([&] { return files->Entries() == QStringList{"a.jpg"}; }));
  auto *list = qobject_cast<QFileSystemModel *>(files->ReportList()->model());
  const QModelIndex photo = list->index(QDir(holiday).filePath("a.jpg"));
  ASSERT_TRUE(testapp::WaitUntil([&] {
    return photo.data(Qt::DecorationRole).value<QIcon>().cacheKey() ==
           tExplorerIconsC::Shared().icon(QFileInfo(QDir(holiday).filePath("a.jpg"))).cacheKey();
  }));
  EXPECT_EQ(list->type(photo), "JPG Image");
}

} // namespace
