/*
 * Recognises HEIF data and reads a file's primary picture through libheif into a QImage. The
 * constructor opens the file and learns size and alpha without decoding pixels; Decode does that
 * work on each call. A failure in the constructor is kept in fError and handed out by Decode, so
 * nothing here throws for it.
 */
#include "HeifPicture.h"

#include <QFile>
#include <libheif/heif.h>
#include <memory>

namespace {
struct tImageDeleterR {
  void operator()(heif_image *p) const { heif_image_release(p); }
};

QString Reason(const heif_error &rError) {
  return QString::fromUtf8(rError.message ? rError.message : "cannot decode picture");
}
} // namespace

bool LooksLikeHeif(const QByteArray &rHead) {
  // Such a file begins with a four-byte box length, then "ftyp" and a four-byte brand, hence at
  // least 12 bytes.
  if (rHead.size() < 12 || rHead.mid(4, 4) != "ftyp")
    return false;
  const heif_filetype_result type =
      heif_check_filetype(reinterpret_cast<const uint8_t *>(rHead.constData()), int(rHead.size()));
  // "Maybe" is let through, as opening the file will settle it; a known but unsupported type is
  // refused.
  return type == heif_filetype_yes_supported || type == heif_filetype_maybe;
}

tHeifPictureC::tHeifPictureC(const QString &rPath) : fContext(heif_context_alloc()) {
  if (!fContext) {
    fError = QStringLiteral("out of memory");
    return;
  }
  heif_error error =
      heif_context_read_from_file(fContext, QFile::encodeName(rPath).constData(), nullptr);
  // Runs only if the file was read, so one check below covers both steps.
  if (error.code == heif_error_Ok)
    error = heif_context_get_primary_image_handle(fContext, &fHandle);
  if (error.code != heif_error_Ok) {
    fError = Reason(error);
    return;
  }
  fSize = QSize(heif_image_handle_get_width(fHandle), heif_image_handle_get_height(fHandle));
  fAlpha = heif_image_handle_has_alpha_channel(fHandle) != 0;
  if (!fSize.isValid())
    fError = QStringLiteral("picture without a size");
}

// The null checks cover a constructor that stopped early.
tHeifPictureC::~tHeifPictureC() {
  if (fHandle)
    heif_image_handle_release(fHandle);
  if (fContext)
    heif_context_free(fContext);
}

// On success rError is left as it was.
QImage tHeifPictureC::Decode(QString &rError) const {
  if (!fError.isEmpty()) {
    rError = fError;
    return {};
  }
  heif_image *decoded = nullptr;
  const heif_error error = heif_decode_image(
      fHandle, &decoded, heif_colorspace_RGB,
      fAlpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr);
  // Takes ownership before the error check, so every return releases the image.
  const std::unique_ptr<heif_image, tImageDeleterR> image(decoded);
  if (error.code != heif_error_Ok || !image) {
    rError = Reason(error);
    return {};
  }
  // Bytes from one row to the next, which may exceed width times 3 or 4 because of padding; QImage
  // must be told.
  int stride = 0;
  const uint8_t *pixels =
      heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
  const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
  const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
  if (!pixels || width <= 0 || height <= 0) {
    rError = QStringLiteral("cannot decode picture");
    return {};
  }
  // A view of libheif's rows, converted into a picture of Qt's own.
  const QImage view(pixels, width, height, stride,
                    fAlpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
  // The target format always differs from the view's, which forces a copy. With equal formats Qt
  // would share the rows that are released on return.
  QImage out = view.convertToFormat(fAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (out.isNull())
    rError = QStringLiteral("out of memory");
  return out;
}
