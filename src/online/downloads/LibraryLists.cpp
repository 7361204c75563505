/*
 * Reads and extends the id-and-path lists in the registry, opening the key anew on each call and
 * caching nothing. Lookups go through FindInLibraryList to LineFor, and the first matching line
 * wins.
 */
#include "LibraryLists.h"

#include "project/options/ExRegistry.h"

#include <QUrl>

std::optional<QString> LineFor(const QString &rLine, int rId) {
  const qsizetype split = rLine.indexOf(QLatin1String("::"));
  // For "12::C:/a.mp3" and id 12, split is 2, the left part "12" matches and mid(4) gives
  // "C:/a.mp3". A line without "::" matches no id.
  if (split < 0 || rLine.left(split) != QString::number(rId))
    return std::nullopt;
  return rLine.mid(split + 2);
}

QStringList ReadLibraryList(const QString &rValue) {
  QStringList lines;
  TExRegistry registry;
  if (registry.OpenKey(kAccountKey, false) && registry.ValueExists(rValue))
    registry.ReadStringList(rValue, lines);
  return lines;
}

std::optional<QString> FindInLibraryList(const QString &rValue, int rId) {
  for (const QString &line : ReadLibraryList(rValue))
    if (std::optional<QString> path = LineFor(line, rId))
      return path;
  return std::nullopt;
}

void AddToLibraryList(const QString &rValue, const QString &rKey, const QString &rPath) {
  TExRegistry registry;
  if (!registry.OpenKey(kAccountKey, true))
    return;
  QStringList lines;
  if (registry.ValueExists(rValue))
    registry.ReadStringList(rValue, lines);
  const QString line = rKey + "::" + rPath;
  // The whole line is compared, so the same id with another path becomes a further line.
  if (lines.contains(line))
    return;
  lines.append(line);
  registry.WriteStringList(rValue, lines);
}

std::optional<QString> TrackFile(int rId) {
  return FindInLibraryList(kTracksIdValue, rId);
}

QString TemplateProjectFile(int rId) {
  return FindInLibraryList(kProjectsIdValue, rId).value_or("none");
}

QString TrackMusicPath(const QString &rFolder, const QString &rUrl) {
  // The address's path only (no query), its last part after either slash.
  QString name = QUrl(rUrl).path();
  name.replace('\\', '/');
  name = name.section('/', -1);
  const qsizetype dot = name.lastIndexOf('.');
  // Only the last extension goes: "a.b.zip" becomes "a.b.mp3". A name whose only dot comes first
  // is kept whole.
  if (dot > 0)
    name.truncate(dot);
  return rFolder + "/Media/" + name + ".mp3";
}
