/*
 * Measures a media file by decoding its first video and first audio stream. ProbeMedia opens the
 * file, sets up one decoder for each chosen stream, then feeds packets in file order and drains
 * the finished frames into TakeVideo or TakeAudio, which update times, counts and hashes. After
 * the last packet the decoders are flushed, and only then is the final key frame gap computed.
 * Errors come from return codes and from the libav log, which is counted in a process-wide
 * variable, so two probes must not run at once.
 */
#include "MediaProbe.h"

#include <QCryptographicHash>
#include <QFile>
#include <atomic>
#include <cmath>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace {

// Atomic because libav may call the log callback from several threads.
std::atomic<int> gLoggedErrors{0};

void CountErrors(void *rPtr, int rLevel, const char *rFormat, va_list rArgs) {
  // Lower levels are more severe in libav, so this takes in fatal and panic messages too.
  if (rLevel <= AV_LOG_ERROR)
    ++gLoggedErrors;
  av_log_default_callback(rPtr, rLevel, rFormat, rArgs);
}

struct tDecoderR {
  AVCodecContext *fCodec = nullptr;
  // avcodec_free_context accepts a null context, so slots without a decoder need no check.
  ~tDecoderR() { avcodec_free_context(&fCodec); }
};

double Seconds(int64_t rTs, AVRational rBase) {
  // A missing timestamp counts as 0; otherwise ticks times the time base, for example 90000 ticks
  // at 1/90000 give 1 second.
  return rTs == AV_NOPTS_VALUE ? 0.0 : rTs * av_q2d(rBase);
}

void TakeVideo(tStreamProbeR &rProbe, const AVFrame *rFrame, AVRational rBase) {
  const double pts = Seconds(rFrame->best_effort_timestamp, rBase);
  if (rProbe.fFrames == 0)
    rProbe.fStart = pts;
  ++rProbe.fFrames;
  // The last picture lasts one nominal frame: at 25 fps a picture at 9.96 s ends at 10.0 s. With
  // no known rate the end is its own timestamp.
  rProbe.fEnd = pts + (rProbe.fFrameRate > 0 ? 1.0 / rProbe.fFrameRate : 0);
  QCryptographicHash hash(QCryptographicHash::Md5);
  int64_t luma = 0;
  for (int y = 0; y < rFrame->height; ++y) {
    const uint8_t *line = rFrame->data[0] + y * rFrame->linesize[0];
    // Takes only the visible width of each row, since linesize may include padding whose content
    // would make equal pictures hash differently. Only the first plane goes in.
    hash.addData(QByteArrayView(reinterpret_cast<const char *>(line), rFrame->width));
    for (int x = 0; x < rFrame->width; ++x)
      luma += line[x];
  }
  const double mean = double(luma) / (double(rFrame->width) * rFrame->height);
  if (rProbe.fFirstBright < 0 && mean > 128)
    rProbe.fFirstBright = pts;
  rProbe.fHashes.append(hash.result());
}

void TakeAudio(tStreamProbeR &rProbe, const AVFrame *rFrame, AVRational rBase) {
  // Audio is gapless: after the first frame, time runs with the samples
  // (ASF leaves most audio frames without a timestamp).
  if (rProbe.fSamples == 0)
    rProbe.fStart = Seconds(rFrame->best_effort_timestamp, rBase);
  // Start plus samples so far: at 48000 Hz, after one frame of 1024 samples, the next begins about
  // 0.0213 s later.
  const double pts = rProbe.fStart + double(rProbe.fSamples) / rFrame->sample_rate;
  rProbe.fSamples += rFrame->nb_samples;
  rProbe.fEnd = pts + double(rFrame->nb_samples) / rFrame->sample_rate;
  QCryptographicHash hash(QCryptographicHash::Md5);
  const bool planar = av_sample_fmt_is_planar(AVSampleFormat(rFrame->format));
  const int channels = rFrame->ch_layout.nb_channels;
  const int bytes = av_get_bytes_per_sample(AVSampleFormat(rFrame->format));
  // Planar audio has one buffer a channel, interleaved audio a single one for all. For 1024 stereo
  // samples of 16 bits that is two passes of 2048 bytes or one of 4096.
  for (int c = 0; c < (planar ? channels : 1); ++c)
    hash.addData(QByteArrayView(reinterpret_cast<const char *>(rFrame->extended_data[c]),
                                rFrame->nb_samples * bytes * (planar ? 1 : channels)));
  rProbe.fHashes.append(hash.result());
  if (rProbe.fFirstLoud >= 0)
    return;
  for (int i = 0; i < rFrame->nb_samples; ++i) {
    for (int c = 0; c < channels; ++c) {
      double v = 0;
      const int index = planar ? i : i * channels + c;
      const uint8_t *data = rFrame->extended_data[planar ? c : 0];
      switch (rFrame->format) {
      case AV_SAMPLE_FMT_FLTP:
      case AV_SAMPLE_FMT_FLT:
        v = reinterpret_cast<const float *>(data)[index];
        break;
      case AV_SAMPLE_FMT_S16P:
      case AV_SAMPLE_FMT_S16:
        v = reinterpret_cast<const int16_t *>(data)[index] / 32768.0;
        break;
      // Other sample formats leave v at 0, so they never set fFirstLoud.
      default:
        break;
      }
      if (std::fabs(v) > 0.5) {
        rProbe.fFirstLoud = pts + double(i) / rFrame->sample_rate;
        return;
      }
    }
  }
}

} // namespace

