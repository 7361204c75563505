/*
 * Keeps a hash from a path to the size, photo date and time a file was last seen with, mirrored in
 * one JSON file. The constructor loads it, Facts answers from memory without touching the disk,
 * and Remember reads the files afresh, trims the hash and writes it back. Paths are compared as
 * exact text, so a lookup has to use the spelling that was remembered.
 */
#include "KnownFiles.h"

#include "imaging/Exif.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <algorithm>
#include <vector>

std::optional<tFileFactsR> FileFactsOf(const QString &rPath) {
  const QFileInfo info(rPath);
  if (!info.isFile())
    return std::nullopt;
  return tFileFactsR{info.size(), ExifDateTaken(rPath)};
}

tKnownFilesC::tKnownFilesC(const QString &rFolder)
    : fFile(rFolder + QStringLiteral("/KnownFiles.json")) {
  load();
}

std::optional<tFileFactsR> tKnownFilesC::Facts(const QString &rPath) const {
  const auto it = fEntries.constFind(rPath);
  if (it == fEntries.cend())
    return std::nullopt;
  return it->fFacts;
}

void tKnownFilesC::Remember(const QStringList &rPaths) {
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  bool changed = false;
  for (const QString &path : rPaths) {
    // A path whose file is gone keeps its earlier entry; those old facts are what a later search
    // compares candidates with.
    const std::optional<tFileFactsR> facts = FileFactsOf(path);
    if (!facts)
      continue;
    tEntryR &entry = fEntries[path];
    entry.fFacts = *facts;
    entry.fSeen = now;
    changed = true;
  }
  if (!changed)
    return;
  // Pairs sort by time, then by path, so files noted in one call, which share a time, go in path
  // order. With 20003 entries the first 3 are dropped.
  if (fEntries.size() > kMaxFiles) {
    std::vector<std::pair<qint64, QString>> bySeen;
    bySeen.reserve(size_t(fEntries.size()));
    for (auto it = fEntries.cbegin(); it != fEntries.cend(); ++it)
      bySeen.emplace_back(it->fSeen, it.key());
    std::sort(bySeen.begin(), bySeen.end());
    for (size_t i = 0; i < bySeen.size() - size_t(kMaxFiles); ++i)
      fEntries.remove(bySeen[i].second);
  }
  save();
}

void tKnownFilesC::load() {
  QFile file(fFile);
  if (!file.open(QIODevice::ReadOnly))
    return;
  const QJsonObject files = QJsonDocument::fromJson(file.readAll()).object();
  for (auto it = files.begin(); it != files.end(); ++it) {
    const QJsonObject o = it.value().toObject();
    tEntryR entry;
    // A missing or non-numeric size becomes -1, and the check below then drops the entry.
    entry.fFacts.fSize = qint64(o.value(QStringLiteral("size")).toDouble(-1));
    entry.fFacts.fTaken =
        QDateTime::fromString(o.value(QStringLiteral("taken")).toString(), Qt::ISODate);
    entry.fSeen = qint64(o.value(QStringLiteral("seen")).toDouble(0));
    if (entry.fFacts.fSize >= 0)
      fEntries.insert(it.key(), entry);
  }
}

void tKnownFilesC::save() const {
  QJsonObject files;
  for (auto it = fEntries.cbegin(); it != fEntries.cend(); ++it) {
    QJsonObject o;
    o[QStringLiteral("size")] = double(it->fFacts.fSize);
    if (it->fFacts.fTaken.isValid())
      o[QStringLiteral("taken")] = it->fFacts.fTaken.toString(Qt::ISODate);
    o[QStringLiteral("seen")] = double(it->fSeen);
    files[it.key()] = o;
  }
  QDir().mkpath(QFileInfo(fFile).absolutePath());
  // QSaveFile replaces the old store at commit, so a failed write leaves the former one whole.
  QSaveFile file(fFile);
  if (!file.open(QIODevice::WriteOnly))
    return;
  file.write(QJsonDocument(files).toJson(QJsonDocument::Compact));
  file.commit();
}
