#include "PhotoDecoder.h"

#include "Exif.h"
#include "HeifPicture.h"
#include "PhotoBox.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QTransform>
#include <QtMath>
#include <algorithm>
#include <cstring>

#ifndef Q_OS_WIN
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
// Opens rPath when it is a regular file no larger than kMaxPhotoFileBytes.
// A pipe or a device is refused without waiting on it or reading it.
bool OpenPhotoFile(const QString &rPath, QFile &rFile, QString &rError) {
#ifdef Q_OS_WIN
  const QFileInfo info(rPath);
  if (info.exists() && !info.isFile()) {
    rError = QStringLiteral("not a regular file");
    return false;
  }
  rFile.setFileName(rPath);
  if (!rFile.open(QIODevice::ReadOnly)) {
    rError = QStringLiteral("cannot open file: %1").arg(rFile.errorString());
    return false;
  }
#else
  // Non-blocking: opening a pipe that has no writer would wait for one.
  const int fd = ::open(QFile::encodeName(rPath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    rError = QStringLiteral("cannot open file: %1").arg(qt_error_string(error));
    return false;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    rError = QStringLiteral("not a regular file");
    return false;
  }
  if (!rFile.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    rError = QStringLiteral("cannot open file: %1").arg(rFile.errorString());
    return false;
  }
#endif
  if (rFile.size() > kMaxPhotoFileBytes) {
    rError = QStringLiteral("file too large (%1 bytes)").arg(rFile.size());
    return false;
  }
  return true;
}

bool StartsAsJpeg(const QByteArray &rHead) {
  return rHead.startsWith("\xFF\xD8\xFF");
}

void Configure(QImageReader &rReader, QIODevice *rDevice, bool rJpeg) {
  rReader.setDevice(rDevice);
  if (rJpeg) {
    rReader.setFormat("jpeg");
    rReader.setAutoDetectImageFormat(false);
  } else {
    rReader.setDecideFormatFromContent(true);
  }
  rReader.setAutoTransform(true);
  // The pixel count is checked first; this only bounds a reader that
  // reports no size.
  rReader.setAllocationLimit(int(kMaxPhotoPixels * 4 / (1024 * 1024)) + 64);
}

// Turns and mirrors rImage as the photo's orientation says (the same order
// as the picture readers apply it).
QImage Oriented(QImage rImage, QImageIOHandler::Transformations rHow) {
  if (rHow == QImageIOHandler::TransformationNone)
    return rImage;
  if (rHow == QImageIOHandler::TransformationRotate270)
    return rImage.transformed(QTransform().rotate(270));
  rImage = rImage.mirrored(rHow & QImageIOHandler::TransformationMirror,
                           rHow & QImageIOHandler::TransformationFlip);
  if (rHow & QImageIOHandler::TransformationRotate90)
    rImage = rImage.transformed(QTransform().rotate(90));
  return rImage;
}

// The photo's EXIF preview when it can stand for the photo fitted into
// rBox: the same shape (within 2 %) and not smaller than the fitted size.
QImage ExifPreview(QFile &rFile, QSize rRaw, QSize rBox,
                   QImageIOHandler::Transformations rOrientation) {
  constexpr qint64 kHeadBytes = 128 * 1024;
  const qint64 at = rFile.pos();
  if (!rFile.seek(0))
    return {};
  QByteArray bytes = ExifThumbnailOf(rFile.peek(kHeadBytes));
  rFile.seek(at);
  if (bytes.isEmpty() || !rRaw.isValid())
    return {};
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "jpeg");
  reader.setAutoTransform(false);
  const QSize size = reader.size();
  if (!size.isValid())
    return {};
  const double shape = double(size.width()) / size.height();
  const double photoShape = double(rRaw.width()) / rRaw.height();
  const QSize needed = rRaw.scaled(
      (rOrientation & QImageIOHandler::TransformationRotate90) ? rBox.transposed() : rBox,
      Qt::KeepAspectRatio);
  if (std::abs(shape - photoShape) > 0.02 * photoShape || size.width() < needed.width() ||
      size.height() < needed.height())
    return {};
  const QImage preview = reader.read();
  return preview.isNull() ? QImage() : Oriented(preview, rOrientation);
}

qint64 Pixels(QSize rSize) {
  return qint64(rSize.width()) * rSize.height();
}

