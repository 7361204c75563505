#include "TrackFiles.h"

#include "project/ProgramFolder.h"
#include "project/Project.h"

#include <QDir>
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
  return QFileInfo(rPath).isFile() ? QDir::toNativeSeparators(rPath) : QString();
}
} // namespace

tTrackFilesR FindTrackFiles(const QString &rMusicPath) {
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

void FindTrackFiles(const QString &rMusicPath, tProjectC &rProject) {
  const tTrackFilesR found = FindTrackFiles(rMusicPath);
  rProject.fMapFile = found.fMapFile;
  rProject.fLyricsFile = found.fLyricsFile;
}
