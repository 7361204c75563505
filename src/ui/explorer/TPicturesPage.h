#pragma once
// "My Pictures", the page of the group "Choose Pictures": the picture tree,
// the tabs "Gallery", "File View" and "Previously Used Images", and the
// status panes of the selected file.

#include "ExplorerHistory.h"

#include <QDrag>
#include <QFileInfo>
#include <QWidget>

class QLabel;
class QMenu;
class QModelIndex;
class QTabWidget;
class QToolButton;
class TPopupButton;
class tPlacesModelC;
class QTreeView;
class TFileViewTab;
class TThumbnailView;
class tThumbnailCacheC;
class tThumbnailModelC;

class TPicturesPage : public QWidget {
  Q_OBJECT
public:
  explicit TPicturesPage(tThumbnailCacheC &rCache, QWidget *rParent = nullptr);

  // Steps 2 and 3 of setting up the folders: the picture tree goes to the
  // stored folder when it still exists, else to the user's pictures folder.
  void SetUpFolders();
  // Points the picture tree at rFolder and shows its photos.
  void SelectFolder(const QString &rFolder);
  QString Folder() const { return fFolder; }

  // The "Previously Opened Folders" menu from the folder list.
  void RebuildFolderMenu(const QStringList &rFolders);
  // A photo used just now, first in "Previously Used Images".
  void AddUsedImage(const QString &rPath, const QString &rWhen);

  // "Clear Stored" is enabled exactly when "PreviousImages" holds a line.
  void UpdateClearButton();

  TPopupButton *FoldersButton() const { return fFoldersButton; }
  QMenu *FoldersMenu() const { return fFoldersMenu; }
  QTabWidget *Tabs() const { return fTabs; }
  QTreeView *Tree() const { return fTree; }
  tPlacesModelC *TreeModel() const { return fTreeModel; }
  // Shown in the gallery while its folder is listed.
  QWidget *ListingIndicator() const { return fListingIndicator; }
  TThumbnailView *Gallery() const { return fGallery; }
  TThumbnailView *UsedImages() const { return fUsed; }
  TFileViewTab *FileView() const { return fFileView; }
  QToolButton *ClearButton() const { return fClearButton; }
  // "File:", "Size:", "Modified:", "Type:" with their values.
  QStringList StatusTexts() const;

signals:
  void PhotoDragStarted(QDrag *rDrag);
  // The Enter key on a gallery photo: it counts as used.
  void RememberRequested(const QString &rPath);
  // Return or Insert in the gallery, the used images or the file view.
  void AddPhotosRequested(const QStringList &rPaths);

private:
  void TreeCurrent(const QModelIndex &rIndex);
  void GalleryPhoto(const QString &rPath);
  void FileEntry(const QFileInfo &rEntry);
  void ClearStored();
  void OpenInViewer(const QString &rPath);
  void ShowProperties(const QString &rPath);
  void Connect(TThumbnailView *rView);
  QTabWidget *MakeTabs(tThumbnailCacheC &rCache, QWidget *rParent);

  tExplorerHistoryC fHistory;
  QString fFolder;
  TPopupButton *fFoldersButton;
  QMenu *fFoldersMenu;
  tPlacesModelC *fTreeModel;
  QTreeView *fTree;
  QTabWidget *fTabs;
  QWidget *fGalleryTab;
  QWidget *fListingIndicator;
  tThumbnailModelC *fGalleryModel;
  tThumbnailModelC *fUsedModel;
  TThumbnailView *fGallery;
  TThumbnailView *fUsed;
  TFileViewTab *fFileView;
  QToolButton *fClearButton;
  QLabel *fStatus[4];
};
