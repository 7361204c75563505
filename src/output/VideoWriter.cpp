#include "VideoWriter.h"

#include "PictureConverter.h"
#include "WriterErrors.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace {

// avformat_free_context does not close the output file, so that happens here first. avio_closep
// also nulls pb, which keeps a file already closed by Finish or Abort from being closed twice.
struct tFormatDeleterR {
  void operator()(AVFormatContext *p) const {
    if (p) {
      if (p->pb)
        avio_closep(&p->pb);
      avformat_free_context(p);
    }
  }
};
// FFmpeg's free functions take the address of a pointer in order to null it; in these deleters
// that is just the parameter's own copy.
struct tCodecDeleterR {
  void operator()(AVCodecContext *p) const { avcodec_free_context(&p); }
};
struct tFrameDeleterR {
  void operator()(AVFrame *p) const { av_frame_free(&p); }
};
struct tPacketDeleterR {
  void operator()(AVPacket *p) const { av_packet_free(&p); }
};
struct tSwrDeleterR {
  void operator()(SwrContext *p) const { swr_free(&p); }
};
struct tFifoDeleterR {
  void operator()(AVAudioFifo *p) const { av_audio_fifo_free(p); }
};

// Adds one and clears the lowest bit: 853 becomes 854, while 854 goes to 855 and back to 854.
int EvenUp(int rValue) {
  return (rValue + 1) & ~1;
}

namespace fs = std::filesystem;

// Longest file name the common file systems take, in bytes (Linux) or UTF-16
// units (Windows); the native encoding's length bounds both.
constexpr qsizetype cNameMax = 255;

// Uses wide characters on Windows and Qt's file name encoding elsewhere, so the path names the
// same file that QFile would open.
fs::path NativePath(const QString &rPath) {
#ifdef _WIN32
  return fs::path(rPath.toStdWString());
#else
  return fs::path(QFile::encodeName(rPath).toStdString());
#endif
}

// Why rTarget must not be replaced by the finished video, or an empty text
// when it is missing or a regular file (through a symbolic link, too). The
// final rename would put a regular file in place of a folder, a pipe or a
// device node.
QString TargetProblem(const QString &rTarget, int &rCode) {
  std::error_code error;
  const fs::file_type type = fs::status(NativePath(rTarget), error).type();
  rCode = AVERROR(EEXIST);
  switch (type) {
  case fs::file_type::not_found:
  case fs::file_type::regular:
    return {};
  case fs::file_type::directory:
    rCode = AVERROR(EISDIR);
    return "it is a folder, not a regular file";
  case fs::file_type::fifo:
    return "it is a pipe (FIFO), not a regular file";
  case fs::file_type::block:
  case fs::file_type::character:
    return "it is a device, not a regular file";
  case fs::file_type::socket:
    return "it is a socket, not a regular file";
  default:
    break;
  }
  if (!error)
    return "it is not a regular file";
  // The target could not even be looked at (a folder on its path that
  // cannot be searched): said in the words of every other file message, and
  // not as a refusal to replace something.
  rCode = AVERROR(error.value());
  return {};
}

// A hidden name beside rTarget, unique to this process and writer, that
// fits the file system however long the target's own name is.
QString TemporaryName(const QString &rTarget) {
  // Tells apart several writers in one process; the process id in the suffix tells apart programs
  // running side by side.
  static std::atomic<int> sCount{0};
  const QFileInfo target(rTarget);
  const QString suffix =
      QString(".%1.%2.part").arg(QCoreApplication::applicationPid()).arg(++sCount);
  // For the target clip.mp4, process 812 and the first writer the result is .clip.mp4.812.1.part
  // in the same folder.
  QString name = "." + target.fileName();
  // Only the target's part is shortened, because the suffix makes the name unique. The length is
  // taken after encoding, as one character may need several bytes; the leading dot always stays.
  while (name.size() > 1 && QFile::encodeName(name + suffix).size() > cNameMax)
    name.chop(1);
  return target.absolutePath() + "/" + name + suffix;
}

} // namespace

