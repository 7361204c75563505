#pragma once
// The download of one library track or template: its archive is fetched
// into the program's folder (tFileDownloadC), unpacked on a worker thread
// (the window stays free while gigabytes inflate and the music is tried),
// listed (LibraryArchive.h) back on the object's thread, and deleted. A track's completed archive
// is announced first (Downloaded) so that its download can be counted with the service
// (RecordMusicStat(auth, id, "dl")); templates are not counted.

#include "FileDownload.h"
#include "LibraryArchive.h"

#include "online/VnConnectTypes.h"

#include <QFutureWatcher>
#include <QObject>

struct tLibraryItemR {
  tLibraryKindE fKind = tLibraryKindE::eTrack;
  int fId = 0;      // the track's or the template's id
  int fMusicId = 0; // the track's id; a template's musicid
  QUrl fUrl;        // the archive's address, from the listing
  QString fTitle;   // songname

  static tLibraryItemR From(const MusicType &rTrack);
  static tLibraryItemR From(const TemplateType &rTemplate);
};

class tLibraryDownloadC : public QObject {
  Q_OBJECT
public:
  tLibraryDownloadC(const tLibraryItemR &rItem, const QString &rFolder,
                    const tDownloadLimitsR &rDownloadLimits = {},
                    const tArchiveLimitsR &rArchiveLimits = {}, QObject *rParent = nullptr);
  // Waits for an unpacking under way and lists its files, so that none is
  // left unknown.
  ~tLibraryDownloadC() override;

  void Start(); // also restarts after a failure
  void Cancel();
  // Downloading or unpacking.
  bool IsRunning() const { return fDownload.IsRunning() || fUnpacking.isRunning(); }
  const tLibraryItemR &Item() const { return fItem; }
  // The archive's place while it downloads (a temporary name beside it
  // until it is complete).
  QString ArchivePath() const { return fDownload.Target(); }

signals:
  void Progress(const tDownloadProgressR &rProgress);
  // A track's archive arrived whole; emitted before it is processed.
  void Downloaded(int rMusicId);
  void Finished(const tLibraryFilesR &rFiles);
  // rRefused: the archive arrived but was refused; nothing of it was kept.
  void Failed(const QString &rReason, bool rRefused);
  void Cancelled();

private:
  // What the worker hands back: the files, or why there are none.
  struct tUnpackingR {
    tUnpackedR fUnpacked;
    QString fProblem;
    bool fRefused = false;
  };

  void onSucceeded(const QString &rArchive);
  void onUnpacked();

  tLibraryItemR fItem;
  QString fFolder;
  tArchiveLimitsR fArchiveLimits;
  tFileDownloadC fDownload;
  QFutureWatcher<tUnpackingR> fUnpacking;
};
