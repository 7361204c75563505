/*
 * Keeps a folder tree, a gallery, a file list and a status bar on the same folder and photo. A
 * change of folder goes through SelectFolder, which stores it in fHistory and hands it to the
 * gallery model and the file list. A photo picked in the gallery is selected in the file list,
 * whose EntrySelected then fills the status bar; one picked in the file list moves the gallery
 * only while that tab is in front. The constructor builds and connects the views but opens no
 * folder itself; SetUpFolders does that.
 */
#include "TPicturesPage.h"

#include "ExplorerIcons.h"
#include "ExplorerPage.h"
#include "PathMenu.h"
#include "PlacesModel.h"
#include "PopupButton.h"
#include "TFileViewTab.h"
#include "TImagePropertiesDialog.h"
#include "TImageView.h"
#include "TThumbnailView.h"
#include "ThumbnailModel.h"
#include "media/MessageBox.h"
#include "ui/Accessible.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMimeDatabase>
#include <QProgressBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// The order is shared by fStatus and by the values in FileEntry. The texts are stored untranslated
// and go through tr() where they are used.
const char *const kStatusHeads[] = {"File:", "Size:", "Modified:", "Type:"};
}

TPicturesPage::TPicturesPage(tThumbnailCacheC &rCache, QWidget *rParent) : QWidget(rParent) {
  ui::SetAccessible(this, tr("My Pictures"));
  auto *folders = new QFileSystemModel(this);
  // Icons told from the names, never asked of the theme.
  folders->setIconProvider(&tExplorerIconsC::Shared());
  folders->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
  folders->setRootPath(QString());
  fTreeModel = new tPlacesModelC(
      folders,
      tPlacesModelC::Places({QStandardPaths::PicturesLocation, QStandardPaths::DesktopLocation}),
      this);

  // MakeTabs runs through the callback given here and creates fGallery, fUsed, fFileView and
  // fClearButton, so the connections to them must stay below.
  const tExplorerPagePartsR parts = BuildExplorerPage(
      this,
      {tr("  Choose Pictures"), tr("Choose Pictures"), tr("Previously Opened Folders"),
       tr("Folders of photos you used before"), tr("No Folders...."), tr("Picture Folders"),
       tr("Choose the folder of your photos")},
      fTreeModel, [this, &rCache](QWidget *rParent) { return MakeTabs(rCache, rParent); });
  fFoldersButton = parts.fHistoryButton;
  fFoldersMenu = parts.fHistoryMenu;
  fTree = parts.fTree;
  connect(fTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &TPicturesPage::TreeCurrent);

  auto *status = new QStatusBar(this);
  status->setSizeGripEnabled(false);
  for (int i = 0; i < 4; ++i) {
    fStatus[i] = new QLabel(tr(kStatusHeads[i]), status);
    ui::SetAccessible(fStatus[i], tr(kStatusHeads[i]));
    status->addWidget(fStatus[i], i == 0 ? 2 : 1);
  }
  parts.fLayout->addWidget(status);

  Connect(fGallery);
  Connect(fUsed);
  // The gallery alone is tied to the file list here; selecting a previously used photo does not
  // move the file list.
  connect(fGallery, &TThumbnailView::PhotoSelected, this, &TPicturesPage::GalleryPhoto);
  connect(fGallery, &TThumbnailView::RememberRequested, this, &TPicturesPage::RememberRequested);
  for (TThumbnailView *view : {fGallery, fUsed})
    connect(view, &TThumbnailView::AddRequested, this, &TPicturesPage::AddPhotosRequested);
  connect(fFileView, &TFileViewTab::AddRequested, this, &TPicturesPage::AddPhotosRequested);
  connect(fFileView, &TFileViewTab::PhotoDragStarted, this, &TPicturesPage::PhotoDragStarted);
  // The file list borrows the thumbnails of the gallery's model, which SelectFolder keeps on the
  // same folder.
  fFileView->SetThumbnails([this](const QString &rPath) {
    return fGalleryModel->ThumbnailAt(fGalleryModel->RowOf(rPath));
  });
  connect(fGalleryModel, &tThumbnailModelC::ListingChanged, fListingIndicator,
          &QWidget::setVisible);
  connect(fFileView->ImageView(), &TImageView::PhotoDragStarted, this,
          &TPicturesPage::PhotoDragStarted);
  connect(fFileView, &TFileViewTab::EntrySelected, this, &TPicturesPage::FileEntry);
  connect(fFileView, &TFileViewTab::FileClicked, this,
          [this](const QString &rPath) { fHistory.SetStoredSelectedImage(rPath); });
  // A click on a folder in the file list stores it for the next SetUpFolders but does not open it
  // here.
  connect(fFileView, &TFileViewTab::FolderClicked, this,
          [this](const QString &rFolder) { fHistory.SetStoredImagesFolder(rFolder); });
  connect(fClearButton, &QToolButton::clicked, this, &TPicturesPage::ClearStored);
  connect(fUsedModel, &tThumbnailModelC::AllShown, this, &TPicturesPage::UpdateClearButton);
  // A folder's first photo is selected as soon as it is listed.
  connect(fGalleryModel, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex &, int rFirst) {
            // Photos may arrive in batches: rows 0 to 49 select row 0, while a batch starting at
            // 50 is ignored. A current photo is left alone even if rows go in before it.
            if (rFirst == 0 && !fGallery->currentIndex().isValid())
              fGallery->setCurrentIndex(fGalleryModel->index(0));
          });
}