// A picture with transparency, laid over the black of a frame: the colours
// a file keeps under its transparent pixels are never shown.
QImage OverBlack(const QImage &rImage) {
  if (!rImage.hasAlphaChannel())
    return rImage;
  QImage flat(rImage.size(), QImage::Format_RGB32);
  if (flat.isNull())
    return {};
  flat.fill(Qt::black);
  QPainter painter(&flat);
  painter.drawImage(0, 0, rImage);
  painter.end();
  return flat;
}

// What decoding will allocate: the file's bytes, the decoded pixels and the
// copies made after (the resample to rScaled, a turn or flip for the
// orientation).
qint64 DecodeCost(qint64 rFileBytes, QSize rRaw, QSize rScaled, bool rTransformed,
                  QImage::Format rFormat) {
  const qint64 perPixel = std::max(4, rFormat == QImage::Format_Invalid
                                          ? 0
                                          : int(QImage::toPixelFormat(rFormat).bitsPerPixel()) / 8);
  qint64 decoded = rRaw.isValid() ? Pixels(rRaw) : kMaxPhotoPixels;
  if (rRaw.isValid() && rScaled.isValid()) {
    // The JPEG decoder reduces by n/8 to the smallest size that still
    // covers the target, then resamples.
    const double f =
        std::min(double(rRaw.width()) / rScaled.width(), double(rRaw.height()) / rScaled.height());
    const int n = std::clamp(qCeil(8 / f), 1, 8);
    decoded =
        qint64(qCeil(rRaw.width() * n / 8.0)) * qCeil(rRaw.height() * n / 8.0) + Pixels(rScaled);
  }
  const qint64 result = rScaled.isValid() ? Pixels(rScaled) : (rRaw.isValid() ? Pixels(rRaw) : 0);
  // A picture with alpha is flattened into one more copy.
  const bool flattened = rFormat != QImage::Format_Invalid &&
                         QImage::toPixelFormat(rFormat).alphaUsage() == QPixelFormat::UsesAlpha;
  return rFileBytes + perPixel * (decoded + (rTransformed ? result : 0) + (flattened ? result : 0));
}
// The size a picture of rOriented pixels is decoded to under rOptions: the
// box's, when it is smaller; else invalid (its own size).
QSize FittedSize(QSize rOriented, const tDecodeOptionsR &rOptions) {
  if (!rOptions.fFitPhotoBox && !rOptions.fFitBox.isValid())
    return {};
  const QSize target =
      rOptions.fFitPhotoBox
          ? FitPhotoBox(rOriented)
          : rOriented.scaled(rOptions.fFitBox, Qt::KeepAspectRatio).expandedTo({1, 1});
  if (target.width() < rOriented.width() && target.height() < rOriented.height())
    return target;
  return {};
}

// HEIF has no reduced-size decoding: the whole picture, then a smooth
// resample, under the same limits and budget as any other picture.
QImage DecodeHeif(const QString &rPath, qint64 rFileBytes, const tDecodeOptionsR &rOptions,
                  QString &rError, tDecodeMemoryR &rMemory) {
  const tHeifPictureC heif(rPath);
  if (!heif.Error().isEmpty()) {
    rError = heif.Error();
    return {};
  }
  const QSize raw = heif.Size();
  if (Pixels(raw) > kMaxPhotoPixels) {
    rError = QStringLiteral("picture too large (%1x%2)").arg(raw.width()).arg(raw.height());
    return {};
  }
  const QSize scaled = FittedSize(raw, rOptions);
  if (rMemory.fBudget) {
    static const std::atomic<bool> kNever{false};
    // libheif's planes (up to 2 bytes a pixel) and its RGB rows, Qt's copy
    // of them, the flattened or resampled result.
    const qint64 cost = rFileBytes + Pixels(raw) * (2 + 4 + 4) +
                        4 * (scaled.isValid() ? Pixels(scaled) : Pixels(raw));
    if (!rMemory.fGrant.Take(*rMemory.fBudget, cost, rMemory.fStop ? *rMemory.fStop : kNever)) {
      rMemory.fStopped = true;
      rError = QStringLiteral("stopped");
      return {};
    }
  }
  QImage image = heif.Decode(rError);
  if (image.isNull())
    return {};
  if (scaled.isValid())
    image = image.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  image = OverBlack(image);
  if (image.isNull())
    rError = QStringLiteral("out of memory");
  return image;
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
  tDecodeMemoryR unbounded;
  return DecodePhoto(rPath, rOptions, rError, unbounded);
}

