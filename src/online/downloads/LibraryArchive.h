#pragma once
// A downloaded library archive made part of the program's folder: unpacked
// safely (ArchiveUnpacker.h), then every ".mp3" listed in "TracksID" under
// its file name without extension and, for a template, every ".cpf" in
// "ProjectsID" under the template's id. A refused archive is listed nowhere.

#include "ArchiveUnpacker.h"

#include <QString>
#include <QStringList>

enum class tLibraryKindE { eTrack, eTemplate };

struct tLibraryFilesR {
  QStringList fFiles;    // full paths, in archive order
  QStringList fMusic;    // the ".mp3" files among them
  QStringList fProjects; // the ".cpf" files among them (templates)
};

// Lists the unpacked files of the track or template rId (the settings
// store: on the thread that owns the lists, the window thread).
tLibraryFilesR RecordLibraryFiles(tLibraryKindE rKind, int rId, const tUnpackedR &rUnpacked);

// UnpackArchive, then RecordLibraryFiles. rId: the track's or the
// template's id. Throws EArchiveRejected.
tLibraryFilesR ProcessLibraryArchive(tLibraryKindE rKind, int rId, const QString &rArchive,
                                     const QString &rFolder, const tArchiveLimitsR &rLimits = {});