struct tVideoWriterC::tStateR {
  std::unique_ptr<AVFormatContext, tFormatDeleterR> fFormat;
  std::unique_ptr<AVCodecContext, tCodecDeleterR> fVideoCodec, fAudioCodec;
  // Both streams belong to fFormat and are freed with it.
  AVStream *fVideoStream = nullptr, *fAudioStream = nullptr;
  // Pictures handed over as QImages are converted here.
  std::unique_ptr<tPictureConverterC> fConverter;
  std::unique_ptr<tVideoFrameC> fPicture;
  std::unique_ptr<SwrContext, tSwrDeleterR> fResampler;
  std::unique_ptr<AVAudioFifo, tFifoDeleterR> fFifo;
  std::unique_ptr<AVFrame, tFrameDeleterR> fAudioFrame;
  std::unique_ptr<AVPacket, tPacketDeleterR> fPacket;
  bool fAudioStarted = false, fVideoStarted = false, fFinished = false;
  // Format of the incoming PCM; the defaults apply when StartAudio is not called.
  int fInBits = 16, fInChannels = 2, fInRate = 44100;
  // Size and rate as given to StartVideo; the encoded size below can differ from it.
  int fWidth = 0, fHeight = 0, fFrameRate = 0;
  int fOutWidth = 0, fOutHeight = 0;
  // The next time stamp of each stream in its encoder's time base: pictures for video, samples per
  // channel for audio.
  int64_t fVideoCount = 0, fAudioCount = 0;
  // Resampler output, kept between calls. It is an array of plane pointers with all samples in one
  // block behind the first, so element 0 is freed before the array itself.
  uint8_t **fConverted = nullptr;
  // Room in fConverted, in samples per channel.
  int fConvertedCapacity = 0;

  ~tStateR() {
    if (fConverted) {
      av_freep(&fConverted[0]);
      av_freep(&fConverted);
    }
  }
};

tVideoWriterC::tVideoWriterC(bool rUseLocal)
    : tVideoWriterC(rUseLocal ? eProfileLocal : eProfileUpload) {}

tVideoWriterC::tVideoWriterC(tVideoProfileE rProfile) : fProfile(rProfile), fState(new tStateR) {}

tVideoWriterC::~tVideoWriterC() {
  // fFinished is set only after the rename, so a Finish that threw part-way is cleaned up here
  // too.
  if (!fState->fFinished)
    Abort();
}

void tVideoWriterC::SetFileName(const QString &rFileName) {
  fFileName = rFileName;
  fContainer = ContainerFor(fProfile, rFileName);
}

// Zero until StartVideo has run OpenVideo, which decides the size; a converter for PushFrame can
// be made only after that.
int tVideoWriterC::OutputWidth() const {
  return fState->fOutWidth;
}
int tVideoWriterC::OutputHeight() const {
  return fState->fOutHeight;
}

void tVideoWriterC::StartAudio(int rBitsPerSample, int rChannels, int rSampleRate, int) {
  if ((rBitsPerSample != 8 && rBitsPerSample != 16) || rChannels < 1 || rChannels > 6 ||
      rSampleRate <= 0)
    ThrowConfigure(fFileName, fContainer, AVERROR(EINVAL));
  fState->fInBits = rBitsPerSample;
  fState->fInChannels = rChannels;
  fState->fInRate = rSampleRate;
  fState->fAudioStarted = true;
}

void tVideoWriterC::StartVideo(int rWidth, int rHeight, int rFrameRate) {
  if (rWidth <= 0 || rHeight <= 0 || rFrameRate <= 0)
    ThrowConfigure(fFileName, fContainer, AVERROR(EINVAL));
  if (fFileName.isEmpty())
    ThrowCreate(fFileName, AVERROR(EINVAL), "no file name was given");
  CheckTarget();
  // A link to a file stays a link: the video replaces the file it names.
  const QFileInfo target(fFileName);
  fTarget = target.isSymLink() && target.exists() ? target.canonicalFilePath() : fFileName;
  fState->fWidth = rWidth;
  fState->fHeight = rHeight;
  fState->fFrameRate = rFrameRate;
  OpenFile();
  fState->fVideoStarted = true;
}

