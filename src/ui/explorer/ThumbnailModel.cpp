#include "ThumbnailModel.h"

#include "ThumbnailCache.h"

#include <QBrush>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

QStringList PhotoNameFilters() {
  static const QStringList filters = [] {
    QStringList result{QStringLiteral("*.bmp"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
                       QStringLiteral("*.psd")};
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    if (readable.contains("png"))
      result << QStringLiteral("*.png");
    if (readable.contains("heic") || readable.contains("heif"))
      result << QStringLiteral("*.heic");
    return result;
  }();
  return filters;
}

bool IsListedPhoto(const QString &rFileName) {
  if (rFileName.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
    return false;
  return QDir::match(PhotoNameFilters(), rFileName);
}

tThumbnailModelC::tThumbnailModelC(tThumbnailCacheC &rCache, QObject *rParent)
    : QAbstractListModel(rParent), fCache(rCache) {
  connect(&fCache, &tThumbnailCacheC::Loaded, this,
          [this](const QString &rPath) { Finished(rPath, true); });
  connect(&fCache, &tThumbnailCacheC::Failed, this,
          [this](const QString &rPath) { Finished(rPath, false); });
}

void tThumbnailModelC::SetFolder(const QString &rFolder) {
  beginResetModel();
  fRows.clear();
  fPending = 0;
  const QFileInfoList files =
      QDir(rFolder).entryInfoList(PhotoNameFilters(), QDir::Files, QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo &file : files)
    if (IsListedPhoto(file.fileName()))
      Append(file, file.fileName(), false, false);
  Reindex();
  endResetModel();
  // Everything is queued behind whatever the views ask for first.
  for (const tRowR &row : fRows)
    if (!row.fDone)
      fCache.Request(row.fPath, row.fModified, false);
  if (fPending == 0)
    emit AllShown();
}

void tThumbnailModelC::InsertUsed(const QString &rPath, const QString &rWhen) {
  beginInsertRows({}, 0, 0);
  Append(QFileInfo(rPath), QDir::toNativeSeparators(rPath) + QLatin1Char('\n') + rWhen, true, true);
  Reindex();
  endInsertRows();
  const tRowR &row = fRows.first();
  if (!row.fDone)
    fCache.Request(row.fPath, row.fModified, false);
  else if (fPending == 0)
    emit AllShown();
}

void tThumbnailModelC::Clear() {
  beginResetModel();
  fRows.clear();
  fRowsOf.clear();
  fPending = 0;
  endResetModel();
}

void tThumbnailModelC::Append(const QFileInfo &rFile, const QString &rCaption, bool rUsed,
                              bool rFront) {
  tRowR row;
  row.fPath = rFile.absoluteFilePath();
  row.fCaption = rCaption;
  row.fModified = rFile.lastModified();
  row.fUsed = rUsed;
  const QImage cached = fCache.Find(row.fPath, row.fModified);
  if (!cached.isNull()) {
    row.fPixmap = QPixmap::fromImage(cached);
    row.fDone = true;
  } else if (fCache.HasFailed(row.fPath)) {
    row.fDone = true;
  } else {
    ++fPending;
  }
  if (rFront)
    fRows.prepend(std::move(row));
  else
    fRows.append(std::move(row));
}

void tThumbnailModelC::Reindex() {
  fRowsOf.clear();
  for (int i = 0; i < fRows.size(); ++i)
    fRowsOf[fRows[i].fPath].append(i);
}

void tThumbnailModelC::Finished(const QString &rPath, bool rLoaded) {
  const auto rows = fRowsOf.constFind(rPath);
  if (rows == fRowsOf.cend())
    return;
  bool changed = false;
  for (int i : *rows) {
    tRowR &row = fRows[i];
    if (row.fDone)
      continue;
    const QImage image = rLoaded ? fCache.Find(row.fPath, row.fModified) : QImage();
    if (rLoaded && image.isNull())
      continue; // an older version of the file; the newer one is on its way
    row.fPixmap = QPixmap::fromImage(image);
    row.fDone = true;
    --fPending;
    changed = true;
    const QModelIndex at = index(i);
    emit dataChanged(at, at, {Qt::DecorationRole});
  }
  if (changed && fPending == 0)
    emit AllShown();
}

QString tThumbnailModelC::PathAt(int rRow) const {
  return rRow >= 0 && rRow < fRows.size() ? fRows[rRow].fPath : QString();
}

int tThumbnailModelC::RowOf(const QString &rPath) const {
  const auto rows = fRowsOf.constFind(QFileInfo(rPath).absoluteFilePath());
  return rows == fRowsOf.cend() || rows->isEmpty() ? -1 : rows->first();
}

QImage tThumbnailModelC::ThumbnailAt(int rRow) const {
  return rRow >= 0 && rRow < fRows.size() ? fRows[rRow].fPixmap.toImage() : QImage();
}

bool tThumbnailModelC::IsDone(int rRow) const {
  return rRow >= 0 && rRow < fRows.size() && fRows[rRow].fDone;
}

int tThumbnailModelC::rowCount(const QModelIndex &rParent) const {
  return rParent.isValid() ? 0 : int(fRows.size());
}

QVariant tThumbnailModelC::data(const QModelIndex &rIndex, int rRole) const {
  if (!rIndex.isValid() || rIndex.row() >= fRows.size())
    return {};
  const tRowR &row = fRows[rIndex.row()];
  switch (rRole) {
  case Qt::DisplayRole:
    return row.fCaption;
  case Qt::ToolTipRole:
  case kPathRole:
    return row.fPath;
  case Qt::DecorationRole:
    if (!row.fDone) {
      // A view wants this one now: it goes before the rest of the folder.
      fCache.Request(row.fPath, row.fModified, true);
      return {};
    }
    return row.fPixmap;
  case Qt::SizeHintRole:
    return fItemSize.isValid() ? QVariant(fItemSize) : QVariant();
  case Qt::ForegroundRole:
    if (row.fUsed)
      return QBrush(Qt::blue);
    return {};
  default:
    return {};
  }
}
