#include "PlacesModel.h"

#include "ExplorerIcons.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QStorageInfo>
#include <algorithm>

namespace {
bool Holds(const QString &rFolder, const QString &rPath) {
  if (rFolder == rPath)
    return true;
  const QString above = rFolder.endsWith(QLatin1Char('/')) ? rFolder : rFolder + QLatin1Char('/');
  return rPath.startsWith(above);
}
} // namespace

tPlacesModelC::tPlacesModelC(QFileSystemModel *rSource, const QList<tPlaceR> &rPlaces,
                             QObject *rParent)
    : QAbstractItemModel(rParent), fSource(rSource), fPlaces(rPlaces) {
  for (const tPlaceR &place : fPlaces)
    fRoots << QPersistentModelIndex(fSource->index(place.fPath));
  const auto aboutToChange = [this] { AboutToChange(); };
  const auto changed = [this] { Changed(); };
  connect(fSource, &QAbstractItemModel::rowsAboutToBeInserted, this, aboutToChange);
  connect(fSource, &QAbstractItemModel::rowsInserted, this, changed);
  connect(fSource, &QAbstractItemModel::rowsAboutToBeRemoved, this, aboutToChange);
  connect(fSource, &QAbstractItemModel::rowsRemoved, this, changed);
  connect(fSource, &QAbstractItemModel::rowsAboutToBeMoved, this, aboutToChange);
  connect(fSource, &QAbstractItemModel::rowsMoved, this, changed);
  connect(fSource, &QAbstractItemModel::layoutAboutToBeChanged, this, aboutToChange);
  connect(fSource, &QAbstractItemModel::layoutChanged, this, changed);
  connect(fSource, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
  connect(fSource, &QAbstractItemModel::modelReset, this, [this] {
    fNodes.clear();
    fIds.clear();
    fRoots.clear();
    for (const tPlaceR &place : fPlaces)
      fRoots << QPersistentModelIndex(fSource->index(place.fPath));
    endResetModel();
  });
  connect(fSource, &QAbstractItemModel::dataChanged, this, &tPlacesModelC::SourceDataChanged);
}

QList<tPlacesModelC::tPlaceR>
tPlacesModelC::Places(const QList<QStandardPaths::StandardLocation> &rFolders) {
  QList<tPlaceR> places;
  QStringList seen;
  const auto add = [&](QStandardPaths::StandardLocation rLocation) {
    const QString path = QDir::cleanPath(QStandardPaths::writableLocation(rLocation));
    if (path.isEmpty() || seen.contains(path) || !QFileInfo(path).isDir())
      return;
    seen << path;
    places.append({QStandardPaths::displayName(rLocation), path, false});
  };
  add(QStandardPaths::HomeLocation);
  for (QStandardPaths::StandardLocation location : rFolders)
    add(location);
  places += Drives();
  return places;
}

QList<tPlacesModelC::tPlaceR> tPlacesModelC::Drives() {
  QList<tPlaceR> drives;
#if defined(Q_OS_WIN)
  for (const QFileInfo &drive : QDir::drives())
    drives.append({QDir::toNativeSeparators(drive.absolutePath()), drive.absolutePath(), true});
#else
  drives.append({tr("File System"), QStringLiteral("/"), true});
  // Read from the system's table of mounts; nothing is asked of the disks.
  const QStringList where = {QStringLiteral("/media/"), QStringLiteral("/mnt/"),
                             QStringLiteral("/run/media/"), QStringLiteral("/Volumes/")};
  for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
    const QString root = volume.rootPath();
    if (!std::any_of(where.begin(), where.end(),
                     [&](const QString &rWhere) { return root.startsWith(rWhere); }))
      continue;
    const QString name = volume.displayName();
    drives.append({name.isEmpty() ? root : name, root, true});
  }
#endif
  return drives;
}

int tPlacesModelC::PlaceOf(const QModelIndex &rIndex) const {
  if (!rIndex.isValid())
    return -1;
  const quintptr id = rIndex.internalId();
  return id == 0 ? rIndex.row() : fNodes[int(id - 1)].fPlace;
}

QModelIndex tPlacesModelC::SourceOf(const QModelIndex &rIndex) const {
  if (!rIndex.isValid())
    return {};
  const quintptr id = rIndex.internalId();
  if (id == 0)
    return rIndex.row() < fRoots.size() ? QModelIndex(fRoots[rIndex.row()]) : QModelIndex();
  return fNodes[int(id - 1)].fSource;
}

quintptr tPlacesModelC::IdOf(int rPlace, const QModelIndex &rSource) const {
  const QPair<int, const void *> key(rPlace, rSource.internalPointer());
  const auto found = fIds.constFind(key);
  if (found != fIds.cend()) {
    // A node freed by the folder model may have left its address to a new
    // one: the id then follows the new node.
    tNodeR &node = fNodes[int(*found - 1)];
    if (node.fSource != rSource)
      node.fSource = QPersistentModelIndex(rSource);
    return *found;
  }
  fNodes.append({rPlace, QPersistentModelIndex(rSource)});
  const quintptr id = quintptr(fNodes.size());
  fIds.insert(key, id);
  return id;
}

QModelIndex tPlacesModelC::FromSource(int rPlace, const QModelIndex &rSource) const {
  if (!rSource.isValid())
    return {};
  if (rSource == fRoots[rPlace])
    return createIndex(rPlace, 0, quintptr(0));
  return createIndex(rSource.row(), 0, IdOf(rPlace, rSource.siblingAtColumn(0)));
}