void tVideoWriterC::CheckTarget() const {
  int code = 0;
  const QString problem = TargetProblem(fFileName, code);
  if (!problem.isEmpty())
    ThrowCreate(fFileName, code, problem + "; only a missing or regular file is replaced");
  else if (code != AVERROR(EEXIST))
    ThrowCreate(fFileName, code, {});
}

void tVideoWriterC::OpenFile() {
  tStateR &s = *fState;
  const char *formatName = fContainer == eMp4 ? "mp4" : "asf";
  AVFormatContext *format = nullptr;
  int rc = avformat_alloc_output_context2(&format, nullptr, formatName, nullptr);
  if (rc < 0 || !format)
    ThrowConfigure(fFileName, fContainer, rc);
  s.fFormat.reset(format);

  OpenVideo();
  OpenAudio();

  // A unique name beside the target, so the rename at the end stays on one
  // file system and never exposes a half-written file.
  fTempName = TemporaryName(fTarget);
  const QByteArray tempPath = QFile::encodeName(fTempName);
  // The MP4 muxer reopens the file by this name to move its index up front.
  av_freep(&format->url);
  format->url = av_strdup(tempPath.constData());
  rc = avio_open(&format->pb, tempPath.constData(), AVIO_FLAG_WRITE);
  if (rc < 0) {
    fTempName.clear();
    ThrowCreate(fFileName, rc);
  }
  AVDictionary *options = nullptr;
  if (fContainer == eMp4)
    av_dict_set(&options, "movflags", "+faststart", 0);
  else
    // The sound's lead-in (OpenAudio) stands before time 0, inside the
    // file's preroll; shifting every stream to make it non-negative would
    // start the pictures that much late.
    format->avoid_negative_ts = AVFMT_AVOID_NEG_TS_DISABLED;
  rc = avformat_write_header(format, &options);
  av_dict_free(&options);
  if (rc < 0)
    ThrowConfigure(fFileName, fContainer, rc);
}

void tVideoWriterC::OpenVideo() {
  tStateR &s = *fState;
  const tVideoProfileR &profile = VideoProfile(fProfile);
  const char *codecName = fContainer == eMp4 ? "libx264" : profile.fVideoCodec;
  const AVCodec *codec = avcodec_find_encoder_by_name(codecName);
  if (!codec)
    ThrowConfigure(fFileName, fContainer, AVERROR_ENCODER_NOT_FOUND);
  s.fVideoStream = avformat_new_stream(s.fFormat.get(), nullptr);
  if (!s.fVideoStream)
    ThrowConfigure(fFileName, fContainer, AVERROR(ENOMEM));
  s.fVideoCodec.reset(avcodec_alloc_context3(codec));
  AVCodecContext *c = s.fVideoCodec.get();
  if (!c)
    ThrowConfigure(fFileName, fContainer, AVERROR(ENOMEM));

  if (fContainer == eMp4) {
    // H.264 in 4:2:0 needs even sizes; an odd side grows by one line.
    s.fOutWidth = EvenUp(s.fWidth);
    s.fOutHeight = EvenUp(s.fHeight);
    av_opt_set(c->priv_data, "preset", profile.fPreset, 0);
    if (profile.fH264) {
      // An average rate with a bounded peak, so that a file's size is known
      // from its length and players on phones keep up.
      c->bit_rate = profile.fVideoBitRate;
      c->rc_max_rate = profile.fVideoBitRate * 3 / 2;
      c->rc_buffer_size = profile.fVideoBitRate * 2;
    } else {
      av_opt_set(c->priv_data, "crf", "20", 0);
    }
  } else {
    s.fOutWidth = profile.fWidth;
    s.fOutHeight = profile.fHeight;
    c->bit_rate = profile.fVideoBitRate;
    c->max_b_frames = 0;
  }
  c->width = s.fOutWidth;
  c->height = s.fOutHeight;
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  c->time_base = AVRational{1, s.fFrameRate};
  c->framerate = AVRational{s.fFrameRate, 1};
  c->sample_aspect_ratio = AVRational{1, 1};
  c->gop_size = profile.fKeyFrameSeconds * s.fFrameRate;
  if (s.fFormat->oformat->flags & AVFMT_GLOBALHEADER)
    c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  int rc = avcodec_open2(c, codec, nullptr);
  if (rc < 0)
    ThrowConfigure(fFileName, fContainer, rc);
  rc = avcodec_parameters_from_context(s.fVideoStream->codecpar, c);
  if (rc < 0)
    ThrowConfigure(fFileName, fContainer, rc);
  s.fVideoStream->time_base = c->time_base;
  s.fVideoStream->avg_frame_rate = c->framerate;
  s.fVideoStream->sample_aspect_ratio = c->sample_aspect_ratio;
  s.fPacket.reset(av_packet_alloc());
  if (!s.fPacket)
    ThrowConfigure(fFileName, fContainer, AVERROR(ENOMEM));
}

