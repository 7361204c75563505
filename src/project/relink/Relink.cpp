/*
 * Collects the paths a project or its XML document names, tests which are missing, and looks for
 * files of the same names below a folder. SearchFolder gives a map from old path to found file,
 * AddCompanions can extend it, and ApplyMoves writes it into the project. AddCompanions looks the
 * music up by its old path, so it has to get that path as it was before ApplyMoves changed it.
 * Paths are matched as exact text throughout, and letter case is ignored just for file names on
 * request and when folder names are compared.
 */
#include "Relink.h"

#include "KnownFiles.h"

#include "project/Project.h"
#include "project/XmlText.h"
#include "project/paths/NativePaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <functional>

namespace {
// A path is marked as seen before the disk is asked, so repeated references cost one test. The
// first kind given for a path stays: a file named as music and again as a photo is listed as
// music.
void AddMissing(QList<tMissingFileR> &rOut, QSet<QString> &rSeen, const QString &rPath,
                tMissingKindE rKind) {
  if (rPath.isEmpty() || rSeen.contains(rPath))
    return;
  rSeen.insert(rPath);
  if (!QFileInfo(rPath).isFile())
    rOut.append({rPath, rKind});
}

QString Key(const QString &rName, bool rIgnoreCase) {
  return rIgnoreCase ? rName.toCaseFolded() : rName;
}

// The folder names of a path, nearest first, for either separator.
QStringList FoldersOf(const QString &rPath) {
  QString path = rPath;
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  // The last part is the file name, which is no folder: "C:\Photos\Rome\a.jpg" gives Rome, Photos,
  // C:.
  if (!parts.isEmpty())
    parts.removeLast();
  std::reverse(parts.begin(), parts.end());
  return parts;
}

// How many folder names, from the file up, two paths share.
int SharedTail(const QString &rA, const QString &rB) {
  const QStringList a = FoldersOf(rA), b = FoldersOf(rB);
  int n = 0;
  // Counting stops at the first difference: "D:\Trips\Rome\a.jpg" and "E:/Old/trips/Rome/a.jpg"
  // share 2, Rome and Trips.
  while (n < a.size() && n < b.size() && a[n].compare(b[n], Qt::CaseInsensitive) == 0)
    ++n;
  return n;
}

// Picks the best of a non-empty list. A lone candidate is taken on its name alone, without a look
// at its facts. Otherwise an equal size counts 2 and an equal date 1, so size alone beats date
// alone and both together give 3; the shared folders decide between equal scores.
QString Choose(const QString &rMissing, QStringList rCandidates, const tSearchOptionsR &rOptions) {
  if (rCandidates.size() == 1)
    return rCandidates.front();
  // The comparison below is strict, so among full ties the first in this order stays. Without the
  // sort the result would depend on the order in which the folder was walked.
  std::sort(rCandidates.begin(), rCandidates.end());
  std::optional<tFileFactsR> known;
  if (rOptions.fKnown)
    known = rOptions.fKnown->Facts(rMissing);
  QString best;
  int bestFacts = -1, bestTail = -1;
  for (const QString &candidate : rCandidates) {
    int facts = 0;
    if (known) {
      const std::optional<tFileFactsR> seen = FileFactsOf(candidate);
      if (seen && seen->fSize == known->fSize)
        facts += 2;
      if (seen && known->fTaken.isValid() && seen->fTaken == known->fTaken)
        facts += 1;
    }
    const int tail = SharedTail(rMissing, candidate);
    if (facts > bestFacts || (facts == bestFacts && tail > bestTail)) {
      best = candidate;
      bestFacts = facts;
      bestTail = tail;
    }
  }
  return best;
}
} // namespace

// The last of a Content element's paths, as the reader keeps it.
static QString LastContentPath(const QDomElement &rRoot, const QString &rName,
                               const std::function<QString(const QDomElement &)> &rResolve) {
  // Each match overwrites the one before, across all Content elements, so a later empty element
  // clears an earlier path.
  QString path;
  for (QDomElement content = rRoot.firstChildElement(QStringLiteral("Content")); !content.isNull();
       content = content.nextSiblingElement(QStringLiteral("Content")))
    for (QDomElement e = content.firstChildElement(rName); !e.isNull();
         e = e.nextSiblingElement(rName))
      path = rResolve(e);
  return path;
}

QString FileNameOfPath(const QString &rPath) {
  // Without a separator both searches give -1 and the whole text is returned; a path that ends in
  // a separator gives an empty name.
  const qsizetype at = std::max(rPath.lastIndexOf(QLatin1Char('/')), rPath.lastIndexOf('\\'));
  return rPath.mid(at + 1);
}

QList<tMissingFileR> MissingFiles(const tProjectC &rProject) {
  QList<tMissingFileR> out;
  QSet<QString> seen;
  AddMissing(out, seen, rProject.fMusicFile, tMissingKindE::eMusic);
  rProject.Lock();
  for (int i = 0; i < rProject.Count(); ++i)
    AddMissing(out, seen, rProject.FileNameAt(i), tMissingKindE::ePhoto);
  rProject.Unlock();
  return out;
}