QString tPlacesModelC::FilePath(const QModelIndex &rIndex) const {
  if (rIndex.isValid() && rIndex.internalId() == 0)
    return fPlaces[rIndex.row()].fPath;
  return fSource->filePath(SourceOf(rIndex));
}

bool tPlacesModelC::IsDir(const QModelIndex &rIndex) const {
  if (rIndex.isValid() && rIndex.internalId() == 0)
    return true;
  return fSource->isDir(SourceOf(rIndex));
}

QModelIndex tPlacesModelC::IndexOf(const QString &rPath) {
  const QString path = QDir::cleanPath(rPath);
  int best = -1;
  for (int i = 0; i < fPlaces.size(); ++i)
    if (Holds(fPlaces[i].fPath, path) &&
        (best < 0 || fPlaces[i].fPath.size() > fPlaces[best].fPath.size()))
      best = i;
  if (best < 0)
    return {};
  if (!fRoots[best].isValid())
    fRoots[best] = QPersistentModelIndex(fSource->index(fPlaces[best].fPath));
  return FromSource(best, fSource->index(path));
}

QModelIndex tPlacesModelC::index(int rRow, int rColumn, const QModelIndex &rParent) const {
  if (rRow < 0 || rColumn != 0)
    return {};
  if (!rParent.isValid())
    return rRow < fPlaces.size() ? createIndex(rRow, 0, quintptr(0)) : QModelIndex();
  const QModelIndex source = fSource->index(rRow, 0, SourceOf(rParent));
  if (!source.isValid())
    return {};
  return createIndex(rRow, 0, IdOf(PlaceOf(rParent), source));
}

QModelIndex tPlacesModelC::parent(const QModelIndex &rChild) const {
  if (!rChild.isValid() || rChild.internalId() == 0)
    return {};
  const tNodeR &node = fNodes[int(rChild.internalId() - 1)];
  const int place = node.fPlace;
  return FromSource(place, QModelIndex(node.fSource).parent());
}

int tPlacesModelC::rowCount(const QModelIndex &rParent) const {
  if (!rParent.isValid())
    return int(fPlaces.size());
  const QModelIndex source = SourceOf(rParent);
  return source.isValid() ? fSource->rowCount(source) : 0;
}

int tPlacesModelC::columnCount(const QModelIndex &) const {
  return 1;
}

bool tPlacesModelC::hasChildren(const QModelIndex &rParent) const {
  if (!rParent.isValid())
    return !fPlaces.isEmpty();
  const QModelIndex source = SourceOf(rParent);
  return source.isValid() && fSource->hasChildren(source);
}

bool tPlacesModelC::canFetchMore(const QModelIndex &rParent) const {
  const QModelIndex source = SourceOf(rParent);
  return source.isValid() && fSource->canFetchMore(source);
}

void tPlacesModelC::fetchMore(const QModelIndex &rParent) {
  const QModelIndex source = SourceOf(rParent);
  if (source.isValid())
    fSource->fetchMore(source);
}

QVariant tPlacesModelC::data(const QModelIndex &rIndex, int rRole) const {
  if (!rIndex.isValid())
    return {};
  if (rIndex.internalId() == 0) {
    const tPlaceR &place = fPlaces[rIndex.row()];
    switch (rRole) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return place.fName;
    case Qt::ToolTipRole:
      return QDir::toNativeSeparators(place.fPath);
    case Qt::DecorationRole:
      return place.fDrive ? tExplorerIconsC::Shared().DriveIcon()
                          : tExplorerIconsC::Shared().FolderIcon();
    case QFileSystemModel::FilePathRole:
      return place.fPath;
    case QFileSystemModel::FileNameRole:
      return place.fName;
    default:
      return {};
    }
  }
  return fSource->data(SourceOf(rIndex), rRole);
}

Qt::ItemFlags tPlacesModelC::flags(const QModelIndex &rIndex) const {
  return rIndex.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void tPlacesModelC::AboutToChange() {
  if (fChanging)
    return;
  fChanging = true;
  emit layoutAboutToBeChanged();
  fSaved = persistentIndexList();
}

void tPlacesModelC::Changed() {
  if (!fChanging)
    return;
  fChanging = false;
  // The rows the views hold move with the folder model's rows; those it
  // removed go.
  for (const QModelIndex &saved : std::as_const(fSaved)) {
    if (saved.internalId() == 0)
      continue;
    const QModelIndex source = fNodes[int(saved.internalId() - 1)].fSource;
    changePersistentIndex(saved, source.isValid() ? createIndex(source.row(), 0, saved.internalId())
                                                  : QModelIndex());
  }
  fSaved.clear();
  emit layoutChanged();
}

void tPlacesModelC::SourceDataChanged(const QModelIndex &rTopLeft,
                                      const QModelIndex &rBottomRight) {
  if (fChanging)
    return;
  const QModelIndex parent = rTopLeft.parent();
  for (int place = 0; place < fPlaces.size(); ++place) {
    for (int row = rTopLeft.row(); row <= rBottomRight.row(); ++row) {
      const QModelIndex source = fSource->index(row, 0, parent);
      if (source == fRoots[place]) {
        const QModelIndex at = createIndex(place, 0, quintptr(0));
        emit dataChanged(at, at);
        continue;
      }
      const auto found = fIds.constFind({place, source.internalPointer()});
      if (found == fIds.cend() || fNodes[int(*found - 1)].fSource != source)
        continue;
      const QModelIndex at = createIndex(row, 0, *found);
      emit dataChanged(at, at);
    }
  }
}
