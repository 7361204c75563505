#pragma once
// "File View": a "View" menu, the folder box, the file list (subfolders and
// photos of the current folder) and the single-image view side by side.

#include <QFileInfo>
#include <QWidget>

class QAbstractItemView;
class QFileSystemModel;
class QLineEdit;
class QListView;
class QModelIndex;
class QStackedWidget;
class QToolButton;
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
  void SetView(tViewE rView);
  tViewE View() const { return fView; }
  QToolButton *ViewButton() const { return fViewButton; }
  TImageView *ImageView() const { return fImage; }
  QAbstractItemView *CurrentList() const;

signals:
  // A file or folder became the list's current item.
  void EntrySelected(const QFileInfo &rEntry);
  void FileClicked(const QString &rPath);
  void FolderClicked(const QString &rFolder);
  // The list has shown the folder's entries.
  void FolderListed(const QString &rFolder);

private:
  void Current(const QModelIndex &rIndex);
  void Clicked(const QModelIndex &rIndex);
  void Loaded(const QString &rFolder);

  QFileSystemModel *fModel;
  QString fFolder;
  tViewE fView = eReport;
  QToolButton *fViewButton;
  QLineEdit *fFolderBox;
  QStackedWidget *fLists;
  QListView *fIcons;
  QTreeView *fReport;
  TImageView *fImage;
};
