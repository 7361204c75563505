/*
 * Expands files and folders into one flat list of absolute photo paths and, on request, orders it
 * by EXIF date. ExpandPhotos first collects in argument order, sorting names only within each
 * folder; the date sort then runs over the whole list. Both sorts share one collator, so names
 * compare alike in each.
 */
#include "PhotoList.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>
#include <algorithm>
#include <memory>
#include <stdexcept>

#include <libexif/exif-data.h>

namespace {
struct tFreeExifR {
  void operator()(ExifData *rData) const { exif_data_unref(rData); }
};

// Returns an invalid date when the tag is absent or its text is not of the form "2020:05:01
// 10:20:30".
QDateTime entryDate(ExifData *rData, ExifIfd rIfd, ExifTag rTag) {
  ExifEntry *entry = exif_content_get_entry(rData->ifd[rIfd], rTag);
  if (!entry)
    return {};
  char text[64] = {};
  exif_entry_get_value(entry, text, sizeof text);
  return QDateTime::fromString(QString::fromLatin1(text).trimmed(),
                               QStringLiteral("yyyy:MM:dd HH:mm:ss"));
}

// Numeric mode puts "img2" before "img10"; case is ignored.
QCollator nameCollator() {
  QCollator collator;
  collator.setNumericMode(true);
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  return collator;
}
} // namespace

QDateTime PhotoDateTaken(const QString &rPath) {
  const std::unique_ptr<ExifData, tFreeExifR> data(
      exif_data_new_from_file(QFile::encodeName(rPath).constData()));
  if (!data)
    return {};
  const QDateTime original = entryDate(data.get(), EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL);
  // The picture's general date is read only when the original's is missing or malformed.
  return original.isValid() ? original : entryDate(data.get(), EXIF_IFD_0, EXIF_TAG_DATE_TIME);
}

QStringList ExpandPhotos(const QStringList &rArgs, tPhotoOrderE rOrder) {
  QSet<QString> suffixes;
  for (const QByteArray &format : QImageReader::supportedImageFormats())
    suffixes.insert(QString::fromLatin1(format).toLower());
  const QCollator collator = nameCollator();
  QStringList photos;
  for (const QString &arg : rArgs) {
    const QFileInfo info(arg);
    if (info.isFile()) {
      // A file named directly is taken whatever its suffix; only folder entries are filtered.
      // Duplicates are kept.
      photos << info.absoluteFilePath();
    } else if (info.isDir()) {
      QFileInfoList entries = QDir(arg).entryInfoList(QDir::Files | QDir::Readable);
      std::sort(entries.begin(), entries.end(), [&](const QFileInfo &rA, const QFileInfo &rB) {
        return collator.compare(rA.fileName(), rB.fileName()) < 0;
      });
      for (const QFileInfo &entry : entries)
        if (suffixes.contains(entry.suffix().toLower()))
          photos << entry.absoluteFilePath();
    } else {
      throw std::runtime_error(
          QString("cannot open photo or folder \"%1\"").arg(arg).toStdString());
    }
  }
  if (rOrder == tPhotoOrderE::eDate) {
    struct tDatedR {
      QDateTime fTaken;
      QString fPath;
    };
    // Dates are read once per photo before sorting, since a comparison that opened files would do
    // so many times.
    std::vector<tDatedR> dated;
    for (const QString &photo : photos)
      dated.push_back({PhotoDateTaken(photo), photo});
    std::stable_sort(dated.begin(), dated.end(), [&](const tDatedR &rA, const tDatedR &rB) {
      // Dated photos go first. Two undated ones get past both date tests and are ordered by name.
      if (rA.fTaken.isValid() != rB.fTaken.isValid())
        return rA.fTaken.isValid();
      if (rA.fTaken != rB.fTaken)
        return rA.fTaken < rB.fTaken;
      return collator.compare(QFileInfo(rA.fPath).fileName(), QFileInfo(rB.fPath).fileName()) < 0;
    });
    photos.clear();
    for (const tDatedR &photo : dated)
      photos << photo.fPath;
  }
  return photos;
}
