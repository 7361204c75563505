// The photo decoder on arbitrary bytes, the way the project's loader calls
// it (reduced to the photo box). Besides crashes it checks the one promise
// that bounds its memory: a JPEG never comes out larger than the box.

#include "FuzzInput.h"
#include "imaging/PhotoBox.h"
#include "imaging/PhotoDecoder.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *rData, size_t rSize) {
  // Not a JPEG's name: the bytes, not the name, decide how a photo is read.
  static const tFuzzInputC input(QStringLiteral("photo.png"));
  const QByteArray bytes =
      QByteArray::fromRawData(reinterpret_cast<const char *>(rData), qsizetype(rSize));
  JpegIsComplete(bytes);

  tDecodeOptionsR options;
  options.fFitPhotoBox = true;
  QString error;
  const QImage photo = DecodePhoto(input.Write(rData, rSize), options, error);

  // A JPEG that keeps its size (the reduction applies only when it shrinks
  // both sides) may be a little wider or taller than the box, never larger
  // in area.
  const bool jpeg = bytes.startsWith("\xFF\xD8\xFF");
  if (jpeg && qint64(photo.width()) * photo.height() > qint64(kPhotoBoxWidth) * kPhotoBoxHeight) {
    std::fprintf(stderr, "a JPEG was decoded at %dx%d, beyond the %dx%d photo box\n", photo.width(),
                 photo.height(), kPhotoBoxWidth, kPhotoBoxHeight);
    std::abort();
  }
  return 0;
}
