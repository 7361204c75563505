#include "PhotoDecoder.h"

#include "PhotoBox.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <cstring>

namespace {
bool IsJpegPath(const QString &rPath) {
  const QString ext = QFileInfo(rPath).suffix().toLower();
  return ext == QLatin1String("jpg") || ext == QLatin1String("jpeg");
}
} // namespace

bool JpegIsComplete(const QByteArray &rBytes) {
  const auto *p = reinterpret_cast<const unsigned char *>(rBytes.constData());
  const qsizetype n = rBytes.size();
  if (n < 4 || p[0] != 0xFF || p[1] != 0xD8)
    return false;
  qsizetype i = 2;
  bool inScan = false;
  while (i < n) {
    if (inScan) {
      // Entropy-coded data: skip to the next marker that is not a stuffed
      // zero or a restart marker.
      const void *ff = memchr(p + i, 0xFF, static_cast<size_t>(n - i));
      if (!ff)
        return false;
      i = static_cast<const unsigned char *>(ff) - p;
      if (i + 1 >= n)
        return false;
      const unsigned char m = p[i + 1];
      if (m == 0x00 || (m >= 0xD0 && m <= 0xD7) || m == 0xFF) {
        i += m == 0xFF ? 1 : 2;
        continue;
      }
      inScan = false;
      continue;
    }
    if (p[i] != 0xFF)
      return false;
    while (i < n && p[i] == 0xFF)
      ++i;
    if (i >= n)
      return false;
    const unsigned char marker = p[i++];
    if (marker == 0xD9)
      return true;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
      continue;
    if (i + 2 > n)
      return false;
    const int length = (p[i] << 8) | p[i + 1];
    if (length < 2 || i + length > n)
      return false;
    i += length;
    if (marker == 0xDA)
      inScan = true;
  }
  return false;
}

QImage DecodePhoto(const QString &rPath, const tDecodeOptionsR &rOptions, QString &rError) {
  QFile file(rPath);
  if (!file.open(QIODevice::ReadOnly)) {
    rError = QStringLiteral("cannot open file: %1").arg(file.errorString());
    return {};
  }
  const QByteArray bytes = file.readAll();
  file.close();
  if (bytes.isEmpty()) {
    rError = QStringLiteral("empty file");
    return {};
  }
  const bool jpeg = IsJpegPath(rPath);
  if (jpeg && !JpegIsComplete(bytes)) {
    rError = QStringLiteral("not a complete JPEG file");
    return {};
  }

  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader;
  reader.setDevice(&buffer);
  if (jpeg) {
    reader.setFormat("jpeg");
    reader.setAutoDetectImageFormat(false);
  }
  reader.setAutoTransform(true);
  // The pixel count is checked first; this only bounds a reader that
  // reports no size.
  reader.setAllocationLimit(int(kMaxPhotoPixels * 4 / (1024 * 1024)) + 64);
  if (!reader.canRead()) {
    rError = jpeg ? QStringLiteral("not a JPEG file") : QStringLiteral("unknown picture format");
    return {};
  }
  const QSize raw = reader.size();
  if (raw.isValid() && qint64(raw.width()) * raw.height() > kMaxPhotoPixels) {
    rError = QStringLiteral("picture too large (%1x%2)").arg(raw.width()).arg(raw.height());
    return {};
  }
  if (rOptions.fFitPhotoBox && jpeg && raw.isValid() &&
      reader.supportsOption(QImageIOHandler::ScaledSize)) {
    // The size is reported before the orientation is applied.
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize oriented = turned ? raw.transposed() : raw;
    const QSize target = FitPhotoBox(oriented);
    if (target.width() < oriented.width() && target.height() < oriented.height())
      reader.setScaledSize(turned ? target.transposed() : target);
  }
  QImage image = reader.read();
  if (image.isNull()) {
    rError = reader.errorString();
    if (rError.isEmpty())
      rError = QStringLiteral("cannot decode picture");
    return {};
  }
  return image;
}
