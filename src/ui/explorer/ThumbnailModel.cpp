/*
 * Lists photos as rows whose pictures arrive later from the shared thumbnail cache. SetFolder
 * reads a folder on a pool thread and Listed appends its batches, while InsertUsed puts single
 * photos in front. Append takes a picture the cache already has; the other rows wait until the
 * cache's signals reach Finished. fRowsOf maps a path to its rows and fPending counts the rows not
 * done, so both must change together with fRows.
 */
#include "ThumbnailModel.h"

#include "ThumbnailCache.h"

#include <QBrush>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QPromise>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

// Worked out once, on first use. The first four endings are listed whatever Qt can read; PNG and
// HEIC depend on the installed image plugins.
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
  // Asked for every file a folder model reads, on the window thread too:
  // the name's ending is looked up, where matching the name filters would
  // build a regular expression for each file.
  static const QSet<QString> endings = [] {
    QSet<QString> result;
    for (const QString &filter : PhotoNameFilters())
      result.insert(filter.mid(2)); // "*.jpg": "jpg"
    return result;
  }();
  const qsizetype dot = rFileName.lastIndexOf(QLatin1Char('.'));
  // "Photo.JPG" gives "jpg" and is listed; "photo.jpg.txt" gives "txt" and is not, nor is a name
  // without a dot.
  return dot >= 0 && endings.contains(rFileName.mid(dot + 1).toLower());
}

tThumbnailModelC::tThumbnailModelC(tThumbnailCacheC &rCache, QObject *rParent)
    : QAbstractListModel(rParent), fCache(rCache) {
  // Several models can share one cache, so these signals also bring paths that have no row here;
  // Finished ignores them.
  connect(&fCache, &tThumbnailCacheC::Loaded, this,
          [this](const QString &rPath) { Finished(rPath, true); });
  connect(&fCache, &tThumbnailCacheC::Failed, this,
          [this](const QString &rPath) { Finished(rPath, false); });
}

// The worker is not waited for. List gets only its promise and a copy of the folder path, so it
// can run on briefly after the model is gone.
tThumbnailModelC::~tThumbnailModelC() {
  if (fListing)
    fListing->cancel();
}

void tThumbnailModelC::List(QPromise<tBatchR> &rPromise, const QString &rFolder) {
  // Reading the dates of hundreds of files and sorting them is what kept the
  // window waiting; the window thread only inserts the rows.
  QList<tListedR> found;
  QDirIterator files(rFolder, PhotoNameFilters(), QDir::Files);
  while (files.hasNext()) {
    if (rPromise.isCanceled())
      return;
    const QFileInfo file = files.nextFileInfo();
    if (IsListedPhoto(file.fileName()))
      found.append({file.absoluteFilePath(), file.fileName(), file.lastModified()});
  }
  // Sorted as a whole before the first batch leaves, so Listed can simply append.
  std::sort(found.begin(), found.end(), [](const tListedR &rA, const tListedR &rB) {
    return rA.fName.compare(rB.fName, Qt::CaseInsensitive) < 0;
  });
  // Batches small enough that inserting one never holds the window up.
  constexpr qsizetype kBatch = 64;
  // 150 photos go out as 64, 64 and 22, as mid() stops at the end of the list. An empty folder
  // sends no batch, only the finished signal.
  for (qsizetype at = 0; at < found.size(); at += kBatch) {
    if (rPromise.isCanceled())
      return;
    rPromise.addResult(found.mid(at, kBatch));
  }
}

void tThumbnailModelC::StopListing() {
  if (!fListing)
    return;
  // Batches of the old folder still on their way go nowhere.
  fListing->disconnect(this);
  fListing->cancel();
  // Not deleted at once, because ListingDone gets here from within the watcher's own finished
  // signal.
  fListing->deleteLater();
  fListing = nullptr;
  emit ListingChanged(false);
}

void tThumbnailModelC::SetFolder(const QString &rFolder) {
  Clear();
  auto *listing = new QFutureWatcher<tBatchR>(this);
  fListing = listing;
  // Connected before setFuture, so that even a very short listing cannot finish unnoticed.
  connect(listing, &QFutureWatcherBase::resultsReadyAt, this,
          [this, listing](int rBegin, int rEnd) { Listed(listing, rBegin, rEnd); });
  connect(listing, &QFutureWatcherBase::finished, this, &tThumbnailModelC::ListingDone);
  listing->setFuture(QtConcurrent::run(&tThumbnailModelC::List, QDir::cleanPath(rFolder)));
  emit ListingChanged(true);
}

