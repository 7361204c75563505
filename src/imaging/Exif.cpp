/*
 * Digs a photo's date and its embedded preview out of the first bytes of a JPEG. ExifBlock walks
 * the segments and cuts out the TIFF structure, and a tTiffC then answers lookups in it by offsets
 * counted from that structure's start. Both byte-based functions check Valid first, then go from
 * directory to entry to value. Data that is missing or cut short ends in an empty result, not an
 * exception.
 */
#include "Exif.h"

#include <QFile>
#include <QtEndian>
#include <optional>

namespace {
// EXIF lives in an APP1 segment near the start; this much is always enough.
constexpr qint64 kHeadBytes = 256 * 1024;
constexpr quint16 kExifIfdTag = 0x8769;
constexpr quint16 kDateTimeTag = 0x0132;
constexpr quint16 kDateTimeOriginalTag = 0x9003;
constexpr quint16 kAsciiType = 2;
constexpr quint16 kThumbnailOffsetTag = 0x0201;
constexpr quint16 kThumbnailLengthTag = 0x0202;

// A TIFF structure with bounds-checked reads in its byte order.
class tTiffC {
public:
  // Bytes that do not start with "II" read as big-endian, so Valid must confirm the header before
  // a result means anything.
  explicit tTiffC(QByteArray rBytes) : fBytes(std::move(rBytes)) {
    fLittle = fBytes.startsWith("II");
  }
  bool Valid() const {
    return (fBytes.startsWith("II*\0") || fBytes.startsWith(QByteArray("MM\0*", 4))) &&
           fBytes.size() >= 8;
  }
  // Widened to 32 bits so that Number can return SHORT and LONG values as one type.
  std::optional<quint32> U16(qsizetype rAt) const {
    if (rAt < 0 || rAt + 2 > fBytes.size())
      return std::nullopt;
    // The qFrom...Endian readers accept unaligned addresses, which matters because offsets in the
    // file can be odd.
    const auto *p = reinterpret_cast<const uchar *>(fBytes.constData() + rAt);
    return fLittle ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
  }
  std::optional<quint32> U32(qsizetype rAt) const {
    if (rAt < 0 || rAt + 4 > fBytes.size())
      return std::nullopt;
    const auto *p = reinterpret_cast<const uchar *>(fBytes.constData() + rAt);
    return fLittle ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
  }
  // The entry of rTag in the IFD at rIfd: its offset, or nothing.
  std::optional<qsizetype> Find(qsizetype rIfd, quint16 rTag) const {
    const auto count = U16(rIfd);
    if (!count)
      return std::nullopt;
    for (quint32 i = 0; i < *count; ++i) {
      // A directory is a two-byte count followed by 12-byte entries: for one at 8, entry 2 starts
      // at 8 + 2 + 24 = 34.
      const qsizetype entry = rIfd + 2 + qsizetype(i) * 12;
      const auto tag = U16(entry);
      if (!tag)
        return std::nullopt;
      if (*tag == rTag)
        return entry;
    }
    return std::nullopt;
  }
  // The offset of the IFD that follows the IFD at rIfd, or nothing.
  std::optional<quint32> NextIfd(qsizetype rIfd) const {
    const auto count = U16(rIfd);
    if (!count)
      return std::nullopt;
    // The link sits right after the last entry: 10 entries in a directory at 8 put it at 8 + 2 +
    // 120 = 130. Zero marks the last directory.
    const auto next = U32(rIfd + 2 + qsizetype(*count) * 12);
    if (!next || *next == 0)
      return std::nullopt;
    return next;
  }
  // The value of a SHORT or LONG entry.
  std::optional<quint32> Number(qsizetype rEntry) const {
    const auto type = U16(rEntry + 2);
    // A SHORT fills only the first two bytes of the four-byte value field, so reading four would
    // give a wrong number in big-endian files.
    if (type && *type == 3)
      return U16(rEntry + 8);
    if (type && *type == 4)
      return U32(rEntry + 8);
    return std::nullopt;
  }
  QByteArray Bytes(quint32 rOffset, quint32 rLength) const {
    if (qsizetype(rOffset) + qsizetype(rLength) > fBytes.size())
      return {};
    return fBytes.mid(rOffset, rLength);
  }
  // "YYYY:MM:DD HH:MM:SS" of an ASCII entry.
  QDateTime Date(qsizetype rEntry) const {
    const auto type = U16(rEntry + 2);
    const auto count = U32(rEntry + 4);
    // The text is longer than the four-byte value field, so the field holds its offset instead.
    // The 19 characters leave out the closing NUL.
    const auto offset = U32(rEntry + 8);
    if (!type || *type != kAsciiType || !count || *count < 19 || !offset ||
        qsizetype(*offset) + 19 > fBytes.size())
      return {};
    const QString text = QString::fromLatin1(fBytes.mid(*offset, 19));
    return QDateTime::fromString(text, QStringLiteral("yyyy:MM:dd HH:mm:ss"));
  }

private:
  QByteArray fBytes;
  bool fLittle = false;
};

// The TIFF structure of the EXIF APP1 segment.
QByteArray ExifBlock(const QByteArray &rJpeg) {
  if (!rJpeg.startsWith("\xFF\xD8"))
    return {};
  qsizetype at = 2;
  while (at + 4 <= rJpeg.size()) {
    if (uchar(rJpeg[at]) != 0xFF)
      return {};
    const uchar marker = uchar(rJpeg[at + 1]);
    if (marker == 0xDA || marker == 0xD9) // image data: no EXIF after it
      return {};
    // The length is big-endian whatever the TIFF byte order, and counts its own two bytes but not
    // the marker.
    const int length = (uchar(rJpeg[at + 2]) << 8) | uchar(rJpeg[at + 3]);
    if (length < 2)
      return {};
    // Other data can use APP1 too, so the signature decides. With at = 2 and length = 256, the
    // TIFF part is 248 bytes from offset 12, and the next marker would be at 260.
    if (marker == 0xE1 && rJpeg.mid(at + 4, 6) == QByteArray("Exif\0\0", 6))
      return rJpeg.mid(at + 10, length - 8);
    at += 2 + length;
  }
  return {};
}
} // namespace

