#pragma once
// What the program last saw of the files its projects named: each file's
// size and the date its photo was taken, kept in the program's folder. A
// search for moved files tells namesakes apart by them.

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

struct tFileFactsR {
  qint64 fSize = -1;
  QDateTime fTaken; // invalid when the file has no EXIF date
  bool operator==(const tFileFactsR &) const = default;
};

// The facts of the file rPath as it is now; nullopt when it is no regular
// file.
std::optional<tFileFactsR> FileFactsOf(const QString &rPath);

class tKnownFilesC {
public:
  // Files beyond this many, the longest unseen first, are forgotten.
  static constexpr int kMaxFiles = 20000;

  // The store "KnownFiles.json" in rFolder (the program's folder); read at
  // once, a missing or damaged store counting as empty.
  explicit tKnownFilesC(const QString &rFolder);

  std::optional<tFileFactsR> Facts(const QString &rPath) const;
  // Notes the facts of every existing file of rPaths and writes the store.
  // A store that cannot be written is left as it was: it only helps.
  void Remember(const QStringList &rPaths);

private:
  struct tEntryR {
    tFileFactsR fFacts;
    qint64 fSeen = 0; // ms since the epoch
  };
  QString fFile;
  QHash<QString, tEntryR> fEntries;
  void load();
  void save() const;
};
