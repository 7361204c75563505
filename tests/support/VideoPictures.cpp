/*
 * Decodes a video file's best video stream and keeps RGB copies of the pictures that fall at or
 * after successive multiples of an interval. Packets are read in file order and fed to one
 * decoder; after each accepted packet a shared lambda takes out the finished frames, picks by time
 * stamp and converts. The small deleters let unique_ptr free the FFmpeg objects on every early
 * return, which gives back an empty list.
 */
#include "VideoPictures.h"

#include <QFile>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {
// The close call wants the pointer's address so it can null it; here that is only the deleter's
// own copy.
struct tInputDeleterR {
  void operator()(AVFormatContext *p) const { avformat_close_input(&p); }
};
struct tCodecDeleterR {
  void operator()(AVCodecContext *p) const { avcodec_free_context(&p); }
};
struct tPacketDeleterR {
  void operator()(AVPacket *p) const { av_packet_free(&p); }
};
struct tFrameDeleterR {
  void operator()(AVFrame *p) const { av_frame_free(&p); }
};
struct tScalerDeleterR {
  void operator()(SwsContext *p) const { sws_freeContext(p); }
};
} // namespace

QList<tVideoPictureR> DecodePictures(const QString &rPath, int rEveryMs) {
  QList<tVideoPictureR> pictures;
  AVFormatContext *opened = nullptr;
  if (avformat_open_input(&opened, QFile::encodeName(rPath).constData(), nullptr, nullptr) < 0)
    return pictures;
  // Owned only from here on: a failed open frees the context itself.
  std::unique_ptr<AVFormatContext, tInputDeleterR> format(opened);
  if (avformat_find_stream_info(format.get(), nullptr) < 0)
    return pictures;
  const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (index < 0)
    return pictures;
  const AVStream *stream = format->streams[index];
  const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
  std::unique_ptr<AVCodecContext, tCodecDeleterR> decoder(avcodec_alloc_context3(codec));
  if (!codec || !decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0 ||
      avcodec_open2(decoder.get(), codec, nullptr) < 0)
    return pictures;

  std::unique_ptr<AVPacket, tPacketDeleterR> packet(av_packet_alloc());
  std::unique_ptr<AVFrame, tFrameDeleterR> frame(av_frame_alloc()), rgb(av_frame_alloc());
  std::unique_ptr<SwsContext, tScalerDeleterR> scaler;
  double next = 0;
  const auto take = [&] {
    while (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
      const int64_t pts = frame->best_effort_timestamp;
      // A frame without a time stamp counts as time 0, so it is taken only while next is still 0.
      const double time = pts == AV_NOPTS_VALUE ? 0.0 : pts * av_q2d(stream->time_base);
      // Allow for time stamps that round below the multiple they stand for.
      if (time + 1e-3 >= next) {
        // The call either reuses the old context or frees it and makes another, so ownership is
        // released to it first.
        scaler.reset(sws_getCachedContext(scaler.release(), frame->width, frame->height,
                                          AVPixelFormat(frame->format), frame->width, frame->height,
                                          AV_PIX_FMT_RGB32, SWS_POINT, nullptr, nullptr, nullptr));
        // swscale writes whole vectors: a frame buffer of its own has the
        // padding for that, a QImage does not.
        rgb->format = AV_PIX_FMT_RGB32;
        rgb->width = frame->width;
        rgb->height = frame->height;
        if (!scaler || av_frame_get_buffer(rgb.get(), 0) < 0)
          return;
        sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, rgb->data,
                  rgb->linesize);
        // The inner QImage only borrows the frame's buffer, which the unref below gives up; copy()
        // makes the picture own its pixels.
        const QImage image =
            QImage(rgb->data[0], rgb->width, rgb->height, rgb->linesize[0], QImage::Format_RGB32)
                .copy();
        av_frame_unref(rgb.get());
        pictures.append({time, image});
        // One picture can stand for several multiples: at 500 ms, with next at 0.5, a picture at
        // 1.2 s moves next to 1.5. rEveryMs must be above zero for this loop to end.
        while (next <= time + 1e-3)
          next += rEveryMs / 1000.0;
      }
      av_frame_unref(frame.get());
    }
  };
  while (av_read_frame(format.get(), packet.get()) >= 0) {
    if (packet->stream_index == index && avcodec_send_packet(decoder.get(), packet.get()) >= 0)
      take();
    av_packet_unref(packet.get());
  }
  // A null packet starts draining: the decoder hands out the frames it still held back for
  // reordering.
  avcodec_send_packet(decoder.get(), nullptr);
  take();
  return pictures;
}
