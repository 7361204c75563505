#include "AudioDecoder.h"

#include "base/ErrorText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace {
using tClockR = std::chrono::steady_clock;

// Demuxers of audio containers that stand alone. Playlists and reference
// formats (hls, dash, concat, imf and the like) are left out: they open
// other files named inside them, and a live playlist waits for ever.
constexpr const char *cMusicFormats = "mp3,wav,w64,flac,ogg,mov,asf,matroska,aac,aiff,au,caf,ape,"
                                      "wv,tta,mpc,mpc8,ac3,eac3,dts,truehd,mlp,tak,dsf,amr,xwma,"
                                      "voc,avi,mpeg,mpegts";
// The bytes looked at to tell the format, and the bytes and stream time
// read to learn the stream's parameters.
constexpr int cFormatProbeBytes = 1 << 20;
constexpr const char *cProbeBytes = "2000000";
constexpr const char *cProbeMicroseconds = "3000000";

struct tIoCloseR {
  void operator()(AVIOContext *p) const { avio_closep(&p); }
};
struct tDictionaryR {
  AVDictionary *f = nullptr;
  ~tDictionaryR() { av_dict_free(&f); }
};
struct tFormatCloseR {
  void operator()(AVFormatContext *p) const { avformat_close_input(&p); }
};
struct tCodecFreeR {
  void operator()(AVCodecContext *p) const { avcodec_free_context(&p); }
};
struct tPacketFreeR {
  void operator()(AVPacket *p) const { av_packet_free(&p); }
};
struct tFrameFreeR {
  void operator()(AVFrame *p) const { av_frame_free(&p); }
};
struct tSwrFreeR {
  void operator()(SwrContext *p) const { swr_free(&p); }
};
struct tLayoutR {
  AVChannelLayout f{};
  ~tLayoutR() { av_channel_layout_uninit(&f); }
};

// "cannot open "NAME": REASON", with the reason kept apart for messages that
// name the file in their own way.
tMusicFileErrorC fileError(const std::string &rShown, const char *rWhat, const QString &rReason) {
  return tMusicFileErrorC(std::string(rWhat) + " \"" + rShown + "\": " + rReason.toStdString(),
                          rReason);
}

// Unspecified orders get the default layout of their channel count, so that
// a converter with equal counts on both sides never remixes.
void copyLayout(AVChannelLayout &rTo, const AVChannelLayout &rFrom) {
  av_channel_layout_uninit(&rTo);
  if (rFrom.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_check(&rFrom) == 0)
    av_channel_layout_default(&rTo, rFrom.nb_channels);
  else
    av_channel_layout_copy(&rTo, &rFrom);
}
} // namespace

void ShowDecoderMessages(bool rShow) {
  av_log_set_level(rShow ? AV_LOG_INFO : AV_LOG_QUIET);
}

struct tAudioDecoderC::tImplR {
  std::string fShown; // the file's name in messages
  std::chrono::milliseconds fStallLimit{};
  tClockR::time_point fDeadline;
  AVIOInterruptCB fInterrupt{&tImplR::interrupted, this};
  // The input outlives the format context that reads it.
  std::unique_ptr<AVIOContext, tIoCloseR> fIo;
  std::unique_ptr<AVFormatContext, tFormatCloseR> fFormat;
  std::unique_ptr<AVCodecContext, tCodecFreeR> fCodec;
  std::unique_ptr<AVPacket, tPacketFreeR> fPacket{av_packet_alloc()};
  std::unique_ptr<AVFrame, tFrameFreeR> fFrame{av_frame_alloc()};
  std::unique_ptr<SwrContext, tSwrFreeR> fSwr;
  int fStream = -1;
  bool fDraining = false; // the decoder was sent its end of stream
  bool fFinished = false;
  int fRejected = 0;

  // Output format, fixed by the first decoded frame.
  bool fFormatKnown = false;
  int fOutRate = 0;
  tLayoutR fOutLayout;
  AVSampleFormat fOutFormat = AV_SAMPLE_FMT_S16;
  // What the converter was made for.
  int fInRate = 0;
  tLayoutR fInLayout;
  int fInFormat = -1;
  std::vector<uint8_t> fOut;
  int fOutFrames = 0;

  static int interrupted(void *rSelf) {
    return tClockR::now() >= static_cast<tImplR *>(rSelf)->fDeadline ? 1 : 0;
  }
  // Gives the next FFmpeg step its time.
  void startStep() { fDeadline = tClockR::now() + fStallLimit; }
  // The message for a failed step: the stall limit when the interrupt ended
  // it, else FFmpeg's own reason.
  tMusicFileErrorC failure(const char *rWhat, int rCode) const {
    QString reason;
    if (rCode == AVERROR_EXIT)
      reason = QStringLiteral("it took too long: nothing could be read for %1 seconds")
                   .arg(double(fStallLimit.count()) / 1000.0);
    else if ((rCode == AVERROR_INVALIDDATA || rCode == AVERROR(EINVAL)) &&
             std::string_view(rWhat) == "cannot open")
      // The format could not be told from the bytes.
      reason = QStringLiteral("it is not a music file, or it is damaged");
    else
      reason = MediaErrorText(rCode, tFileActionE::eRead);
    return fileError(fShown, rWhat, reason);
  }