void tThumbnailModelC::Listed(QFutureWatcher<tBatchR> *rWatcher, int rBegin, int rEnd) {
  if (rWatcher != fListing)
    return;
  tBatchR batch;
  // rEnd is exclusive, and several batches may be reported at once; they become a single
  // insertion.
  for (int i = rBegin; i < rEnd; ++i)
    batch += rWatcher->resultAt(i);
  if (batch.isEmpty())
    return;
  const int first = int(fRows.size());
  beginInsertRows({}, first, first + int(batch.size()) - 1);
  for (const tListedR &listed : batch) {
    Append(listed.fPath, listed.fModified, listed.fName, false, false);
    // Rows are added at the end, so older positions stay valid and no Reindex is needed.
    fRowsOf[listed.fPath].append(int(fRows.size()) - 1);
  }
  endInsertRows();
  // Queued behind whatever the views ask for first.
  for (int i = first; i < fRows.size(); ++i)
    if (!fRows[i].fDone)
      fCache.Request(fRows[i].fPath, fRows[i].fModified, false);
}

void tThumbnailModelC::ListingDone() {
  StopListing();
  // In an empty folder, or when the cache had every picture, no later Finished call would announce
  // it.
  if (fPending == 0)
    emit AllShown();
}

void tThumbnailModelC::InsertUsed(const QString &rPath, const QString &rWhen) {
  const QFileInfo file(rPath);
  beginInsertRows({}, 0, 0);
  Append(file.absoluteFilePath(), file.lastModified(),
         QDir::toNativeSeparators(rPath) + QLatin1Char('\n') + rWhen, true, true);
  // The new row 0 moves all others down by one, so every stored position is rebuilt. A photo used
  // twice has two rows under one path.
  Reindex();
  endInsertRows();
  const tRowR &row = fRows.first();
  if (!row.fDone)
    fCache.Request(row.fPath, row.fModified, false);
  else if (AllDone())
    emit AllShown();
}

void tThumbnailModelC::Clear() {
  // Stopped first, so that no batch of the old folder lands in the emptied model. Requests already
  // queued in the cache still run, and their pictures are kept there.
  StopListing();
  beginResetModel();
  fRows.clear();
  fRowsOf.clear();
  fPending = 0;
  endResetModel();
}

// The caller encloses this in beginInsertRows and endInsertRows and brings fRowsOf up to date
// afterwards.
void tThumbnailModelC::Append(const QString &rPath, const QDateTime &rModified,
                              const QString &rCaption, bool rUsed, bool rFront) {
  tRowR row;
  row.fPath = rPath;
  row.fCaption = rCaption;
  row.fModified = rModified;
  row.fUsed = rUsed;
  const QImage cached = fCache.Find(row.fPath, row.fModified);
  if (!cached.isNull()) {
    row.fPixmap = QPixmap::fromImage(cached);
    row.fDone = true;
  } else if (fCache.HasFailed(row.fPath)) {
    // A failed file counts as done with a null pixmap; otherwise fPending would never reach zero.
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
    // Skipping finished rows keeps fPending from being lowered twice for one row.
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
  // Without the check of changed, a picture loaded for another model could announce AllShown
  // again.
  if (changed && AllDone())
    emit AllShown();
}

QString tThumbnailModelC::PathAt(int rRow) const {
  return rRow >= 0 && rRow < fRows.size() ? fRows[rRow].fPath : QString();
}

int tThumbnailModelC::RowOf(const QString &rPath) const {
  // The keys are absolute paths, so the argument is made absolute too. Positions are stored in
  // ascending order, so a photo with several rows gives the topmost.
  const auto rows = fRowsOf.constFind(QFileInfo(rPath).absoluteFilePath());
  return rows == fRowsOf.cend() || rows->isEmpty() ? -1 : rows->first();
}

QImage tThumbnailModelC::ThumbnailAt(int rRow) const {
  // A row still waiting or failed gives a null image too, so callers must expect one for a valid
  // row.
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
    // Asking for the picture is what queues it urgently. Once it has arrived, dataChanged makes
    // the view ask again and get the pixmap.
    if (!row.fDone) {
      // A view wants this one now: it goes before the rest of the folder.
      fCache.Request(row.fPath, row.fModified, true);
      return {};
    }
    return row.fPixmap;
  case Qt::SizeHintRole:
    // Until a valid size is set there is no hint, and the view's delegate measures the cell
    // itself.
    return fItemSize.isValid() ? QVariant(fItemSize) : QVariant();
  case Qt::ForegroundRole:
    if (row.fUsed)
      return QBrush(Qt::blue);
    return {};
  default:
    return {};
  }
}
