/*
 * Holds one download object per key in fItems. Start creates or reuses it; forget, Remove and
 * StopAll take it out and free it. Finished and Cancelled lead to forget through the event loop,
 * while Failed is not connected here, which is why a failed item stays.
 */
#include "LibraryDownloads.h"

tLibraryDownloadsC::tLibraryDownloadsC(const QString &rFolder, QObject *rParent)
    : QObject(rParent), fFolder(rFolder) {}

tLibraryDownloadC *tLibraryDownloadsC::Start(const tLibraryItemR &rItem) {
  const int key = keyOf(rItem);
  // An existing object keeps the item it was made with; of the new rItem only the key is used.
  if (tLibraryDownloadC *existing = fItems.value(key)) {
    if (!existing->IsRunning())
      existing->Start();
    return existing;
  }
  auto *download = new tLibraryDownloadC(rItem, fFolder, fDownloadLimits, fArchiveLimits, this);
  fItems.insert(key, download);
  // After the item's other listeners: they still read it when it ends.
  connect(
      download, &tLibraryDownloadC::Finished, this, [this, download] { forget(download); },
      Qt::QueuedConnection);
  connect(
      download, &tLibraryDownloadC::Cancelled, this, [this, download] { forget(download); },
      Qt::QueuedConnection);
  emit Added(download);
  download->Start();
  return download;
}

tLibraryDownloadC *tLibraryDownloadsC::Find(int rKey) const {
  return fItems.value(rKey);
}

void tLibraryDownloadsC::forget(tLibraryDownloadC *rDownload) {
  const int key = keyOf(rDownload->Item());
  // The key is cleared only while it still leads to this object, so a newer download under the
  // same key stays.
  if (fItems.value(key) == rDownload)
    fItems.remove(key);
  rDownload->deleteLater();
}

void tLibraryDownloadsC::Remove(int rKey) {
  tLibraryDownloadC *download = fItems.take(rKey);
  if (!download)
    return;
  // Disconnected before Cancel, so that a resulting Cancelled does not call forget for an item
  // already taken out.
  download->disconnect(this);
  download->Cancel();
  download->deleteLater();
}

bool tLibraryDownloadsC::IsBusy() const {
  for (const tLibraryDownloadC *download : fItems)
    if (download->IsRunning())
      return true;
  return false;
}

void tLibraryDownloadsC::StopAll() {
  // The loop runs over a copy of the keys because take changes the hash.
  const QList<int> keys = fItems.keys();
  for (int key : keys) {
    tLibraryDownloadC *download = fItems.take(key);
    download->disconnect(this);
    download->Cancel();
    // Its destructor waits for an unpacking under way.
    delete download;
  }
}
