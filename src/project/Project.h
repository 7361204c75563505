#pragma once
// The one document the editor works on: the music track, the covered range,
// the fade flags, the upload details and the photo events in time order.

#include "Event.h"
#include "base/SampleRateSource.h"
#include "base/lists/IntegerList.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class tImageCacheC;
class tImageLoaderC;

class tProjectC : public QObject {
  Q_OBJECT
public:
  explicit tProjectC(QObject *rParent = nullptr);
  ~tProjectC() override;

  void Clear();
  // Project file (ProjectFile.cpp). Errors are thrown as std::runtime_error
  // with the message to show.
  void LoadFromFile(const QString &rPath);
  void SaveToFile(const QString &rPath) const;
  // The bytes SaveToFile writes to rPath.
  QByteArray SaveToBytes(const QString &rPath) const;
  // The project as a file in which every path stands as held, whatever
  // fRelativePaths says: a snapshot that reads back the same from anywhere
  // (undo steps, the recovery file).
  QByteArray SnapshotBytes() const;
  // Reads a file's bytes as LoadFromFile does, relative paths resolved
  // against the folder rFolder; fFileName is left as it is.
  void LoadFromBytes(const QByteArray &rBytes, const QString &rFolder);

  void AddEvent(int rTime, tEventC *rEvent); // takes ownership
  // Takes ownership; returns false (and leaves the event with the caller)
  // when the time is taken.
  bool InsertEvent(tEventC *rEvent);
  // InsertEvent for each of rEvents in turn, in one pass over the list: an
  // event whose time is taken (also by an earlier one of rEvents) is freed.
  void InsertEvents(std::vector<std::unique_ptr<tEventC>> rEvents);
  void RemoveEvent(int rTime);
  void MoveEvent(int rOldTime, int rNewTime);

  int Count() const;
  int IndexOf(int rTime) const;
  int FindIndex(int rTime) const;
  int TimeAt(int rIndex) const;
  tEventC *EventAt(int rIndex) const;
  tEventC *EventAtTime(int rTime) const;
  // The event whose Id() is rId, or nullptr once the project has freed it
  // (removed, replaced, dropped because its photo failed, cleared) or taken
  // it out (TakeEvents). Window thread: the event stays valid until the
  // project is next edited or the event loop turns, since a photo that fails
  // to decode drops its events at any turn; look it up again after either.
  tEventC *FindEvent(int rId) const;
  QString FileNameAt(int rIndex) const;
  QImage PhotoAtTime(int rTime) const;
  QImage PhotoAt(int rIndex) const;
  // The cached photo of rPath turned by rRotate quarter turns, or a copy of
  // the loading picture while it is not in the cache. Takes no project lock.
  QImage Photo(const QString &rPath, int rRotate) const;
  // Moves every event into rDestination without freeing any; fEvents is left
  // empty. A 64-bit identity does not fit the integer key, so the events are
  // keyed by their time in an unsorted list that allows duplicates.
  void TakeEvents(tIntegerListC<tEventC *> &rDestination);

  void Changed();
  void ContentChanged();
  void Lock() const { fLock.lock(); }
  void Unlock() const { fLock.unlock(); }
  // Sample frames of the music in rMs; 0 while no music is lent.
  int64_t TimeToSample(int64_t rMs) const;

  tImageCacheC &ImageCache() const { return *fImageCache; }
  tImageLoaderC &ImageLoader() const { return *fImageLoader; }
  const QImage &LoadingImage() const { return fLoadingImage; }
  // True when every event's photo is loaded (an empty project counts).
  bool AllLoaded() const;
  // Queues an event's photo with the image loader (the project file reader
  // calls it for every event it reads).
  void RequestPhoto(const QString &rPath);
  // While held, no photo is queued (a file read whose moved photos are
  // about to be found again); Release then queues the photo of every event
  // not loaded, by the file the event names by then.
  void HoldPhotoRequests() { fHoldRequests = true; }
  void ReleasePhotoRequests();

  int fMusicID = -1;
  QString fMusicFile, fLyricsFile, fMapFile;
  QString fFileName;
  ISampleRateSource *fSoundBuffer = nullptr; // not owned
  int fStart = 0, fStop = 0;
  bool fFadeIn = false, fFadeOut = false;
  bool fRelativePaths = false;
  QString fUploadDescription, fUploadCategory;
  int fUploadMusicID = 0;
  bool fUploadPrivate = false;
  QString fUploadTags, fUploadTitle, fUploadVidID;
  // The track's lyrics as karaoke captions in the videos: the file's
  // <Captions> root element, which readers of the plain format skip. Written
  // only when fStored, so a project without it saves as it always did.
  struct tCaptionsR {
    bool fLyrics = false;
    bool fTop = false;    // the current line at the top instead of the bottom
    QString fFont;        // a font family; empty: Liberation Sans
    bool fStored = false; // read from the file or set since
  } fCaptions;

signals:
  void OnRepaint(tProjectC *rSender);
  void OnChange(tProjectC *rSender);
  void OnEmptyQueue(tProjectC *rSender);
  // A photo could not be decoded; its events have been removed. Delivered on
  // the window thread.
  void OnPhotoFailed(tProjectC *rSender, const QString &rPath, const QString &rError);

private:
  mutable std::recursive_mutex fLock;
  bool fHoldRequests = false;
  QTimer *fLoadTimer = nullptr;
  tIntegerListC<tEventC *> fEvents;
  // Every event in fEvents by its id (guarded by fLock). The list's OnFree
  // drops an event from here as it frees it, so no freed event is found.
  QHash<int, tEventC *> fById;
  int fLastId = 0;
  std::unique_ptr<tImageCacheC> fImageCache;
  std::unique_ptr<tImageLoaderC> fImageLoader;
  QImage fLoadingImage;
  // Failed photos (path, reason) not yet handed to the window thread.
  std::mutex fFailedLock;
  std::vector<std::pair<QString, QString>> fFailed;

  // Image loader callbacks (worker threads) and their window-thread halves.
  void photoLoaded(const QString &rPath, const QImage &rBitmap);
  void photoFailed(const QString &rPath, const QString &rError);
  void removeFailedPhotos();
  void loadTimerTick();
  void queueOrMarkLoaded(tEventC *rEvent);
  // Under fLock, as rEvent enters fEvents: its project and id.
  void adopt(tEventC *rEvent);
  QByteArray writeBytes(bool rRelative, const QString &rFolder) const;
};