QImage DecodePhoto(const QString &rPath, const tDecodeOptionsR &rOptions, QString &rError,
                   tDecodeMemoryR &rMemory) {
  QFile file;
  if (!OpenPhotoFile(rPath, file, rError))
    return {};
  const qint64 fileBytes = file.size();
  if (fileBytes == 0) {
    rError = QStringLiteral("empty file");
    return {};
  }
  // The content decides, whatever the name says.
  const QByteArray head = file.peek(64);
  const bool jpeg = StartsAsJpeg(head);
  if (!jpeg && LooksLikeHeif(head)) {
    file.close();
    return DecodeHeif(rPath, fileBytes, rOptions, rError, rMemory);
  }

  // The header first: its size bounds the memory before any is taken.
  QImageReader probe;
  Configure(probe, &file, jpeg);
  if (!probe.canRead()) {
    rError = jpeg ? QStringLiteral("not a JPEG file") : QStringLiteral("unknown picture format");
    return {};
  }
  const QSize raw = probe.size();
  if (raw.isValid() && Pixels(raw) > kMaxPhotoPixels) {
    rError = QStringLiteral("picture too large (%1x%2)").arg(raw.width()).arg(raw.height());
    return {};
  }
  if (rOptions.fUseExifThumbnail && rOptions.fFitBox.isValid() && jpeg) {
    QImage preview = ExifPreview(file, raw, rOptions.fFitBox, probe.transformation());
    if (!preview.isNull())
      return preview;
  }
  // The size is reported before the orientation is applied.
  const bool turned = probe.transformation() & QImageIOHandler::TransformationRotate90;
  QSize scaled;
  if ((rOptions.fFitPhotoBox || rOptions.fFitBox.isValid()) && jpeg && raw.isValid() &&
      probe.supportsOption(QImageIOHandler::ScaledSize)) {
    const QSize oriented = turned ? raw.transposed() : raw;
    const QSize target =
        rOptions.fFitPhotoBox
            ? FitPhotoBox(oriented)
            : oriented.scaled(rOptions.fFitBox, Qt::KeepAspectRatio).expandedTo({1, 1});
    if (target.width() < oriented.width() && target.height() < oriented.height())
      scaled = turned ? target.transposed() : target;
  }
  // A WebP photo (a wallpaper of several thousand pixels) is fitted after
  // decoding, as a JPEG is while decoding, so that no caller holds it whole.
  const QSize fitted = !jpeg && probe.format() == "webp" && raw.isValid()
                           ? FittedSize(turned ? raw.transposed() : raw, rOptions)
                           : QSize();
  if (rMemory.fBudget) {
    static const std::atomic<bool> kNever{false};
    const qint64 cost = DecodeCost(fileBytes, raw, scaled,
                                   probe.transformation() != QImageIOHandler::TransformationNone,
                                   probe.imageFormat()) +
                        4 * (fitted.isValid() ? Pixels(fitted) : 0);
    if (!rMemory.fGrant.Take(*rMemory.fBudget, cost, rMemory.fStop ? *rMemory.fStop : kNever)) {
      rMemory.fStopped = true;
      rError = QStringLiteral("stopped");
      return {};
    }
  }

  if (!file.seek(0)) {
    rError = QStringLiteral("cannot read file: %1").arg(file.errorString());
    return {};
  }
  QByteArray bytes = file.read(fileBytes);
  file.close();
  if (jpeg && !JpegIsComplete(bytes)) {
    rError = QStringLiteral("not a complete JPEG file");
    return {};
  }
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader;
  Configure(reader, &buffer, jpeg);
  if (scaled.isValid())
    reader.setScaledSize(scaled);
  QImage image = reader.read();
  if (image.isNull()) {
    rError = reader.errorString();
    if (rError.isEmpty())
      rError = QStringLiteral("cannot decode picture");
    return {};
  }
  if (fitted.isValid() && image.size() != fitted)
    image = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (fitted.isValid() && image.size() != fitted)
    image = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  image = OverBlack(image);
  if (image.isNull())
    rError = QStringLiteral("out of memory");
  return image;
}
