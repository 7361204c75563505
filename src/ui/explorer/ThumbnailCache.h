#pragma once
// Thumbnails for the explorer's views, decoded by the image loader's workers
// and kept for the whole session. Requests wait in a queue on the window
// thread; only a few at a time are handed to the loader, so that a picture
// the user is looking at can overtake the rest of a large folder.

#include <QCache>
#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <deque>
#include <memory>

class tImageLoaderC;

class tThumbnailCacheC : public QObject {
  Q_OBJECT
public:
  // The box a thumbnail is fitted into (aspect ratio kept, never enlarged).
  static constexpr QSize kBox{160, 120};

  explicit tThumbnailCacheC(int rThreadCount, QObject *rParent = nullptr);
  ~tThumbnailCacheC() override;

  // The cache of this session, made on first use and freed with the
  // application.
  static tThumbnailCacheC &Session();

  // The thumbnail of rPath as it was when the file had rModified, or a null
  // image while it is not (yet) loaded.
  QImage Find(const QString &rPath, const QDateTime &rModified) const;
  // The thumbnail kept of rPath, whatever the file's date then: a file
  // that has gone since still shows as it was.
  QImage FindAny(const QString &rPath) const;
  bool HasFailed(const QString &rPath) const { return fFailed.contains(rPath); }
  // Queues rPath unless it is loaded, loading or failed; rUrgent puts it
  // before everything still waiting.
  void Request(const QString &rPath, const QDateTime &rModified, bool rUrgent);
  int WaitingCount() const { return int(fWaiting.size()) + int(fInFlight.size()); }

signals:
  void Loaded(const QString &rPath);
  void Failed(const QString &rPath);

private:
  struct tEntryR {
    QImage fImage;
    QDateTime fModified;
  };
  void Feed();
  void Arrived(const QString &rPath, const QImage &rImage);
  void Missed(const QString &rPath);

  QCache<QString, tEntryR> fCache;
  QHash<QString, QDateTime> fModified; // of every waiting or loading path
  std::deque<QString> fWaiting;
  QSet<QString> fInFlight;
  QSet<QString> fFailed;
  int fMaxInFlight;
  // Last: its workers stop before the members they report to go away.
  std::unique_ptr<tImageLoaderC> fLoader;
};
