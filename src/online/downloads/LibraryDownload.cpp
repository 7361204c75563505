/*
 * Takes one item from its address to the download lists. When fDownload succeeds, onSucceeded
 * starts the unpacking on a worker; when that ends, fUnpacking calls onUnpacked back on this
 * object's thread, which lists the files and emits Finished or Failed. The worker gets copies and
 * touches no member, and its exceptions come back as text in tUnpackingR.
 */
#include "LibraryDownload.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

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
  // Both kinds share one folder, so the prefix keeps equal ids apart: track 12 gives "12.zip",
  // template 12 gives "template-12.zip".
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
  // A failed download never reached the unpacker, hence rRefused is false.
  connect(&fDownload, &tFileDownloadC::Failed, this,
          [this](const QString &rReason) { emit Failed(rReason, false); });
  connect(&fDownload, &tFileDownloadC::Cancelled, this, &tLibraryDownloadC::Cancelled);
  connect(&fDownload, &tFileDownloadC::Succeeded, this, &tLibraryDownloadC::onSucceeded);
  connect(&fUnpacking, &QFutureWatcher<tUnpackingR>::finished, this,
          &tLibraryDownloadC::onUnpacked);
}

tLibraryDownloadC::~tLibraryDownloadC() {
  if (!fUnpacking.isRunning())
    return;
  // onUnpacked cannot run for an object that is going away, so the result is collected and listed
  // here, without signals.
  fUnpacking.waitForFinished();
  // Its files are in place: they are listed, so that none is left unknown.
  const tUnpackingR result = fUnpacking.result();
  if (result.fProblem.isEmpty()) {
    try {
      RecordLibraryFiles(fItem.fKind, fItem.fId, result.fUnpacked);
    } catch (const std::exception &) {
      // Nobody is left to tell; the next download lists them again.
    }
  }
}

void tLibraryDownloadC::Start() {
  // Each run uses the same archive path, which the worker is still reading and will delete at its
  // end.
  if (fUnpacking.isRunning())
    return;
  fDownload.Start();
}

void tLibraryDownloadC::Cancel() {
  // Reaches the download only: an unpacking under way runs to its end and still reports.
  fDownload.Cancel();
}

void tLibraryDownloadC::onSucceeded(const QString &rArchive) {
  if (fItem.fKind == tLibraryKindE::eTrack)
    emit Downloaded(fItem.fMusicId);
  const QString folder = fFolder;
  const tArchiveLimitsR limits = fArchiveLimits;
  fUnpacking.setFuture(QtConcurrent::run([rArchive, folder, limits] {
    tUnpackingR result;
    try {
      result.fUnpacked = UnpackArchive(rArchive, folder, limits);
    } catch (const EArchiveRejected &e) {
      // Only a refusal sets fRefused; any other exception is reported as an ordinary failure.
      result.fProblem = QString::fromStdString(e.what());
      result.fRefused = true;
    } catch (const std::exception &e) {
      result.fProblem = QString::fromStdString(e.what());
    }
    // Runs after success and failure alike, so a restart has to fetch the archive again.
    QFile::remove(rArchive);
    return result;
  }));
}

void tLibraryDownloadC::onUnpacked() {
  const tUnpackingR result = fUnpacking.result();
  if (!result.fProblem.isEmpty()) {
    emit Failed(result.fProblem, result.fRefused);
    return;
  }
  tLibraryFilesR files;
  try {
    files = RecordLibraryFiles(fItem.fKind, fItem.fId, result.fUnpacked);
  } catch (const std::exception &e) {
    // Not a refusal: the archive was unpacked and only the listing failed.
    emit Failed(QString::fromStdString(e.what()), false);
    return;
  }
  emit Finished(files);
}