QDateTime ExifDateTakenOf(const QByteArray &rJpeg) {
  const tTiffC tiff(ExifBlock(rJpeg));
  if (!tiff.Valid())
    return {};
  // Bytes 4 to 7 of the header hold the offset of the first directory.
  const auto ifd0 = tiff.U32(4);
  if (!ifd0)
    return {};
  if (const auto exifEntry = tiff.Find(*ifd0, kExifIfdTag))
    if (const auto exifIfd = tiff.U32(*exifEntry + 8))
      if (const auto original = tiff.Find(*exifIfd, kDateTimeOriginalTag)) {
        const QDateTime taken = tiff.Date(*original);
        // A camera may leave this date blank or malformed; the plain DateTime below then gets its
        // chance.
        if (taken.isValid())
          return taken;
      }
  if (const auto plain = tiff.Find(*ifd0, kDateTimeTag))
    return tiff.Date(*plain);
  return {};
}

QByteArray ExifThumbnailOf(const QByteArray &rJpeg) {
  const tTiffC tiff(ExifBlock(rJpeg));
  if (!tiff.Valid())
    return {};
  const auto ifd0 = tiff.U32(4);
  // The preview is described by the second directory, which is reached only through the link at
  // the end of the first.
  const auto ifd1 = ifd0 ? tiff.NextIfd(*ifd0) : std::nullopt;
  if (!ifd1)
    return {};
  const auto offsetEntry = tiff.Find(*ifd1, kThumbnailOffsetTag);
  const auto lengthEntry = tiff.Find(*ifd1, kThumbnailLengthTag);
  if (!offsetEntry || !lengthEntry)
    return {};
  const auto offset = tiff.Number(*offsetEntry);
  const auto length = tiff.Number(*lengthEntry);
  if (!offset || !length || *length < 4)
    return {};
  QByteArray thumbnail = tiff.Bytes(*offset, *length);
  // Entries can point at other bytes, so only data with a JPEG start marker is returned. A range
  // outside the block arrives here empty and fails the same test.
  return thumbnail.startsWith("\xFF\xD8") ? thumbnail : QByteArray();
}

QDateTime ExifDateTaken(const QString &rPath) {
  QFile file(rPath);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  return ExifDateTakenOf(file.read(kHeadBytes));
}