void tVideoWriterC::OpenAudio() {
  tStateR &s = *fState;
  const tVideoProfileR &profile = VideoProfile(fProfile);
  const AVCodec *codec = avcodec_find_encoder_by_name(fContainer == eMp4 ? "aac" : "wmav2");
  if (!codec)
    ThrowConfigure(fFileName, fContainer, AVERROR_ENCODER_NOT_FOUND);
  s.fAudioStream = avformat_new_stream(s.fFormat.get(), nullptr);
  if (!s.fAudioStream)
    ThrowConfigure(fFileName, fContainer, AVERROR(ENOMEM));
  s.fAudioCodec.reset(avcodec_alloc_context3(codec));
  AVCodecContext *c = s.fAudioCodec.get();
  if (!c)
    ThrowConfigure(fFileName, fContainer, AVERROR(ENOMEM));
  c->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
  c->sample_rate = profile.fAudioSampleRate;
  av_channel_layout_default(&c->ch_layout, profile.fAudioChannels);
  c->bit_rate = profile.fAudioBitRate;
  c->time_base = AVRational{1, c->sample_rate};
  if (s.fFormat->oformat->flags & AVFMT_GLOBALHEADER)
    c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  int rc = avcodec_open2(c, codec, nullptr);
  if (rc < 0)
    ThrowConfigure(fFileName, fContainer, rc);
  rc = avcodec_parameters_from_context(s.fAudioStream->codecpar, c);
  if (rc < 0)
    ThrowConfigure(fFileName, fContainer, rc);
  s.fAudioStream->time_base = c->time_base;

  // The sound's own format in, the profile's out.
  AVChannelLayout inLayout;
  av_channel_layout_default(&inLayout, s.fInChannels);
  SwrContext *swr = nullptr;
  rc = swr_alloc_set_opts2(&swr, &c->ch_layout, c->sample_fmt, c->sample_rate, &inLayout,
                           s.fInBits == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16, s.fInRate, 0,
                           nullptr);
  av_channel_layout_uninit(&inLayout);
  if (rc < 0)
    ThrowConfigure(fFileName, fContainer, rc);
  s.fResampler.reset(swr);
  rc = swr_init(swr);
  if (rc < 0)
    ThrowConfigure(fFileName, fContainer, rc);

  const int frameSize = c->frame_size > 0 ? c->frame_size : 1024;
  s.fFifo.reset(av_audio_fifo_alloc(c->sample_fmt, c->ch_layout.nb_channels, frameSize * 4));
  s.fAudioFrame.reset(av_frame_alloc());
  if (!s.fFifo || !s.fAudioFrame)
    ThrowConfigure(fFileName, fContainer, AVERROR(ENOMEM));
  if (fContainer == eAsf) {
    // A WMA decoder gives nothing for the first codec frame after its
    // start-up frame, and ASF has no way to say so (MP4's AAC carries its
    // own skip): one frame of silence before time 0 is what it swallows,
    // so the first sound it gives is the video's first sample, at time 0.
    const int lead = frameSize;
    uint8_t **silence = nullptr;
    rc = av_samples_alloc_array_and_samples(&silence, nullptr, c->ch_layout.nb_channels, lead,
                                            c->sample_fmt, 0);
    if (rc < 0)
      ThrowConfigure(fFileName, fContainer, rc);
    av_samples_set_silence(silence, 0, lead, c->ch_layout.nb_channels, c->sample_fmt);
    const int written =
        av_audio_fifo_write(s.fFifo.get(), reinterpret_cast<void **>(silence), lead);
    av_freep(&silence[0]);
    av_freep(&silence);
    if (written < lead)
      ThrowConfigure(fFileName, fContainer, AVERROR(ENOMEM));
    s.fAudioCount = -lead;
  }
}