// "Gallery", "File View" and "Previously Used Images".
QTabWidget *TPicturesPage::MakeTabs(tThumbnailCacheC &rCache, QWidget *rParent) {
  fTabs = new QTabWidget(rParent);
  ui::SetAccessible(fTabs, tr("Pictures"));
  fGalleryModel = new tThumbnailModelC(rCache, this);
  fUsedModel = new tThumbnailModelC(rCache, this);

  fGalleryTab = new QWidget(fTabs);
  auto *galleryLayout = new QVBoxLayout(fGalleryTab);
  galleryLayout->setContentsMargins(0, 0, 0, 0);
  fGallery = new TThumbnailView(fGalleryModel, tr("Gallery"), fGalleryTab);
  // While a folder is listed the gallery may stay empty for a while: a
  // moving bar says that its photos are on their way.
  fListingIndicator = new QWidget(fGalleryTab);
  ui::SetAccessible(fListingIndicator, tr("Listing photos..."));
  auto *indicatorLayout = new QHBoxLayout(fListingIndicator);
  indicatorLayout->setContentsMargins(4, 2, 4, 2);
  auto *busy = new QProgressBar(fListingIndicator);
  busy->setRange(0, 0);
  busy->setTextVisible(false);
  busy->setMaximumWidth(120);
  ui::SetAccessible(busy, tr("Listing photos..."));
  auto *busyText = new QLabel(tr("Listing photos..."), fListingIndicator);
  ui::SetAccessible(busyText, busyText->text());
  indicatorLayout->addWidget(busy);
  indicatorLayout->addWidget(busyText, 1);
  fListingIndicator->hide();
  galleryLayout->addWidget(fListingIndicator);
  galleryLayout->addWidget(fGallery, 1);
  fTabs->addTab(fGalleryTab, tr("Gallery"));

  fFileView = new TFileViewTab(fTabs);
  fTabs->addTab(fFileView, tr("File View"));

  auto *usedTab = new QWidget(fTabs);
  auto *usedLayout = new QVBoxLayout(usedTab);
  usedLayout->setContentsMargins(0, 0, 0, 0);
  fClearButton = new QToolButton(usedTab);
  fClearButton->setText(tr("Clear Stored"));
  // Stays off until fUsedModel reports AllShown and UpdateClearButton asks the history.
  fClearButton->setEnabled(false);
  ui::SetAccessible(fClearButton, tr("Clear Stored"), tr("Forget the photos used before"));
  usedLayout->addWidget(fClearButton, 0, Qt::AlignLeft);
  fUsed = new TThumbnailView(fUsedModel, tr("Previously Used Images"), usedTab);
  usedLayout->addWidget(fUsed);
  fTabs->addTab(usedTab, tr("Previously Used Images"));
  // Both thumbnail views take their layout from the gallery tab.
  fGallery->SetLayoutSource(fGalleryTab);
  fUsed->SetLayoutSource(fGalleryTab);
  return fTabs;
}

void TPicturesPage::Connect(TThumbnailView *rView) {
  connect(rView, &TThumbnailView::PhotoDragStarted, this, &TPicturesPage::PhotoDragStarted);
  connect(rView, &TThumbnailView::OpenRequested, this, &TPicturesPage::OpenInViewer);
  connect(rView, &TThumbnailView::PropertiesRequested, this, &TPicturesPage::ShowProperties);
}

