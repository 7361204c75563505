#pragma once
// "File View": a "View" menu, the folder box, the file list (subfolders and
// photos of the current folder) and the single-image view side by side.
// Several photos can be selected (Ctrl, Shift, Ctrl+A), dragged at once
// from the list, and added to the video with Return or Insert.

#include <QDrag>
#include <QFileInfo>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QWidget>
#include <functional>

class QAbstractItemView;
class QFileSystemModel;
class QLineEdit;
class QListView;
class QModelIndex;
class QStackedWidget;
class TPopupButton;
class QTreeView;
class TImageView;

class TFileViewTab : public QWidget {
  Q_OBJECT
public:
  enum tViewE { eLargeIcons, eSmallIcons, eList, eReport };

  explicit TFileViewTab(QWidget *rParent = nullptr);

  void SetFolder(const QString &rFolder);
  QString Folder() const { return fFolder; }
  bool IsEmpty() const;
  // The file names listed in the current folder (loaded so far).
  QStringList Entries() const;
  void SelectFile(const QString &rPath);
  QString SelectedPath() const;
  // The selected photos (never folders) in the order the list shows them.
  QStringList SelectedPhotos() const;
  // Where a drag finds the thumbnails of its photos (a null image when
  // there is none).
  void SetThumbnails(std::function<QImage(const QString &)> rThumbnailOf) {
    fThumbnailOf = std::move(rThumbnailOf);
  }
  void SetView(tViewE rView);
  tViewE View() const { return fView; }
  TPopupButton *ViewButton() const { return fViewButton; }
  QAbstractItemView *ReportList() const;
  QAbstractItemView *IconList() const;
  TImageView *ImageView() const { return fImage; }
  QAbstractItemView *CurrentList() const;

signals:
  // A file or folder became the list's current item.
  void EntrySelected(const QFileInfo &rEntry);
  void FileClicked(const QString &rPath);
  void FolderClicked(const QString &rFolder);
  // The list has shown the folder's entries.
  void FolderListed(const QString &rFolder);
  void PhotoDragStarted(QDrag *rDrag);
  // Return or Insert: these photos go into the video.
  void AddRequested(const QStringList &rPaths);

protected:
  bool eventFilter(QObject *rObject, QEvent *rEvent) override;

private:
  void Current(const QModelIndex &rIndex);
  void Clicked(const QModelIndex &rIndex);
  void Loaded(const QString &rFolder);
  bool ListEvent(QAbstractItemView *rList, QEvent *rEvent);
  void StartDrag(QAbstractItemView *rList);

  QFileSystemModel *fModel;
  QString fFolder;
  tViewE fView = eReport;
  TPopupButton *fViewButton;
  QLineEdit *fFolderBox;
  QStackedWidget *fLists;
  QListView *fIcons;
  QTreeView *fReport;
  TImageView *fImage;
  std::function<QImage(const QString &)> fThumbnailOf;
  QPersistentModelIndex fPressed; // a photo pressed in a list, for a drag
  QPoint fPressPos;
};