  int bytesPerFrame() const {
    return fOutLayout.f.nb_channels * av_get_bytes_per_sample(fOutFormat);
  }

  void appendConverted(const uint8_t **rIn, int rInFrames) {
    const int room = swr_get_out_samples(fSwr.get(), rInFrames);
    if (room <= 0)
      return;
    fOut.resize(size_t(fOutFrames + room) * bytesPerFrame());
    uint8_t *out = fOut.data() + size_t(fOutFrames) * bytesPerFrame();
    const int got = swr_convert(fSwr.get(), &out, room, rIn, rInFrames);
    if (got > 0)
      fOutFrames += got;
  }

  void prepareConverter(const AVFrame &rFrame) {
    if (!fFormatKnown) {
      fFormatKnown = true;
      fOutRate = rFrame.sample_rate;
      copyLayout(fOutLayout.f, rFrame.ch_layout);
      const auto in = static_cast<AVSampleFormat>(rFrame.format);
      fOutFormat = (in == AV_SAMPLE_FMT_U8 || in == AV_SAMPLE_FMT_U8P) ? AV_SAMPLE_FMT_U8
                                                                       : AV_SAMPLE_FMT_S16;
    }
    tLayoutR layout;
    copyLayout(layout.f, rFrame.ch_layout);
    if (fSwr && fInRate == rFrame.sample_rate && fInFormat == rFrame.format &&
        av_channel_layout_compare(&fInLayout.f, &layout.f) == 0)
      return;
    // A stream that changes its format midway is converted to the first
    // format; what the old converter still holds comes out first.
    if (fSwr)
      appendConverted(nullptr, 0);
    SwrContext *swr = nullptr;
    if (swr_alloc_set_opts2(&swr, &fOutLayout.f, fOutFormat, fOutRate, &layout.f,
                            static_cast<AVSampleFormat>(rFrame.format), rFrame.sample_rate, 0,
                            nullptr) < 0 ||
        swr_init(swr) < 0) {
      swr_free(&swr);
      throw std::runtime_error("cannot convert the decoded sound");
    }
    fSwr.reset(swr);
    fInRate = rFrame.sample_rate;
    fInFormat = rFrame.format;
    copyLayout(fInLayout.f, layout.f);
  }

  // Sends the next packet of the audio stream, or the end of the stream when
  // the file has no more. False once everything was sent.
  bool feed() {
    if (fDraining)
      return false;
    for (int again = 0;;) {
      startStep();
      const int read = av_read_frame(fFormat.get(), fPacket.get());
      if (read == AVERROR(EAGAIN) && ++again < 1000)
        continue;
      if (read == AVERROR_EXIT)
        throw failure("reading stalled in", read);
      if (read < 0) {
        // The end of the file, or a read error that ends it: either way
        // what the decoder still holds comes out.
        avcodec_send_packet(fCodec.get(), nullptr);
        fDraining = true;
        return true;
      }
      if (fPacket->stream_index != fStream) {
        av_packet_unref(fPacket.get());
        continue;
      }
      const int sent = avcodec_send_packet(fCodec.get(), fPacket.get());
      av_packet_unref(fPacket.get());
      if (sent < 0 && sent != AVERROR(EAGAIN))
        ++fRejected;
      return true;
    }
  }
};