void tVideoWriterC::SendFrame(AVCodecContext *rCodec, AVStream *rStream, AVFrame *rFrame) {
  tStateR &s = *fState;
  int rc = avcodec_send_frame(rCodec, rFrame);
  if (rc < 0)
    ThrowConfigure(fFileName, fContainer, rc);
  for (;;) {
    rc = avcodec_receive_packet(rCodec, s.fPacket.get());
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
      return;
    if (rc < 0)
      ThrowConfigure(fFileName, fContainer, rc);
    av_packet_rescale_ts(s.fPacket.get(), rCodec->time_base, rStream->time_base);
    s.fPacket->stream_index = rStream->index;
    rc = av_interleaved_write_frame(s.fFormat.get(), s.fPacket.get());
    if (rc < 0)
      ThrowWrite(fFileName, rc);
  }
}

void tVideoWriterC::PushAudio(const void *rData, int rFrames) {
  tStateR &s = *fState;
  if (!s.fVideoStarted || rFrames <= 0)
    return;
  AVCodecContext *c = s.fAudioCodec.get();
  const int capacity = swr_get_out_samples(s.fResampler.get(), rFrames);
  if (capacity > s.fConvertedCapacity) {
    if (s.fConverted) {
      av_freep(&s.fConverted[0]);
      av_freep(&s.fConverted);
    }
    int rc = av_samples_alloc_array_and_samples(&s.fConverted, nullptr, c->ch_layout.nb_channels,
                                                capacity, c->sample_fmt, 0);
    if (rc < 0)
      ThrowConfigure(fFileName, fContainer, rc);
    s.fConvertedCapacity = capacity;
  }
  const uint8_t *in[1] = {static_cast<const uint8_t *>(rData)};
  const int got = swr_convert(s.fResampler.get(), s.fConverted, capacity, in, rFrames);
  if (got < 0)
    ThrowConfigure(fFileName, fContainer, got);
  if (got > 0 &&
      av_audio_fifo_write(s.fFifo.get(), reinterpret_cast<void **>(s.fConverted), got) < got)
    ThrowConfigure(fFileName, fContainer, AVERROR(ENOMEM));
  EncodeAudioFromFifo(false);
}

void tVideoWriterC::EncodeAudioFromFifo(bool rFlush) {
  tStateR &s = *fState;
  AVCodecContext *c = s.fAudioCodec.get();
  const int frameSize = c->frame_size > 0 ? c->frame_size : 1024;
  const bool smallLast = c->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME;
  for (;;) {
    const int available = av_audio_fifo_size(s.fFifo.get());
    if (available == 0 || (available < frameSize && !rFlush))
      return;
    const int take = std::min(available, frameSize);
    AVFrame *f = s.fAudioFrame.get();
    av_frame_unref(f);
    f->format = c->sample_fmt;
    f->sample_rate = c->sample_rate;
    av_channel_layout_copy(&f->ch_layout, &c->ch_layout);
    // Codecs without a short last frame get it padded with silence.
    f->nb_samples = (take < frameSize && !smallLast) ? frameSize : take;
    int rc = av_frame_get_buffer(f, 0);
    if (rc < 0)
      ThrowConfigure(fFileName, fContainer, rc);
    if (f->nb_samples > take)
      av_samples_set_silence(f->extended_data, take, f->nb_samples - take, c->ch_layout.nb_channels,
                             c->sample_fmt);
    if (av_audio_fifo_read(s.fFifo.get(), reinterpret_cast<void **>(f->extended_data), take) < take)
      ThrowConfigure(fFileName, fContainer, AVERROR_BUG);
    f->pts = s.fAudioCount;
    s.fAudioCount += f->nb_samples;
    SendFrame(c, s.fAudioStream, f);
  }
}

