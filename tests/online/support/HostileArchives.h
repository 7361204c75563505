#pragma once
// Zip archives made with libzip for the download tests: plain ones of the
// library's shape, and hostile ones that a safe unpacker must refuse.

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

struct tZipEntryR {
  QString fName;
  QByteArray fData;
  bool fSymlink = false; // fData is the link's target
};

// Writes the archive (deflated entries); throws std::runtime_error.
void WriteZip(const QString &rPath, const QList<tZipEntryR> &rEntries);

// A track archive as the service makes it: Media/<id>.mp3 (the sample
// track) and metadata/<id>.czm / .kml.
QList<tZipEntryR> TrackEntries(int rId);

struct tHostileArchiveR {
  const char *fLabel;
  // Writes the archive for track rId to rPath.
  std::function<void(const QString &rPath, int rId)> fMake;
  const char *fReason;  // a part of the refusal's message
  qint64 fMaxBytes = 0; // the bound the case needs; 0: the default
};

// "../evil", "/abs", "C:\x", "a\..\..\x", a symbolic link, a zip bomb (its
// declared sizes small, its data inflating to 8 MiB: needs a bound below
// that), 20 000 empty entries, a track whose mp3 is not music.
const QList<tHostileArchiveR> &HostileArchives();

// Every file and folder below rFolder (relative, sorted), hidden ones too.
QStringList Listing(const QString &rFolder);