tAudioDecoderC::tAudioDecoderC(const QString &rPath, std::chrono::milliseconds rStallLimit)
    : fImpl(std::make_unique<tImplR>()) {
  static std::once_flag capped;
  std::call_once(capped, [] { av_max_alloc(cMaxAllocation); });
  tImplR &d = *fImpl;
  d.fShown = QDir::toNativeSeparators(rPath).toStdString();
  d.fStallLimit = rStallLimit;
  if (!d.fPacket || !d.fFrame)
    throw std::runtime_error("out of memory");
  // A FIFO or a device would block in open() or never end.
  const QFileInfo info(rPath);
  if (info.exists() && !info.isFile())
    throw fileError(d.fShown, "cannot open", "not a regular file");
  if (info.isFile() && info.size() == 0)
    throw fileError(d.fShown, "cannot open", "the file is empty");

  // "file:" keeps a name with a colon from being read as a protocol; the
  // whitelists keep FFmpeg from reaching anything but this file.
  const QByteArray url = "file:" + QFile::encodeName(rPath);
  d.startStep();
  AVIOContext *io = nullptr;
  tDictionaryR ioOptions;
  av_dict_set(&ioOptions.f, "protocol_whitelist", "file", 0);
  int code = avio_open2(&io, url.constData(), AVIO_FLAG_READ, &d.fInterrupt, &ioOptions.f);
  if (code < 0)
    throw d.failure("cannot open", code);
  d.fIo.reset(io);
  const AVInputFormat *input = nullptr;
  code = av_probe_input_buffer2(io, &input, url.constData(), nullptr, 0, cFormatProbeBytes);
  if (code < 0)
    throw d.failure("cannot open", code);
  if (av_match_list(input->name, cMusicFormats, ',') <= 0)
    throw fileError(d.fShown, "cannot open",
                    QStringLiteral("not a music file (%1)")
                        .arg(QString::fromUtf8(input->long_name ? input->long_name : input->name)));

  AVFormatContext *format = avformat_alloc_context();
  if (!format)
    throw std::runtime_error("out of memory");
  format->pb = io;
  format->interrupt_callback = d.fInterrupt;
  tDictionaryR options;
  av_dict_set(&options.f, "protocol_whitelist", "file", 0);
  av_dict_set(&options.f, "format_whitelist", cMusicFormats, 0);
  av_dict_set(&options.f, "probesize", cProbeBytes, 0);
  av_dict_set(&options.f, "analyzeduration", cProbeMicroseconds, 0);
  d.startStep();
  // Frees the context itself when it fails.
  code = avformat_open_input(&format, url.constData(), input, &options.f);
  if (code < 0)
    throw d.failure("cannot open", code);
  d.fFormat.reset(format);
  d.startStep();
  code = avformat_find_stream_info(format, nullptr);
  if (code < 0)
    throw d.failure("cannot read", code);
  const AVCodec *codec = nullptr;
  d.fStream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (d.fStream < 0 || !codec)
    throw tMusicFileErrorC("\"" + d.fShown + "\" holds no sound that can be decoded",
                           QStringLiteral("it holds no sound"));
  for (unsigned i = 0; i < format->nb_streams; ++i)
    if (int(i) != d.fStream)
      format->streams[i]->discard = AVDISCARD_ALL;
  AVStream *stream = format->streams[d.fStream];
  d.fCodec.reset(avcodec_alloc_context3(codec));
  if (!d.fCodec || avcodec_parameters_to_context(d.fCodec.get(), stream->codecpar) < 0)
    throw tMusicFileErrorC("cannot decode the sound of \"" + d.fShown + "\"",
                           QStringLiteral("its sound cannot be decoded here"));
  d.fCodec->pkt_timebase = stream->time_base;
  if (avcodec_open2(d.fCodec.get(), codec, nullptr) < 0)
    throw tMusicFileErrorC("cannot decode the sound of \"" + d.fShown + "\"",
                           QStringLiteral("its sound cannot be decoded here"));
}

tAudioDecoderC::~tAudioDecoderC() = default;

int tAudioDecoderC::DurationMs() const {
  const AVFormatContext *format = fImpl->fFormat.get();
  int64_t ms = 0;
  if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
    ms = av_rescale_rnd(format->duration, 1000, AV_TIME_BASE, AV_ROUND_DOWN);
  } else {
    const AVStream *stream = format->streams[fImpl->fStream];
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
      ms = av_rescale_rnd(stream->duration, int64_t(stream->time_base.num) * 1000,
                          stream->time_base.den, AV_ROUND_DOWN);
  }
  return int(std::min<int64_t>(ms, std::numeric_limits<int>::max()));
}

int64_t tAudioDecoderC::DeclaredFrames() const {
  const AVFormatContext *format = fImpl->fFormat.get();
  const int rate = fImpl->fCodec->sample_rate;
  if (rate <= 0 || format->duration == AV_NOPTS_VALUE || format->duration <= 0 ||
      format->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE)
    return -1;
  return av_rescale(format->duration, rate, AV_TIME_BASE);
}

int tAudioDecoderC::RejectedPackets() const {
  return fImpl->fRejected;
}

bool tAudioDecoderC::Next(tPcmBlockR &rBlock) {
  tImplR &d = *fImpl;
  d.fOutFrames = 0;
  while (!d.fFinished && d.fOutFrames == 0) {
    const int received = avcodec_receive_frame(d.fCodec.get(), d.fFrame.get());
    if (received == 0) {
      if (d.fFrame->nb_samples > 0) {
        d.prepareConverter(*d.fFrame);
        d.appendConverted(const_cast<const uint8_t **>(d.fFrame->extended_data),
                          d.fFrame->nb_samples);
      }
      av_frame_unref(d.fFrame.get());
    } else {
      // Needs input (or refused a frame of a broken stream): feed it on,
      // until the decoder has given out everything after its end of stream.
      if (received != AVERROR(EAGAIN) && received != AVERROR_EOF)
        ++d.fRejected;
      if (received == AVERROR_EOF || !d.feed()) {
        if (d.fSwr)
          d.appendConverted(nullptr, 0);
        d.fFinished = true;
      }
    }
  }
  if (d.fOutFrames == 0)
    return false;
  rBlock.fData = d.fOut.data();
  rBlock.fFrames = d.fOutFrames;
  rBlock.fSampleRate = d.fOutRate;
  rBlock.fChannels = d.fOutLayout.f.nb_channels;
  rBlock.fBitsPerSample = 8 * av_get_bytes_per_sample(d.fOutFormat);
  return true;
}

QString MusicOpenProblem(const QString &rPath) {
  try {
    tAudioDecoderC decoder(rPath);
    return {};
  } catch (const tMusicFileErrorC &rError) {
    return rError.Reason();
  } catch (const std::exception &rError) {
    return QString::fromUtf8(rError.what());
  }
}
