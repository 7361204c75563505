/*
 * Unpacks a zip archive in stages, each of which can refuse it by throwing through the shared
 * tRefusalC. CheckedEntries first validates and normalises the names, Extract then inflates the
 * files into a temporary folder, and CheckMusic tries the ".mp3" files there. Last, tPlacementC
 * renames the files to their places and undoes its moves if it is destroyed before Commit. The
 * undo relies on the order in which the temporary folder and the placement are declared in
 * UnpackArchive.
 */
#include "ArchiveUnpacker.h"

#include "media/AudioDecoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>
#include <sys/stat.h>
#include <vector>
#include <zip.h>

namespace {

// zip_discard closes the archive without writing anything back, which suits one opened read-only.
struct tZipCloser {
  void operator()(zip_t *rZip) const { zip_discard(rZip); }
};
struct tZipFileCloser {
  void operator()(zip_file_t *rFile) const { zip_fclose(rFile); }
};
using tZipP = std::unique_ptr<zip_t, tZipCloser>;
using tZipFileP = std::unique_ptr<zip_file_t, tZipFileCloser>;

struct tEntryR {
  // Entries are opened by index, because fName is normalised and may differ from the stored name.
  zip_uint64_t fIndex = 0;
  QString fName; // with "/" only, no trailing "/"
  bool fFolder = false;
};

class tRefusalC {
public:
  explicit tRefusalC(const QString &rArchive) : fArchive(QFileInfo(rArchive).fileName()) {}
  // Does not return, so code after a failed check can rely on the check having passed.
  [[noreturn]] void operator()(const QString &rReason) const {
    throw EArchiveRejected(
        QString("the archive \"%1\" is refused: %2").arg(fArchive, rReason).toStdString());
  }

private:
  QString fArchive;
};

// Why the entry may not be unpacked, or nothing.
QString EntryProblem(const QString &rStored, const QString &rName, zip_uint8_t rSystem,
                     zip_uint32_t rAttributes) {
  // Matches "C:/x" and also the drive-relative "c:x".
  static const QRegularExpression drive("^[A-Za-z]:");
  if (rName.isEmpty() || rName == "/")
    return QString("an entry has no name");
  // Backslashes are already "/" here, so a stored "\\host\share" is caught too.
  if (rName.startsWith('/'))
    return QString("entry \"%1\" has an absolute path").arg(rStored);
  if (drive.match(rName).hasMatch())
    return QString("entry \"%1\" names a drive").arg(rStored);
  // Whole components are compared: "a/../b" is refused, while "a..b" is an ordinary name.
  if (rName.contains(QChar(0)) || rName.split('/').contains(".."))
    return QString("entry \"%1\" leads outside the folder it is unpacked into").arg(rStored);
  if (rSystem == ZIP_OPSYS_UNIX) {
    // Archives made on Unix keep the file mode in the upper 16 bits. Attributes 0xA1FF0000 give
    // mode 0xA1FF, whose type bits 0xA000 are S_IFLNK.
    const mode_t type = (rAttributes >> 16) & S_IFMT;
    if (type == S_IFLNK)
      return QString("entry \"%1\" is a symbolic link").arg(rStored);
    // A type of 0 means that the archiver stored no type; such an entry passes as an ordinary one.
    if (type != 0 && type != S_IFREG && type != S_IFDIR)
      return QString("entry \"%1\" is not a plain file or folder").arg(rStored);
  }
  return {};
}

std::vector<tEntryR> CheckedEntries(zip_t *rZip, const tArchiveLimitsR &rLimits,
                                    const tRefusalC &rRefuse) {
  const zip_int64_t count = zip_get_num_entries(rZip, 0);
  // Tested before the loop, so an oversized directory is not walked. A count equal to the limit
  // passes.
  if (count > rLimits.fMaxEntries)
    rRefuse(QString("it holds %1 entries, more than the %2 allowed")
                .arg(count)
                .arg(rLimits.fMaxEntries));
  std::vector<tEntryR> entries;
  for (zip_int64_t i = 0; i < count; ++i) {
    // With this flag libzip guesses the stored encoding and hands the name out as UTF-8, which is
    // why fromUtf8 fits below.
    const char *stored = zip_get_name(rZip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
    if (!stored)
      rRefuse(QString("entry %1 has no readable name").arg(i));
    const QString storedName = QString::fromUtf8(stored);
    QString name = storedName;
    // Has to precede EntryProblem, which splits at "/" alone: "..\x" would otherwise look like a
    // single harmless component.
    name.replace('\\', '/');
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(rZip, zip_uint64_t(i), 0, &system, &attributes) != 0)
      rRefuse(QString("entry \"%1\" cannot be read").arg(storedName));
    const QString problem = EntryProblem(storedName, name, system, attributes);
    if (!problem.isEmpty())
      rRefuse(problem);
    tEntryR entry;
    entry.fIndex = zip_uint64_t(i);
    // Read before the split, which drops the trailing "/" that marks a folder.
    entry.fFolder = name.endsWith('/');
    // "a//b" and "./a" name the same file as "a/b" and "a".
    QStringList parts = name.split('/', Qt::SkipEmptyParts);
    // "./a//b" splits into ".", "a" and "b" and ends up as "a/b".
    parts.removeAll(".");
    // Nothing is left of "./", which is the target folder itself and needs no work; a plain "."
    // claims to be a file and is refused.
    if (parts.isEmpty()) {
      if (entry.fFolder)
        continue;
      rRefuse(QString("entry \"%1\" has no file name").arg(storedName));
    }
    entry.fName = parts.join('/');
    entries.push_back(entry);
  }
  return entries;
}

// Inflates the entry into rTarget, counting the real bytes against the
// bound (declared sizes can lie).
void Extract(zip_t *rZip, const tEntryR &rEntry, const QString &rTarget, qint64 &rTotal,
             const tArchiveLimitsR &rLimits, const tRefusalC &rRefuse) {
  // An archive may list a file without listing its folder, so the parents are made here.
  if (!QDir().mkpath(QFileInfo(rTarget).path()))
    rRefuse(
        QString("entry \"%1\" cannot be unpacked: its folder cannot be made").arg(rEntry.fName));
  QFile out(rTarget);
  // NewOnly fails on an existing file, so two entries that normalise to the same name, such as
  // "a//b" and "a/b", refuse the archive instead of overwriting one another.
  if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
    rRefuse(QString("entry \"%1\" cannot be unpacked: %2").arg(rEntry.fName, out.errorString()));
  const tZipFileP in(zip_fopen_index(rZip, rEntry.fIndex, 0));
  if (!in)
    rRefuse(QString("entry \"%1\" cannot be read: %2")
                .arg(rEntry.fName, zip_error_strerror(zip_get_error(rZip))));
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const zip_int64_t read = zip_fread(in.get(), buffer.data(), buffer.size());
    if (read < 0)
      rRefuse(QString("entry \"%1\" cannot be read: %2")
                  .arg(rEntry.fName, zip_file_strerror(in.get())));
    if (read == 0)
      break;
    // The total runs on across the entries. It is tested before the write, so no block that passes
    // the limit reaches the disk; reaching the limit exactly is allowed.
    rTotal += read;
    if (rTotal > rLimits.fMaxBytes)
      rRefuse(QString("it unpacks to more than the %1 bytes allowed").arg(rLimits.fMaxBytes));
    if (out.write(buffer.data(), read) != read)
      rRefuse(QString("entry \"%1\" cannot be unpacked: %2").arg(rEntry.fName, out.errorString()));
  }
  // QFile buffers its writes, and its destructor could not report a full disk; flushing brings
  // that error out here.
  if (!out.flush())
    rRefuse(QString("entry \"%1\" cannot be unpacked: %2").arg(rEntry.fName, out.errorString()));
}

