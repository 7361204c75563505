#pragma once
// The downloads of one library page, several at once: one item per track
// (by its id) or template (by its musicid, as the page matches its entries
// and rows), started without waiting. An item goes once it finished or was
// cancelled; a failed one stays for its restart until it is removed.
// Closing the program stops every item and deletes their partial files.

#include "LibraryDownload.h"

#include <QHash>
#include <QObject>

class tLibraryDownloadsC : public QObject {
  Q_OBJECT
public:
  tLibraryDownloadsC(const QString &rFolder, QObject *rParent = nullptr);

  // Starts the item's download, or restarts its failed one; an item that
  // is running already is returned as it is. The caller connects to it.
  tLibraryDownloadC *Start(const tLibraryItemR &rItem);
  // The item of a track's id / a template's musicid; nullptr when none.
  tLibraryDownloadC *Find(int rKey) const;
  // Stops the item (its partial file deleted) and forgets it.
  void Remove(int rKey);

  // Whether any item is downloading or unpacking.
  bool IsBusy() const;
  // Stops every item and deletes its partial file; an unpacking under way
  // is finished first. The items are forgotten.
  void StopAll();

  // Limits of the items started from now on.
  tDownloadLimitsR fDownloadLimits;
  tArchiveLimitsR fArchiveLimits;

signals:
  // A new item was made (before it starts): the moment to connect to it.
  void Added(tLibraryDownloadC *rDownload);

private:
  static int keyOf(const tLibraryItemR &rItem) { return rItem.fMusicId; }
  void forget(tLibraryDownloadC *rDownload);

  QString fFolder;
  QHash<int, tLibraryDownloadC *> fItems;
};
