/*
 * Unpacks a library archive and enters its music, and a template's projects, in the library lists;
 * a refused archive throws before any entry is made.
 */
#include "LibraryArchive.h"

#include "LibraryLists.h"

#include <QFileInfo>

tLibraryFilesR ProcessLibraryArchive(tLibraryKindE rKind, int rId, const QString &rArchive,
                                     const QString &rFolder, const tArchiveLimitsR &rLimits) {
  return RecordLibraryFiles(rKind, rId, UnpackArchive(rArchive, rFolder, rLimits));
}

tLibraryFilesR RecordLibraryFiles(tLibraryKindE rKind, int rId, const tUnpackedR &rUnpacked) {
  tLibraryFilesR files;
  files.fFiles = rUnpacked.fFiles;
  for (const QString &path : rUnpacked.fFiles) {
    const QFileInfo info(path);
    // Each line names the file where it was unpacked: for the library's
    // archives that is "Media/<id>.mp3" below the folder.
    if (info.suffix().compare("mp3", Qt::CaseInsensitive) == 0) {
      files.fMusic.append(path);
      // Music is listed under its own file name: "Media/12.mp3" gives "12".
      AddToLibraryList(kTracksIdValue, info.completeBaseName(), path);
    } else if (rKind == tLibraryKindE::eTemplate &&
               info.suffix().compare("cpf", Qt::CaseInsensitive) == 0) {
      files.fProjects.append(path);
      // Projects are listed under the template's id instead, whatever the file is called.
      AddToLibraryList(kProjectsIdValue, QString::number(rId), path);
    }
  }
  return files;
}
