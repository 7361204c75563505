#include "TrackFiles.h"

#include "project/ProgramFolder.h"
#include "project/Project.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// The name with its extension (from the last point of the file name on)
// replaced, or rExtension appended when the name has none.
QString changeExtension(const QString &rPath, const QString &rExtension) {
  const qsizetype slash = rPath.lastIndexOf(QLatin1Char('/'));
  const qsizetype dot = rPath.lastIndexOf(QLatin1Char('.'));
  return (dot > slash ? rPath.left(dot) : rPath) + rExtension;
}

QString existing(const QString &rPath) {
  return !rPath.isEmpty() && QFileInfo(rPath).isFile() ? QDir::toNativeSeparators(rPath)
                                                       : QString();
}

// 64 bits of the file's hash, as hex: enough to tell a user's songs apart.
QString contentKey(const QString &rPath) {
  QFile file(rPath);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  QCryptographicHash hash(QCryptographicHash::Sha1);
  if (!hash.addData(&file))
    return {};
  return QString::fromLatin1(hash.result().toHex().left(16));
}

tTrackFilesR findByName(const QString &rMusicPath) {
  tTrackFilesR found;
  const QString name = QFileInfo(QDir::fromNativeSeparators(rMusicPath)).fileName();
  const QString base = ProgramFolder() + "/metadata/" + name;
  found.fMapFile = existing(changeExtension(base, ".czm"));
  found.fLyricsFile = existing(changeExtension(base, ".kml"));
  if (!found.fLyricsFile.isEmpty())
    return found;

  QString shortened = changeExtension(base, QString());
  if (shortened.isEmpty() || !QString("ACac").contains(shortened.back()))
    return found;
  shortened.chop(1);
  if (const QString map = existing(shortened + ".czm"); !map.isEmpty())
    found.fMapFile = map;
  found.fLyricsFile = existing(shortened + ".kml");
  return found;
}
} // namespace

QString DetectedMapPath(const QString &rMusicPath) {
  const QString music = QDir::fromNativeSeparators(rMusicPath);
  const QString key = contentKey(music);
  if (key.isEmpty())
    return {};
  return ProgramFolder() + "/metadata/" + QFileInfo(music).completeBaseName() + "-" + key + ".czm";
}

tTrackFilesR FindTrackFiles(const QString &rMusicPath) {
  tTrackFilesR found = findByName(rMusicPath);
  // The map detected for this very file: a library map of the same name
  // may belong to another song.
  if (const QString detected = existing(DetectedMapPath(rMusicPath)); !detected.isEmpty())
    found.fMapFile = detected;
  return found;
}

void FindTrackFiles(const QString &rMusicPath, tProjectC &rProject) {
  const tTrackFilesR found = FindTrackFiles(rMusicPath);
  rProject.fMapFile = found.fMapFile;
  rProject.fLyricsFile = found.fLyricsFile;
}