void TPicturesPage::SetUpFolders() {
  const QString stored = fHistory.StoredImagesFolder();
  // A stored folder that no longer exists falls back to the user's pictures folder.
  const QString folder = !stored.isEmpty() && QFileInfo(stored).isDir()
                             ? stored
                             : QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  SelectFolder(folder);
  if (fFileView->IsEmpty())
    fFileView->SetFolder(fFolder);
}

void TPicturesPage::SelectFolder(const QString &rFolder) {
  // Cleaned so that different spellings of one folder compare equal: /photos/x/../2020/ becomes
  // /photos/2020.
  const QString folder = QDir::cleanPath(rFolder);
  // When the tree moves, it reports the change, which shows the folder.
  PointTreeAt(fTree, fTreeModel, folder);
  // If PointTreeAt moved the tree, TreeCurrent has already called this method for the folder and
  // fFolder matches. Otherwise the work is done below.
  if (fFolder == folder)
    return;
  // Set before the others are told, so a call coming back with the same folder stops above.
  fFolder = folder;
  fHistory.SetStoredImagesFolder(QDir::toNativeSeparators(folder));
  fGalleryModel->SetFolder(folder);
  fFileView->SetFolder(folder);
}

void TPicturesPage::TreeCurrent(const QModelIndex &rIndex) {
  if (rIndex.isValid())
    SelectFolder(fTreeModel->FilePath(rIndex));
}

void TPicturesPage::GalleryPhoto(const QString &rPath) {
  fHistory.SetStoredSelectedImage(QDir::toNativeSeparators(rPath));
  // SelectFile does nothing if the photo is already current there, which ends the round trip
  // between the two lists.
  fFileView->SelectFile(rPath);
}

void TPicturesPage::FileEntry(const QFileInfo &rEntry) {
  const QLocale locale;
  // In the order of kStatusHeads. A folder is given no size, so "Trips" shows "File: Trips", an
  // empty "Size:", its date and "Type: Folder".
  const QString values[] = {
      rEntry.fileName(), rEntry.isFile() ? locale.formattedDataSize(rEntry.size()) : QString(),
      locale.toString(rEntry.lastModified(), QLocale::ShortFormat),
      rEntry.isDir() ? tr("Folder") : QMimeDatabase().mimeTypeForFile(rEntry).comment()};
  for (int i = 0; i < 4; ++i) {
    const QString text = tr(kStatusHeads[i]) + QLatin1Char(' ') + values[i];
    fStatus[i]->setText(text);
    fStatus[i]->setAccessibleName(text);
  }
  // The file list selects its first entry by itself when a folder is loaded; while another tab is
  // in front that must not move the gallery's selection.
  if (rEntry.isFile() && fTabs->currentWidget() == fFileView)
    fGallery->SelectPath(rEntry.absoluteFilePath());
}

QStringList TPicturesPage::StatusTexts() const {
  QStringList texts;
  for (const QLabel *label : fStatus)
    texts << label->text();
  return texts;
}

void TPicturesPage::RebuildFolderMenu(const QStringList &rFolders) {
  FillPathMenu(fFoldersMenu, rFolders, [this](const QString &rFolder) {
    // Looked up when the entry is chosen, as the folder may have gone since the menu was filled.
    if (QFileInfo(rFolder).isDir())
      SelectFolder(rFolder);
  });
}

void TPicturesPage::AddUsedImage(const QString &rPath, const QString &rWhen) {
  fUsedModel->InsertUsed(rPath, rWhen);
}

void TPicturesPage::ClearStored() {
  const tMessageAnswerE answer =
      CurrentMessageBox().Ask(tr("Delete Previous Image History"),
                              tr("Are you sure you want to clear the previous used History List?"),
                              tMessageIconE::eWarning, tMessageButtonsE::eOkCancel);
  if (answer != tMessageAnswerE::eOk)
    return;
  // Both must be cleared: fHistory holds the stored record and fUsedModel the list on screen.
  fHistory.ClearUsedImages();
  fUsedModel->Clear();
  fClearButton->setEnabled(false);
}

void TPicturesPage::UpdateClearButton() {
  fClearButton->setEnabled(fHistory.HasUsedImages());
}

void TPicturesPage::OpenInViewer(const QString &rPath) {
  // fromLocalFile treats characters such as # and % as part of the name, where parsing the path as
  // a URL would not.
  QDesktopServices::openUrl(QUrl::fromLocalFile(rPath));
}

void TPicturesPage::ShowProperties(const QString &rPath) {
  auto *dialog = new TImagePropertiesDialog(rPath, this);
  // open() returns at once, so the dialog must live on the heap and free itself when closed.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}
