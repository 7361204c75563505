#pragma once
// The photos of one thumbnail view. A folder is listed on a worker thread
// and its rows arrive in batches; thumbnails are asked of the session's cache
// only when a view wants to show them (the visible ones first, the rest
// behind them), so a folder of hundreds of photos opens at once and fills in
// while the window stays responsive.

#include <QAbstractListModel>
#include <QDateTime>
#include <QFutureWatcher>
#include <QHash>
#include <QList>
#include <QPixmap>

template <typename T> class QPromise;
class tThumbnailCacheC;

class tThumbnailModelC : public QAbstractListModel {
  Q_OBJECT
public:
  // The full path of a row's photo.
  static constexpr int kPathRole = Qt::UserRole;

  explicit tThumbnailModelC(tThumbnailCacheC &rCache, QObject *rParent = nullptr);
  ~tThumbnailModelC() override;

  // Every photo of rFolder the explorer lists, by name; rows show the file
  // name. The rows arrive after the call, in batches; a listing still running
  // for an earlier folder is dropped.
  void SetFolder(const QString &rFolder);
  // Adds a row before the others, captioned with its path and rWhen in blue.
  void InsertUsed(const QString &rPath, const QString &rWhen);
  void Clear();

  QString PathAt(int rRow) const;
  int RowOf(const QString &rPath) const;
  QImage ThumbnailAt(int rRow) const;
  bool IsDone(int rRow) const; // shown or failed
  // The folder is listed and every row is shown or failed.
  bool AllDone() const { return !fListing && fPending == 0; }
  // A folder is being listed: not all its rows are in yet.
  bool IsListing() const { return fListing != nullptr; }
  // Every row's size in the views, whether or not its picture is in yet.
  void SetItemSize(QSize rSize) { fItemSize = rSize; }

  int rowCount(const QModelIndex &rParent = {}) const override;
  QVariant data(const QModelIndex &rIndex, int rRole) const override;

signals:
  // Every row has its thumbnail, or has failed to get one.
  void AllShown();
  // A listing began or ended (its rows are all in, or it was dropped).
  void ListingChanged(bool rListing);

private:
  struct tRowR {
    QString fPath;
    QString fCaption;
    QDateTime fModified;
    bool fUsed = false;
    bool fDone = false;
    QPixmap fPixmap;
  };
  struct tListedR {
    QString fPath;
    QString fName;
    QDateTime fModified;
  };
  // Each result is one batch of rows.
  using tBatchR = QList<tListedR>;
  static void List(QPromise<tBatchR> &rPromise, const QString &rFolder);
  void StopListing();
  void Listed(QFutureWatcher<tBatchR> *rWatcher, int rBegin, int rEnd);
  void ListingDone();
  void Append(const QString &rPath, const QDateTime &rModified, const QString &rCaption, bool rUsed,
              bool rFront);
  void Reindex();
  void Finished(const QString &rPath, bool rLoaded);

  tThumbnailCacheC &fCache;
  QList<tRowR> fRows;
  QHash<QString, QList<int>> fRowsOf;
  int fPending = 0;
  QSize fItemSize;
  QFutureWatcher<tBatchR> *fListing = nullptr;
};

// The picture files the explorer lists, as name filters: BMP, JPEG and PSD,
// and PNG and HEIC where the image reader can read them.
QStringList PhotoNameFilters();
// Whether the explorer lists a file of this name (never a ".zip", whatever
// its case).
bool IsListedPhoto(const QString &rFileName);