void CheckMusic(const QString &rName, const QString &rPath, const tRefusalC &rRefuse) {
  // The handlers only note the reason. The refusal is itself a std::exception, so thrown inside
  // the try it would be caught again and reworded.
  QString reason;
  try {
    tAudioDecoderC decoder(rPath);
    tPcmBlockR block;
    // Only the first block is decoded, which shows that the file opens and yields sound without
    // reading all of it.
    if (!decoder.Next(block) || block.fFrames <= 0)
      reason = "it holds no sound";
  } catch (const tMusicFileErrorC &e) {
    reason = e.Reason();
  } catch (const std::exception &e) {
    reason = QString::fromStdString(e.what());
  }
  if (!reason.isEmpty())
    rRefuse(QString("its music \"%1\" does not decode: %2").arg(rName, reason));
}

// Moves the unpacked files into place, all or none: files they replace are
// kept aside until every move succeeded, and put back with the folders made
// for them removed when one fails.
class tPlacementC {
public:
  tPlacementC(const QString &rStaging, const QString &rBackups, const QString &rFolder)
      : fStaging(rStaging), fBackups(rBackups), fFolder(rFolder) {}
  // A copy's destructor would undo the moves a second time, so copying is ruled out.
  tPlacementC(const tPlacementC &) = delete;
  tPlacementC &operator=(const tPlacementC &) = delete;

  // Rolls back unless Commit was called; this also runs when a refusal unwinds UnpackArchive.
  ~tPlacementC() {
    if (fDone)
      return;
    for (auto it = fMoved.rbegin(); it != fMoved.rend(); ++it) {
      // The new file must go first, since QFile::rename does not overwrite an existing target.
      QFile::remove(it->fTarget);
      if (!it->fBackup.isEmpty())
        QFile::rename(it->fBackup, it->fTarget);
    }
    // Runs after the files are gone, because rmdir removes only empty folders, and backwards, so
    // that "a/b" goes before "a".
    for (auto it = fMadeFolders.rbegin(); it != fMadeFolders.rend(); ++it)
      QDir().rmdir(*it);
  }

