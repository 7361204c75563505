#pragma once
// Unpacks a downloaded library archive (zip) into a folder with the entries'
// stored folder paths, safely: every entry is checked before anything is
// written (no absolute path, no drive, no ".." component once "\" is read
// as "/", no symbolic link or other special file), the entry count and the
// bytes actually inflated are bounded, and the entries are unpacked into a
// temporary folder beside their place and moved there only when every one
// of them succeeded, so a refused archive leaves nothing behind. Every
// ".mp3" of the archive must decode as music.

#include <QString>
#include <QStringList>
#include <stdexcept>

struct tArchiveLimitsR {
  qint64 fMaxBytes = qint64(2) << 30; // all entries together, as inflated
  qint64 fMaxEntries = 10000;
};

// The archive was refused; what() is the whole reason, naming the archive.
class EArchiveRejected : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct tUnpackedR {
  // The files written, each as the entry named it (with "/"), in archive
  // order; folders are not listed.
  QStringList fEntries;
  // The same files as full paths below the folder.
  QStringList fFiles;
};

// Throws EArchiveRejected; nothing below rFolder changes then.
tUnpackedR UnpackArchive(const QString &rArchive, const QString &rFolder,
                         const tArchiveLimitsR &rLimits = {});
