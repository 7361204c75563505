/*
 * Builds a JPEG with metadata by encoding the photo and splicing a hand-made TIFF block in behind
 * its first two bytes. All offsets are worked out before anything is written, so the order and
 * sizes of the appended parts must match that calculation exactly.
 */
#include "ExifJpeg.h"

#include <QBuffer>
#include <vector>

namespace {
QByteArray Jpeg(const QImage &rImage, int rQuality) {
  QByteArray bytes;
  QBuffer out(&bytes);
  out.open(QIODevice::WriteOnly);
  rImage.save(&out, "JPEG", rQuality);
  return bytes;
}

// A big-endian TIFF structure built IFD by IFD; values that do not fit in an
// entry go to a data area after all IFDs.
class tTiffWriterC {
public:
  struct tEntryR {
    quint16 fTag, fType;
    quint32 fCount, fValue;
  };
  static void U16(QByteArray &rTo, quint32 rValue) {
    rTo.append(char(rValue >> 8)).append(char(rValue & 0xFF));
  }
  static void U32(QByteArray &rTo, quint32 rValue) {
    U16(rTo, rValue >> 16);
    U16(rTo, rValue & 0xFFFF);
  }
  // A 2-byte entry count, 12 bytes an entry and the 4-byte offset of the next IFD: two entries
  // take 30 bytes.
  static int IfdSize(size_t rEntries) { return int(2 + rEntries * 12 + 4); }
  static void Ifd(QByteArray &rTo, const std::vector<tEntryR> &rEntries, quint32 rNext) {
    U16(rTo, quint32(rEntries.size()));
    for (const tEntryR &e : rEntries) {
      U16(rTo, e.fTag);
      U16(rTo, e.fType);
      U32(rTo, e.fCount);
      // Orientation 6 becomes 00 06 00 00; written as a 32-bit value, its first two bytes would
      // read as 0.
      if (e.fType == 3 && e.fCount == 1) { // a SHORT sits left-aligned
        U16(rTo, e.fValue);
        U16(rTo, 0);
      } else {
        U32(rTo, e.fValue);
      }
    }
    U32(rTo, rNext);
  }
};
} // namespace

QByteArray JpegWithExif(const QImage &rPhoto, int rQuality, const tExifR &rExif) {
  using W = tTiffWriterC;
  const QByteArray photo = Jpeg(rPhoto, rQuality);
  const QByteArray thumbnail =
      rExif.fThumbnail.isNull() ? QByteArray() : Jpeg(rExif.fThumbnail, 80);
  const bool hasDate = !rExif.fDateTaken.isEmpty();

  // Offsets count from the start of the TIFF header. With orientation, date and thumbnail, IFD0 is
  // at 8, the Exif IFD at 38, IFD1 at 56, the date at 86 and the thumbnail at 106.
  const size_t ifd0Count = (rExif.fOrientation ? 1 : 0) + (hasDate ? 1 : 0);
  const quint32 ifd0 = 8;
  const quint32 exifIfd = ifd0 + W::IfdSize(ifd0Count);
  const quint32 ifd1 = exifIfd + (hasDate ? W::IfdSize(1) : 0);
  const quint32 data = ifd1 + (thumbnail.isEmpty() ? 0 : W::IfdSize(2));
  const quint32 dateAt = data;
  const quint32 thumbnailAt = data + (hasDate ? 20 : 0);

  QByteArray tiff("MM\0*", 4);
  W::U32(tiff, ifd0);
  std::vector<W::tEntryR> entries;
  if (rExif.fOrientation)
    entries.push_back({0x0112, 3, 1, quint32(rExif.fOrientation)});
  if (hasDate)
    entries.push_back({0x8769, 4, 1, exifIfd});
  W::Ifd(tiff, entries, thumbnail.isEmpty() ? 0 : ifd1);
  if (hasDate)
    W::Ifd(tiff, {{0x9003, 2, 20, dateAt}}, 0);
  if (!thumbnail.isEmpty())
    W::Ifd(tiff, {{0x0201, 4, 1, thumbnailAt}, {0x0202, 4, 1, quint32(thumbnail.size())}}, 0);
  // Cut or padded to 19 characters plus a zero byte, the 20 bytes that the entry's count and
  // thumbnailAt rely on.
  if (hasDate)
    tiff.append(rExif.fDateTaken.left(19).leftJustified(19, ' ')).append('\0');
  tiff.append(thumbnail);

  QByteArray app1("\xFF\xE1", 2);
  // The length counts its own two bytes but not the marker; being 16 bits, it limits the TIFF
  // block to 65527 bytes.
  W::U16(app1, quint32(2 + 6 + tiff.size()));
  app1.append("Exif\0\0", 6).append(tiff);
  return photo.left(2) + app1 + photo.mid(2);
}