  // False when the folder cannot be made.
  bool MakeFolder(const QString &rRelative) {
    QStringList parts = rRelative.split('/', Qt::SkipEmptyParts);
    QString path = fFolder;
    for (const QString &part : parts) {
      path += '/' + part;
      const QFileInfo info(path);
      if (info.isDir())
        continue;
      // Something other than a folder is in the way. isSymLink is asked as well because exists()
      // is false for a link whose target is missing.
      if (info.exists() || info.isSymLink() || !QDir().mkdir(path))
        return false;
      // Only folders made here are noted, so the rollback leaves those that were there before.
      fMadeFolders.append(path);
    }
    return true;
  }

  // False when the file cannot be put in place.
  bool Place(const QString &rRelative) {
    const QString target = fFolder + '/' + rRelative;
    const QString parent = QFileInfo(rRelative).path();
    // QFileInfo gives "." as the path of a name without a folder; "Media/7.mp3" gives "Media".
    if (parent != "." && !MakeFolder(parent))
      return false;
    tMoveR move{target, {}};
    const QFileInfo existing(target);
    // A real folder is not replaced by a file; a link to one is set aside below like a file.
    if (existing.isDir() && !existing.isSymLink())
      return false;
    if (existing.exists() || existing.isSymLink()) {
      // The number of finished moves serves as the backup's name, so files of the same name from
      // different folders do not collide: the third file's backup is "2".
      move.fBackup = fBackups + '/' + QString::number(fMoved.size());
      if (!QFile::rename(target, move.fBackup))
        return false;
    }
    if (!QFile::rename(fStaging + '/' + rRelative, target)) {
      // This move is not in fMoved yet, so the destructor would not restore the old file; it is
      // put back here.
      if (!move.fBackup.isEmpty())
        QFile::rename(move.fBackup, target);
      return false;
    }
    fMoved.push_back(move);
    return true;
  }

  // Keeps the new files; the replaced ones then vanish with the temporary folder.
  void Commit() { fDone = true; }

private:
  struct tMoveR {
    QString fTarget;
    QString fBackup; // empty: nothing was replaced
  };
  QString fStaging, fBackups, fFolder;
  std::vector<tMoveR> fMoved;
  QStringList fMadeFolders;
  bool fDone = false;
};

} // namespace

tUnpackedR UnpackArchive(const QString &rArchive, const QString &rFolder,
                         const tArchiveLimitsR &rLimits) {
  const tRefusalC refuse(rArchive);
  int error = 0;
  const tZipP zip(zip_open(QFile::encodeName(rArchive).constData(), ZIP_RDONLY, &error));
  if (!zip) {
    // Without an open archive there is no handle to ask, so the code is turned into text through a
    // zip_error_t. The text is copied before zip_error_fini releases it.
    zip_error_t details;
    zip_error_init_with_code(&details, error);
    const QString reason = zip_error_strerror(&details);
    zip_error_fini(&details);
    refuse(QString("it cannot be read as a zip archive: %1").arg(reason));
  }
  const std::vector<tEntryR> entries = CheckedEntries(zip.get(), rLimits, refuse);

  const QString folder = QDir(rFolder).absolutePath();
  if (!QDir().mkpath(folder))
    refuse(QString("the folder \"%1\" cannot be made").arg(folder));
  // Beside the files' places, on the same file system, so that moving them
  // there is a rename.
  QTemporaryDir work(folder + "/.unpack-XXXXXX");
  if (!work.isValid())
    refuse(QString("no temporary folder in \"%1\": %2").arg(folder, work.errorString()));
  const QString staging = work.filePath("files");
  const QString backups = work.filePath("replaced");
  if (!QDir().mkpath(staging) || !QDir().mkpath(backups))
    refuse(QString("no temporary folder in \"%1\"").arg(folder));

  tUnpackedR unpacked;
  QStringList folders;
  qint64 total = 0;
  for (const tEntryR &entry : entries) {
    // Folder entries wait until placement, where even empty ones are made.
    if (entry.fFolder) {
      folders.append(entry.fName);
      continue;
    }
    Extract(zip.get(), entry, staging + '/' + entry.fName, total, rLimits, refuse);
    unpacked.fEntries.append(entry.fName);
  }
  for (const QString &name : unpacked.fEntries)
    if (name.endsWith(".mp3", Qt::CaseInsensitive))
      CheckMusic(name, staging + '/' + name, refuse);

  // Declared after the temporary folder and so destroyed before it: the backups still exist when
  // the moves are undone.
  tPlacementC placement(staging, backups, folder);
  for (const QString &name : folders)
    if (!placement.MakeFolder(name))
      refuse(QString("the folder \"%1\" cannot be made in \"%2\"").arg(name, folder));
  for (const QString &name : unpacked.fEntries) {
    if (!placement.Place(name))
      refuse(QString("\"%1\" cannot be put in \"%2\"").arg(name, folder));
    unpacked.fFiles.append(folder + '/' + name);
  }
  // Only after the last move; a refusal before this line puts everything back.
  placement.Commit();
  return unpacked;
}
