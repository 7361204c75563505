/*
 * Chooses the folder a file dialog opens in and keeps one remembered folder per kind in the
 * options. StartFolder tries the caller's folder, then Last, then Standard. Remember stores a
 * folder without judging it; the test comes on reading, so one deleted since is passed over.
 */
#include "LastFolders.h"

#include "project/ProgramFolder.h"
#include "project/options/Options.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace ui {

namespace {
QString OptionName(tFolderKindE rKind) {
  switch (rKind) {
  case tFolderKindE::eMusic:
    return QStringLiteral("LastFolder-Music");
  case tFolderKindE::ePhotos:
    return QStringLiteral("LastFolder-Photos");
  case tFolderKindE::eProjects:
    return QStringLiteral("LastFolder-Projects");
  case tFolderKindE::eVideos:
    break;
  }
  // Videos come here through the break, so every path returns a name.
  return QStringLiteral("LastFolder-Videos");
}

QStandardPaths::StandardLocation Location(tFolderKindE rKind) {
  switch (rKind) {
  case tFolderKindE::eMusic:
    return QStandardPaths::MusicLocation;
  case tFolderKindE::ePhotos:
    return QStandardPaths::PicturesLocation;
  case tFolderKindE::eProjects:
    return QStandardPaths::DocumentsLocation;
  case tFolderKindE::eVideos:
    break;
  }
  return QStandardPaths::MoviesLocation;
}

bool IsUsableFolder(const QString &rPath) {
  // isDir is false for a missing path, so this also tests that the folder exists.
  return !rPath.isEmpty() && QFileInfo(rPath).isDir() && !tLastFoldersC::InProgramFolder(rPath);
}
} // namespace

QString tLastFoldersC::Last(tFolderKindE rKind) {
  const QString folder = ReadOptionString(OptionName(rKind));
  return IsUsableFolder(folder) ? folder : QString();
}

void tLastFoldersC::Remember(tFolderKindE rKind, const QString &rPath) {
  if (rPath.isEmpty())
    return;
  const QFileInfo info(rPath);
  // A path that is not an existing folder counts as a file, even one not yet saved: /a/b/new.mp4
  // stores /a/b.
  const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
  WriteOptionString(OptionName(rKind), QDir::cleanPath(folder));
}

QString tLastFoldersC::Standard(tFolderKindE rKind) {
  const QString folder = QStandardPaths::writableLocation(Location(rKind));
  // The home folder itself is what Qt gives when the system names none.
  if (IsUsableFolder(folder))
    return QDir::cleanPath(folder);
  return QDir::homePath();
}

QString tLastFoldersC::StartFolder(tFolderKindE rKind, const QString &rPreferred) {
  if (IsUsableFolder(rPreferred))
    return QDir::cleanPath(rPreferred);
  const QString last = Last(rKind);
  return last.isEmpty() ? Standard(rKind) : last;
}

bool tLastFoldersC::InProgramFolder(const QString &rPath) {
  const QString program = QDir::cleanPath(QFileInfo(ProgramFolder()).absoluteFilePath());
  // Both paths are made absolute and cleaned, so that /p/data/../x is compared as /p/x.
  const QString path = QDir::cleanPath(QFileInfo(rPath).absoluteFilePath());
  // The added slash keeps siblings out: with /opt/app as the program folder, /opt/app/x matches
  // but /opt/app2 does not.
  return path == program || path.startsWith(program + '/');
}

} // namespace ui
