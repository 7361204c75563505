/*
 * Converts a QImage into a YUV 4:2:0 FFmpeg frame in three steps: bring the picture to a 32-bit
 * layout, give the frame a writable buffer of the output size, then fill it. A picture already at
 * the output size goes straight through libyuv on little-endian machines; otherwise a cached
 * swscale context scales and converts it. That context lives in the converter and the buffer in
 * the frame, so neither may be used by two threads at once.
 */
#include "PictureConverter.h"

#include "WriterErrors.h"

#include <QtEndian>
#include <libyuv/convert.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

void tVideoFrameC::tDeleterR::operator()(AVFrame *p) const {
  av_frame_free(&p);
}

tVideoFrameC::tVideoFrameC() : fFrame(av_frame_alloc()) {
  if (!fFrame)
    ThrowConvert(AVERROR(ENOMEM));
}

tVideoFrameC::~tVideoFrameC() = default;

void tPictureConverterC::tDeleterR::operator()(SwsContext *p) const {
  sws_freeContext(p);
}

tPictureConverterC::tPictureConverterC(int rOutWidth, int rOutHeight)
    : fOutWidth(rOutWidth), fOutHeight(rOutHeight) {}

tPictureConverterC::~tPictureConverterC() = default;

void tPictureConverterC::Convert(const QImage &rPicture, tVideoFrameC &rFrame) {
  QImage picture = rPicture;
  if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32 &&
      picture.format() != QImage::Format_ARGB32_Premultiplied)
    picture = picture.convertToFormat(QImage::Format_RGB32);
  // Catches a picture that came in null as well as one that became null because the conversion
  // above failed.
  if (picture.isNull()) {
    picture = QImage(fOutWidth, fOutHeight, QImage::Format_RGB32);
    if (picture.isNull())
      ThrowConvert(AVERROR(ENOMEM));
    picture.fill(Qt::black);
  }

  AVFrame *f = rFrame.Get();
  if (f->width != fOutWidth || f->height != fOutHeight || f->format != AV_PIX_FMT_YUV420P) {
    // av_frame_get_buffer wants a frame without buffers whose format and size are already set,
    // hence this order. A new frame has width 0 and so gets its buffer on the first call.
    av_frame_unref(f);
    f->format = AV_PIX_FMT_YUV420P;
    f->width = fOutWidth;
    f->height = fOutHeight;
    const int rc = av_frame_get_buffer(f, 0);
    if (rc < 0)
      ThrowConvert(rc);
  }
  // The encoder may still hold the buffer of an earlier picture.
  int rc = av_frame_make_writable(f);
  if (rc < 0)
    ThrowConvert(rc);
  const bool sameSize = picture.width() == fOutWidth && picture.height() == fOutHeight;
  if (sameSize && QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
    // 0xAARRGGBB words are libyuv's "ARGB" bytes in memory; the alpha byte
    // is ignored, as frames are opaque.
    rc = libyuv::ARGBToI420(picture.constBits(), int(picture.bytesPerLine()), f->data[0],
                            f->linesize[0], f->data[1], f->linesize[1], f->data[2], f->linesize[2],
                            fOutWidth, fOutHeight);
    if (rc != 0)
      ThrowConvert(AVERROR(EINVAL));
    return;
  }
  // sws_getCachedContext reuses or frees the context it is given, so release() gives up ownership
  // first; a plain reset() could free a context that was just returned for reuse.
  fScaler.reset(sws_getCachedContext(fScaler.release(), picture.width(), picture.height(),
                                     AV_PIX_FMT_RGB32, fOutWidth, fOutHeight, AV_PIX_FMT_YUV420P,
                                     SWS_BICUBIC | SWS_FULL_CHR_H_INP, nullptr, nullptr, nullptr));
  if (!fScaler)
    ThrowConvert(AVERROR(EINVAL));
  const uint8_t *src[1] = {picture.constBits()};
  const int srcStride[1] = {static_cast<int>(picture.bytesPerLine())};
  sws_scale(fScaler.get(), src, srcStride, 0, picture.height(), f->data, f->linesize);
}
