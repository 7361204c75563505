#pragma once
// The folder tree of an explorer page as a person looks for their files:
// the places first (home, pictures or documents, desktop), then the drives
// and mount points, each opening onto its folders. The folders come from one
// folder model, read on its own thread; a folder that lies under two places
// (the pictures folder is also in the home folder) shows under both.
//
// The model has one column. Changes of the folder model reach the views as
// changes of layout, which keep the current and the opened folders.

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QPersistentModelIndex>
#include <QStandardPaths>

class QFileSystemModel;

class tPlacesModelC : public QAbstractItemModel {
  Q_OBJECT
public:
  struct tPlaceR {
    QString fName;
    QString fPath;
    bool fDrive = false;
  };

  // rSource is read from, never changed; its root must be the file
  // system's ("").
  tPlacesModelC(QFileSystemModel *rSource, const QList<tPlaceR> &rPlaces,
                QObject *rParent = nullptr);

  // Home, then each of rFolders that exists and is not there already, then
  // the drives and mount points.
  static QList<tPlaceR> Places(const QList<QStandardPaths::StandardLocation> &rFolders);
  // The file system's root and the volumes mounted where removable or extra
  // disks go.
  static QList<tPlaceR> Drives();

  QFileSystemModel *Source() const { return fSource; }
  const QList<tPlaceR> &PlaceList() const { return fPlaces; }
  QString FilePath(const QModelIndex &rIndex) const;
  bool IsDir(const QModelIndex &rIndex) const;
  // Under the place nearest to it (the deepest place that holds it).
  QModelIndex IndexOf(const QString &rPath);

  QModelIndex index(int rRow, int rColumn, const QModelIndex &rParent = {}) const override;
  QModelIndex parent(const QModelIndex &rChild) const override;
  int rowCount(const QModelIndex &rParent = {}) const override;
  int columnCount(const QModelIndex &rParent = {}) const override;
  bool hasChildren(const QModelIndex &rParent = {}) const override;
  bool canFetchMore(const QModelIndex &rParent) const override;
  void fetchMore(const QModelIndex &rParent) override;
  QVariant data(const QModelIndex &rIndex, int rRole) const override;
  Qt::ItemFlags flags(const QModelIndex &rIndex) const override;

private:
  // One folder or file as seen under one place.
  struct tNodeR {
    int fPlace;
    QPersistentModelIndex fSource;
  };
  int PlaceOf(const QModelIndex &rIndex) const;
  QModelIndex SourceOf(const QModelIndex &rIndex) const;
  QModelIndex FromSource(int rPlace, const QModelIndex &rSource) const;
  quintptr IdOf(int rPlace, const QModelIndex &rSource) const;
  void AboutToChange();
  void Changed();
  void SourceDataChanged(const QModelIndex &rTopLeft, const QModelIndex &rBottomRight);

  QFileSystemModel *fSource;
  QList<tPlaceR> fPlaces;
  QList<QPersistentModelIndex> fRoots; // each place's folder in the source
  // Ids are 1 + the node's place in fNodes; a place's own row has id 0.
  mutable QList<tNodeR> fNodes;
  mutable QHash<QPair<int, const void *>, quintptr> fIds;
  QModelIndexList fSaved;
  bool fChanging = false;
};
