#pragma once
// Files a project names that are not where it says (a folder renamed, a
// drive letter changed, a project copied to another computer), and the
// search that finds them again below a folder.

#include <QDomDocument>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class tProjectC;
class tKnownFilesC;

enum class tMissingKindE { eMusic, eBeatMap, eLyrics, ePhoto };

struct tMissingFileR {
  QString fPath; // as the project holds it, resolved against its folder
  tMissingKindE fKind = tMissingKindE::ePhoto;
};

// The files of a project that cannot be found, each once: the music first,
// then the photos in time order. Its beat map and lyrics are not asked for:
// they follow the music (AddCompanions).
QList<tMissingFileR> MissingFiles(const tProjectC &rProject);
// The same for a project file's document, before it is read into a
// project: relative paths resolved against the folder of rProjectPath.
QList<tMissingFileR> MissingFilesOf(const QDomDocument &rDocument, const QString &rProjectPath);
// Every file a project names (music, beat map, lyrics, photos), each once.
QStringList FilesOf(const tProjectC &rProject);
// The beat map and lyrics files a project names (those set), resolved.
QStringList CompanionsOf(const tProjectC &rProject);
QStringList CompanionsOf(const QDomDocument &rDocument, const QString &rProjectPath);

// A beat map or lyrics file of rCompanions that is missing follows the
// music when rMoves moves it and a file of its name stands beside the music
// found: added to rMoves.
void AddCompanions(QHash<QString, QString> &rMoves, const QString &rMusic,
                   const QStringList &rCompanions);

// The name of a file from its path, for either separator: a project
// written on Windows names its files with backslashes.
QString FileNameOfPath(const QString &rPath);

struct tSearchOptionsR {
  // Names that differ only in letter case match, too.
  bool fIgnoreCase = false;
  // What was last seen of the missing files: their size and date taken
  // decide between namesakes. May be null.
  const tKnownFilesC *fKnown = nullptr;
};

// Looks through rFolder and its subfolders (links to folders are not
// followed) for a file of each missing path's name; returns missing path ->
// the file found, for those found. Of several namesakes the one whose size
// and date taken match what was last seen wins, then the one whose folders
// end most like the missing path's, then the first by path.
QHash<QString, QString> SearchFolder(const QStringList &rMissing, const QString &rFolder,
                                     const tSearchOptionsR &rOptions = {});

// Gives every reference of the project to a path of rMoves (missing path ->
// found file) the found file: the music, its beat map and lyrics, each
// photo event's file. Returns how many references changed.
int ApplyMoves(tProjectC &rProject, const QHash<QString, QString> &rMoves);
