#include "LibraryDownload.h"

#include <QFile>

tLibraryItemR tLibraryItemR::From(const MusicType &rTrack) {
  return {tLibraryKindE::eTrack, rTrack.id, rTrack.id, QUrl(rTrack.url), rTrack.songname};
}

tLibraryItemR tLibraryItemR::From(const TemplateType &rTemplate) {
  return {tLibraryKindE::eTemplate, rTemplate.id, rTemplate.musicid, QUrl(rTemplate.url),
          rTemplate.songname};
}

namespace {
// The archive's own name in the folder, made from the id rather than taken
// from the address.
QString ArchiveName(const tLibraryItemR &rItem) {
  return rItem.fKind == tLibraryKindE::eTrack ? QString("%1.zip").arg(rItem.fId)
                                              : QString("template-%1.zip").arg(rItem.fId);
}
} // namespace

tLibraryDownloadC::tLibraryDownloadC(const tLibraryItemR &rItem, const QString &rFolder,
                                     const tDownloadLimitsR &rDownloadLimits,
                                     const tArchiveLimitsR &rArchiveLimits, QObject *rParent)
    : QObject(rParent), fItem(rItem), fFolder(rFolder), fArchiveLimits(rArchiveLimits),
      fDownload(rItem.fUrl, rFolder + '/' + ArchiveName(rItem), rDownloadLimits) {
  connect(&fDownload, &tFileDownloadC::Progress, this, &tLibraryDownloadC::Progress);
  connect(&fDownload, &tFileDownloadC::Failed, this,
          [this](const QString &rReason) { emit Failed(rReason, false); });
  connect(&fDownload, &tFileDownloadC::Cancelled, this, &tLibraryDownloadC::Cancelled);
  connect(&fDownload, &tFileDownloadC::Succeeded, this, &tLibraryDownloadC::onSucceeded);
}

void tLibraryDownloadC::Start() {
  fDownload.Start();
}

void tLibraryDownloadC::Cancel() {
  fDownload.Cancel();
}

void tLibraryDownloadC::onSucceeded(const QString &rArchive) {
  if (fItem.fKind == tLibraryKindE::eTrack)
    emit Downloaded(fItem.fMusicId);
  tLibraryFilesR files;
  QString problem;
  bool refused = false;
  try {
    files = ProcessLibraryArchive(fItem.fKind, fItem.fId, rArchive, fFolder, fArchiveLimits);
  } catch (const EArchiveRejected &e) {
    problem = QString::fromStdString(e.what());
    refused = true;
  } catch (const std::exception &e) {
    problem = QString::fromStdString(e.what());
  }
  QFile::remove(rArchive);
  if (problem.isEmpty())
    emit Finished(files);
  else
    emit Failed(problem, refused);
}