void tVideoWriterC::PushPicture(const QImage &rPicture) {
  tStateR &s = *fState;
  if (!s.fVideoStarted)
    return;
  // Made on first use, because the output size is known only after StartVideo and callers of
  // PushFrame need neither object.
  if (!s.fConverter) {
    s.fConverter = std::make_unique<tPictureConverterC>(s.fOutWidth, s.fOutHeight);
    s.fPicture = std::make_unique<tVideoFrameC>();
  }
  s.fConverter->Convert(rPicture, *s.fPicture);
  PushFrame(*s.fPicture);
}

void tVideoWriterC::PushFrame(tVideoFrameC &rFrame) {
  tStateR &s = *fState;
  if (!s.fVideoStarted)
    return;
  AVFrame *f = rFrame.Get();
  if (f->width != s.fOutWidth || f->height != s.fOutHeight || f->format != AV_PIX_FMT_YUV420P)
    ThrowConfigure(fFileName, fContainer, AVERROR(EINVAL));
  f->pts = s.fVideoCount++;
  SendFrame(s.fVideoCodec.get(), s.fVideoStream, f);
}

void tVideoWriterC::Finish() {
  tStateR &s = *fState;
  if (!s.fVideoStarted || s.fFinished)
    return;
  // What the resampler still holds, then whatever is left in the fifo.
  AVCodecContext *c = s.fAudioCodec.get();
  for (;;) {
    const int capacity = std::max(s.fConvertedCapacity, 1);
    if (!s.fConverted) {
      int rc = av_samples_alloc_array_and_samples(&s.fConverted, nullptr, c->ch_layout.nb_channels,
                                                  4096, c->sample_fmt, 0);
      if (rc < 0)
        ThrowConfigure(fFileName, fContainer, rc);
      s.fConvertedCapacity = 4096;
      continue;
    }
    const int got = swr_convert(s.fResampler.get(), s.fConverted, capacity, nullptr, 0);
    if (got < 0)
      ThrowConfigure(fFileName, fContainer, got);
    if (got == 0)
      break;
    if (av_audio_fifo_write(s.fFifo.get(), reinterpret_cast<void **>(s.fConverted), got) < got)
      ThrowConfigure(fFileName, fContainer, AVERROR(ENOMEM));
  }
  EncodeAudioFromFifo(true);
  SendFrame(c, s.fAudioStream, nullptr);
  SendFrame(s.fVideoCodec.get(), s.fVideoStream, nullptr);

  int rc = av_write_trailer(s.fFormat.get());
  if (rc < 0)
    ThrowWrite(fFileName, rc);
  rc = avio_closep(&s.fFormat->pb);
  if (rc < 0)
    ThrowWrite(fFileName, rc);
  // The target may have changed while the video was written.
  CheckTarget();
  // Replaces an earlier file of that name in one step, on Windows as well
  // (where the C library's rename refuses an existing target).
  std::error_code error;
  fs::rename(NativePath(fTempName), NativePath(fTarget), error);
  if (error)
    ThrowCreate(fFileName, AVERROR(error.value()));
  fTempName.clear();
  s.fFinished = true;
}

// Closes before removing, because Windows does not delete an open file. Without a file or a name
// it does nothing, so it also suits a writer that never started.
void tVideoWriterC::Abort() {
  tStateR &s = *fState;
  if (s.fFormat && s.fFormat->pb)
    avio_closep(&s.fFormat->pb);
  if (!fTempName.isEmpty())
    QFile::remove(fTempName);
  fTempName.clear();
}