tMediaProbeR ProbeMedia(const QString &rPath) {
  tMediaProbeR result;
  gLoggedErrors = 0;
  av_log_set_callback(&CountErrors);
  AVFormatContext *format = nullptr;
  const QByteArray path = QFile::encodeName(rPath);
  if (avformat_open_input(&format, path.constData(), nullptr, nullptr) < 0)
    return result;
  // Declared before the decoders, so on return they are freed first and the input is closed last.
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext *)> guard(
      format, [](AVFormatContext *p) { avformat_close_input(&p); });
  if (avformat_find_stream_info(format, nullptr) < 0)
    return result;
  result.fOpened = true;
  result.fFormat = format->iformat->name;
  result.fDuration = format->duration == AV_NOPTS_VALUE ? 0 : format->duration / 1e6;

  tDecoderR decoders[16];
  tStreamProbeR *probes[16] = {};
  double lastKey[16];
  for (unsigned i = 0; i < format->nb_streams && i < 16; ++i) {
    AVStream *stream = format->streams[i];
    const AVCodecParameters *par = stream->codecpar;
    tStreamProbeR *probe = nullptr;
    if (par->codec_type == AVMEDIA_TYPE_VIDEO && !result.fVideo.fPresent)
      probe = &result.fVideo;
    else if (par->codec_type == AVMEDIA_TYPE_AUDIO && !result.fAudio.fPresent)
      probe = &result.fAudio;
    if (!probe)
      continue;
    probe->fPresent = true;
    probe->fCodec = avcodec_get_name(par->codec_id);
    probe->fWidth = par->width;
    probe->fHeight = par->height;
    // A zero numerator means the average rate is unknown.
    const AVRational rate =
        stream->avg_frame_rate.num ? stream->avg_frame_rate : stream->r_frame_rate;
    probe->fFrameRate = rate.den ? av_q2d(rate) : 0;
    probe->fSampleRate = par->sample_rate;
    probe->fChannels = par->ch_layout.nb_channels;
    probe->fBitRate = par->bit_rate;
    const AVCodec *codec = avcodec_find_decoder(par->codec_id);
    // Without a decoder the stream stays marked present, but with no frames and no error counted
    // here.
    if (!codec)
      continue;
    decoders[i].fCodec = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoders[i].fCodec, par);
    // Asks the decoder to check checksums, bitstream and buffer sizes, so that damage shows up as
    // errors.
    decoders[i].fCodec->err_recognition = AV_EF_CRCCHECK | AV_EF_BITSTREAM | AV_EF_BUFFER;
    decoders[i].fCodec->thread_count = 1;
    if (avcodec_open2(decoders[i].fCodec, codec, nullptr) < 0) {
      ++result.fErrors;
      continue;
    }
    // Set only once the decoder is open; the later loops use decoders[i] and lastKey[i] only where
    // this is not null.
    probes[i] = probe;
    lastKey[i] = -1;
  }

  AVPacket *packet = av_packet_alloc();
  AVFrame *frame = av_frame_alloc();
  auto drain = [&](unsigned rIndex) {
    AVStream *stream = format->streams[rIndex];
    for (;;) {
      const int rc = avcodec_receive_frame(decoders[rIndex].fCodec, frame);
      // EAGAIN means the decoder wants another packet, EOF that it is fully flushed; neither is an
      // error.
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
        return;
      if (rc < 0) {
        ++result.fErrors;
        return;
      }
      if (probes[rIndex] == &result.fVideo)
        TakeVideo(result.fVideo, frame, stream->time_base);
      else
        TakeAudio(result.fAudio, frame, stream->time_base);
      av_frame_unref(frame);
    }
  };
  for (;;) {
    const int rc = av_read_frame(format, packet);
    if (rc == AVERROR_EOF)
      break;
    if (rc < 0) {
      ++result.fErrors;
      break;
    }
    const unsigned index = packet->stream_index;
    if (index < 16 && probes[index]) {
      if (probes[index] == &result.fVideo && (packet->flags & AV_PKT_FLAG_KEY)) {
        const double t = Seconds(packet->pts, format->streams[index]->time_base);
        // Key frames at 0, 2 and 5 s give a largest gap of 3; the -1 start value keeps the first
        // one from counting.
        if (lastKey[index] >= 0)
          result.fVideo.fMaxKeyGap = std::max(result.fVideo.fMaxKeyGap, t - lastKey[index]);
        lastKey[index] = t;
      }
      if (avcodec_send_packet(decoders[index].fCodec, packet) < 0)
        ++result.fErrors;
      // Draining after each packet empties the decoder's output, so that it can take the next
      // packet.
      drain(index);
    }
    av_packet_unref(packet);
  }
  for (unsigned i = 0; i < 16; ++i)
    if (probes[i]) {
      // A null packet starts the flush, which releases pictures held back for reordering. It must
      // come before the gap check below, which needs the final fEnd.
      avcodec_send_packet(decoders[i].fCodec, nullptr);
      drain(i);
    }
  // The last key frame to the end also counts as a gap.
  for (unsigned i = 0; i < 16; ++i)
    if (probes[i] == &result.fVideo && lastKey[i] >= 0 && result.fVideo.fFrameRate > 0)
      result.fVideo.fMaxKeyGap =
          std::max(result.fVideo.fMaxKeyGap,
                   result.fVideo.fEnd - 1.0 / result.fVideo.fFrameRate - lastKey[i]);
  av_frame_free(&frame);
  av_packet_free(&packet);
  // One fault can count twice, by return code and by log message, so zero is more telling than the
  // exact number.
  result.fErrors += gLoggedErrors;
  av_log_set_callback(&av_log_default_callback);
  return result;
}