QList<tMissingFileR> MissingFilesOf(const QDomDocument &rDocument, const QString &rProjectPath) {
  const QString folder = NativeFolderOf(rProjectPath);
  const auto resolve = [&folder](const QDomElement &rElement) {
    const QString text = XmlElementText(rElement);
    // An empty element stays empty instead of being resolved against the folder, so AddMissing
    // skips it.
    return text.isEmpty() ? text : NativeMakeAbsolute(folder, text);
  };
  QList<tMissingFileR> out;
  QSet<QString> seen;
  const QDomElement root = rDocument.documentElement();
  AddMissing(out, seen, LastContentPath(root, QStringLiteral("MusicFile"), resolve),
             tMissingKindE::eMusic);
  for (QDomElement events = root.firstChildElement(QStringLiteral("Events")); !events.isNull();
       events = events.nextSiblingElement(QStringLiteral("Events")))
    for (QDomElement e = events.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
      // Both element names carry photos; other children of Events are passed over. Each File child
      // of an accepted element is tested, not just the first.
      if (e.tagName() != QLatin1String("Event") && e.tagName() != QLatin1String("Photo"))
        continue;
      for (QDomElement file = e.firstChildElement(QStringLiteral("File")); !file.isNull();
           file = file.nextSiblingElement(QStringLiteral("File")))
        AddMissing(out, seen, resolve(file), tMissingKindE::ePhoto);
    }
  return out;
}

QStringList CompanionsOf(const tProjectC &rProject) {
  QStringList files{rProject.fMapFile, rProject.fLyricsFile};
  // A null QString equals an empty one, so this drops unset files of either sort.
  files.removeAll(QString());
  return files;
}

QStringList CompanionsOf(const QDomDocument &rDocument, const QString &rProjectPath) {
  const QString folder = NativeFolderOf(rProjectPath);
  const auto resolve = [&folder](const QDomElement &rElement) {
    const QString text = XmlElementText(rElement);
    return text.isEmpty() ? text : NativeMakeAbsolute(folder, text);
  };
  const QDomElement root = rDocument.documentElement();
  QStringList files{LastContentPath(root, QStringLiteral("MapFile"), resolve),
                    LastContentPath(root, QStringLiteral("LyricsFile"), resolve)};
  files.removeAll(QString());
  return files;
}

void AddCompanions(QHash<QString, QString> &rMoves, const QString &rMusic,
                   const QStringList &rCompanions) {
  const auto music = rMoves.constFind(rMusic);
  if (rMusic.isEmpty() || music == rMoves.cend())
    return;
  // The folder is copied out before the loop, because inserting into the hash may invalidate the
  // iterator.
  const QString folder = QFileInfo(*music).absolutePath();
  for (const QString &companion : rCompanions) {
    // A companion that still exists stays where it is, and a move already chosen for it is kept.
    // Otherwise, with the music found at "E:\New\song.mp3", a missing "D:\Old\song.txt" is looked
    // for as "E:\New\song.txt".
    if (companion.isEmpty() || rMoves.contains(companion) || QFileInfo(companion).isFile())
      continue;
    const QString beside = QDir::toNativeSeparators(folder + "/" + FileNameOfPath(companion));
    if (QFileInfo(beside).isFile())
      rMoves.insert(companion, beside);
  }
}

QStringList FilesOf(const tProjectC &rProject) {
  QStringList files{rProject.fMusicFile, rProject.fMapFile, rProject.fLyricsFile};
  rProject.Lock();
  for (int i = 0; i < rProject.Count(); ++i)
    files << rProject.FileNameAt(i);
  rProject.Unlock();
  files.removeAll(QString());
  files.removeDuplicates();
  return files;
}

QHash<QString, QString> SearchFolder(const QStringList &rMissing, const QString &rFolder,
                                     const tSearchOptionsR &rOptions) {
  // Grouping by name lets one walk through the folder tree serve all missing paths, including
  // several with the same name.
  QHash<QString, QStringList> wanted; // name key -> missing paths
  for (const QString &path : rMissing)
    wanted[Key(FileNameOfPath(path), rOptions.fIgnoreCase)].append(path);
  QHash<QString, QStringList> found; // name key -> files
  if (!wanted.isEmpty() && QFileInfo(rFolder).isDir()) {
    // Hidden and system files are listed too. On Unix the system flag also brings in broken links
    // and device files, which the isFile test below sorts out.
    QDirIterator it(rFolder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      it.next();
      const QFileInfo info = it.fileInfo();
      if (!info.isFile())
        continue;
      const QString key = Key(info.fileName(), rOptions.fIgnoreCase);
      if (wanted.contains(key))
        found[key].append(QDir::toNativeSeparators(info.absoluteFilePath()));
    }
  }
  QHash<QString, QString> moves;
  for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
    const QStringList candidates = found.value(it.key());
    if (candidates.isEmpty())
      continue;
    // Missing namesakes choose independently from the same candidates, so two of them may be given
    // the same file.
    for (const QString &missing : it.value())
      moves.insert(missing, Choose(missing, candidates, rOptions));
  }
  return moves;
}

int ApplyMoves(tProjectC &rProject, const QHash<QString, QString> &rMoves) {
  int changed = 0;
  const auto move = [&](QString &rPath) {
    const auto it = rMoves.constFind(rPath);
    // Each reference is looked up once, so moves are not chained: with A to B and B to C in the
    // map, a reference to A ends at B. A move onto itself is not counted.
    if (it != rMoves.cend() && *it != rPath) {
      rPath = *it;
      ++changed;
    }
  };
  move(rProject.fMusicFile);
  move(rProject.fMapFile);
  move(rProject.fLyricsFile);
  rProject.Lock();
  for (int i = 0; i < rProject.Count(); ++i)
    move(rProject.EventAt(i)->fFileName);
  rProject.Unlock();
  return changed;
}
