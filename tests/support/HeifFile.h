#pragma once
// HEIC files written with libheif's own encoder (x265), for the tests of
// the code that reads them. Header-only: a test program that includes it
// links libheif.

#include <QFile>
#include <QImage>
#include <QString>
#include <cstring>
#include <libheif/heif.h>

namespace testfiles {

// rImage (even sizes) as a HEIC file at rPath; false when it cannot be
// written.
inline bool WriteHeic(const QImage &rImage, const QString &rPath, int rQuality = 90) {
  const QImage rgb = rImage.convertToFormat(QImage::Format_RGB888);
  heif_context *context = heif_context_alloc();
  heif_encoder *encoder = nullptr;
  heif_image *image = nullptr;
  bool ok =
      heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code ==
          heif_error_Ok &&
      heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                        &image)
              .code == heif_error_Ok &&
      heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8).code ==
          heif_error_Ok;
  if (ok) {
    heif_encoder_set_lossy_quality(encoder, rQuality);
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < rgb.height(); ++y)
      std::memcpy(plane + y * stride, rgb.constScanLine(y), size_t(rgb.width()) * 3);
    ok = heif_context_encode_image(context, image, encoder, nullptr, nullptr).code ==
             heif_error_Ok &&
         heif_context_write_to_file(context, QFile::encodeName(rPath).constData()).code ==
             heif_error_Ok;
  }
  if (image)
    heif_image_release(image);
  if (encoder)
    heif_encoder_release(encoder);
  heif_context_free(context);
  return ok;
}

} // namespace testfiles
