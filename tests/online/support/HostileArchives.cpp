#include "HostileArchives.h"

#include "support/Files.h"

#include <QDirIterator>
#include <QFile>
#include <QtEndian>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <zip.h>

namespace {
const QString cSample = VANTOREL_SOURCE_DIR "/resources/sample/";

// Sets the uncompressed size of every entry, in its local header and in
// the central directory, to rSize: an archive whose sizes lie.
void DeclareSizes(const QString &rPath, quint32 rSize) {
  QByteArray bytes = testfiles::ReadBytes(rPath);
  const auto patch = [&](const QByteArray &rSignature, int rOffset) {
    for (qsizetype at = bytes.indexOf(rSignature); at >= 0; at = bytes.indexOf(rSignature, at + 4))
      qToLittleEndian(rSize, bytes.data() + at + rOffset);
  };
  patch(QByteArray("PK\x03\x04", 4), 22);
  patch(QByteArray("PK\x01\x02", 4), 24);
  QFile file(rPath);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    throw std::runtime_error("cannot rewrite " + rPath.toStdString());
}
} // namespace

void WriteZip(const QString &rPath, const QList<tZipEntryR> &rEntries) {
  int error = 0;
  zip_t *zip = zip_open(QFile::encodeName(rPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip)
    throw std::runtime_error("cannot create " + rPath.toStdString());
  // libzip reads the buffers when the archive is closed.
  for (const tZipEntryR &entry : rEntries) {
    zip_source_t *source =
        zip_source_buffer(zip, entry.fData.constData(), zip_uint64_t(entry.fData.size()), 0);
    const zip_int64_t index =
        source ? zip_file_add(zip, entry.fName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      zip_source_free(source);
      zip_discard(zip);
      throw std::runtime_error("cannot add " + entry.fName.toStdString());
    }
    if (entry.fSymlink)
      zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                       zip_uint32_t(S_IFLNK | 0777) << 16);
  }
  if (zip_close(zip) != 0) {
    zip_discard(zip);
    throw std::runtime_error("cannot write " + rPath.toStdString());
  }
}

QList<tZipEntryR> TrackEntries(int rId) {
  const QString id = QString::number(rId);
  return {{"Media/" + id + ".mp3", testfiles::ReadBytes(cSample + "pulse.mp3")},
          {"metadata/" + id + ".czm", testfiles::ReadBytes(cSample + "pulse.czm")},
          {"metadata/" + id + ".kml", testfiles::ReadBytes(cSample + "pulse.kml")}};
}

const QList<tHostileArchiveR> &HostileArchives() {
  // Each hostile entry comes after good ones, so that a refusal must also
  // take back what was already unpacked.
  const auto withTrack = [](QList<tZipEntryR> rBad) {
    return [rBad](const QString &rPath, int rId) { WriteZip(rPath, TrackEntries(rId) + rBad); };
  };
  static const QList<tHostileArchiveR> cases = {
      {"../evil", withTrack({{"../evil", "escaped"}}), "leads outside"},
      {"/abs", withTrack({{"/tmp/vantorel-abs-evil", "absolute"}}), "absolute path"},
      {"C:\\x", withTrack({{"C:\\x", "drive"}}), "names a drive"},
      {"a\\..\\..\\x", withTrack({{"a\\..\\..\\x", "escaped"}}), "leads outside"},
      {"symlink", withTrack({{"Media/link", "/etc/passwd", true}}), "symbolic link"},
      {"zip bomb",
       [](const QString &rPath, int) {
         WriteZip(rPath, {{"big.bin", QByteArray(8 << 20, 0)}});
         DeclareSizes(rPath, 1000);
       },
       "more than the", qint64(4) << 20},
      {"20 000 empty entries",
       [](const QString &rPath, int) {
         QList<tZipEntryR> entries;
         for (int i = 0; i < 20000; ++i)
           entries.append(tZipEntryR{QString("e/%1").arg(i), {}});
         WriteZip(rPath, entries);
       },
       "more than the 10000 allowed"},
      {"garbage mp3",
       [](const QString &rPath, int rId) {
         QList<tZipEntryR> entries = TrackEntries(rId);
         entries[0].fData = QByteArray("this is no music at all\n").repeated(400);
         WriteZip(rPath, entries);
       },
       "does not decode"},
  };
  return cases;
}

QStringList Listing(const QString &rFolder) {
  QStringList names;
  QDirIterator it(rFolder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext())
    names.append(it.next().mid(rFolder.size() + 1));
  names.sort();
  return names;
}
