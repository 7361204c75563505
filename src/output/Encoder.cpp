#include "Encoder.h"

#include "FramePipeline.h"
#include "VideoWriter.h"
#include "WriterErrors.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <stdexcept>

extern "C" {
#include <libavutil/error.h>
}

namespace {

// rNum / rDen to the nearest integer, halves to even (rNum >= 0, rDen > 0).
int64_t RoundDiv(int64_t rNum, int64_t rDen) {
  int64_t q = rNum / rDen;
  const int64_t twice = 2 * (rNum % rDen);
  if (twice > rDen || (twice == rDen && (q & 1)))
    ++q;
  return q;
}

// Frees the writer (closing and removing its unfinished file) on every way
// out of Encode.
struct tWriterGuardR {
  std::unique_ptr<tVideoWriterC> &fWriter;
  ~tWriterGuardR() { fWriter.reset(); }
};

} // namespace

// One stream's encoder keeps at most a few renderers busy; more would only
// hold frames in memory.
tEncoderC::tEncoderC(bool rUseLocal) : tEncoderC(rUseLocal ? eProfileLocal : eProfileUpload) {}

tEncoderC::tEncoderC(tVideoProfileE rProfile)
    : fRenderThreads(std::clamp(QThread::idealThreadCount(), 1, 4)), fProfile(rProfile) {}

tEncoderC::~tEncoderC() = default;

int64_t tEncoderC::SoundEndOfFrame(int64_t rK, int rRate, int rFps) {
  return RoundDiv(int64_t(rRate) * (rK + 1), rFps);
}

int tEncoderC::FrameTime(int64_t rW, int rRate) {
  return int(RoundDiv(rW * 1000, rRate));
}

int tEncoderC::FrameCountFor(int64_t rSamples, int rRate, int rFps) {
  if (rSamples <= 0)
    return 0;
  int64_t k = std::max<int64_t>(0, rSamples * rFps / rRate - 1);
  while (RoundDiv(int64_t(rRate) * k, rFps) < rSamples)
    ++k;
  return int(k);
}

void tEncoderC::ProcessEvents() {
  // Lets a window repaint its progress; only the application's own thread
  // may do that.
  QCoreApplication *app = QCoreApplication::instance();
  if (app && QThread::currentThread() == app->thread())
    QCoreApplication::processEvents();
}

void tEncoderC::Encode() {
  if (!fProvider)
    return;
  const IMediaProvider &provider = *fProvider;
  fFrameBitmap = QImage();

  fWriter = std::make_unique<tVideoWriterC>(fProfile);
  tWriterGuardR guard{fWriter};
  fWriter->SetFileName(fFileName);
  fWriter->fFrameIndexing = true;

  const int rate = provider.GetSampleRate();
  const int fps = provider.GetFrameRate();
  const int bits = provider.GetBitsPerSample();
  const int channels = provider.GetChannels();
  if (rate <= 0 || fps <= 0)
    ThrowConfigure(fFileName, ContainerFor(fProfile, fFileName), AVERROR(EINVAL));
  // spf = rate / fps sample frames a frame; rounded, it is the block length.
  const int block = int(RoundDiv(rate, fps));
  fWriter->StartAudio(bits, channels, rate, block);
  fWriter->StartVideo(provider.GetWidth(), provider.GetHeight(), fps);

  // One frame's share, plus room for a share that rounds one sample frame
  // above the average.
  fSoundChunk.assign(size_t(bits / 8) * size_t(block) * size_t(channels) + 1000, 0);
  fFramesWritten = 0;
  fSampleFramesWritten = 0;
  fStageTimes.Reset();
  if (OnProgress)
    OnProgress(this, 0, provider.GetSampleCount(), 0);
  ProcessEvents();
  try {
    WriteFrames();
  } catch (...) {
    fSoundChunk = {};
    fFrameBitmap = QImage();
    throw;
  }
  fSoundChunk = {};
  fFrameBitmap = QImage();

  fWriter->Finish();
  fWriter.reset();
  ProcessEvents();
  if (OnComplete)
    OnComplete(this);
  ProcessEvents();
}

void tEncoderC::WriteFrames() {
  const IMediaProvider &provider = *fProvider;
  const int rate = provider.GetSampleRate();
  const int fps = provider.GetFrameRate();
  const int64_t total = provider.GetSampleCount();
  const size_t frameBytes = size_t(provider.GetBitsPerSample() / 8) * provider.GetChannels();

  // While every share of sound is read whole, frame k starts where the
  // sound of frame k - 1 ends, so the workers know every frame's time up
  // front. The loop stops at the first short read, before it would use a
  // frame rendered for a time it never reached.
  const int64_t count = FrameCountFor(total, rate, fps);
  std::unique_ptr<tFramePipelineC> pipeline;
  if (fRenderThreads > 0 && count > 1)
    pipeline = std::make_unique<tFramePipelineC>(
        provider, count,
        [rate, fps](int64_t rIndex) {
          return FrameTime(rIndex == 0 ? 0 : SoundEndOfFrame(rIndex - 1, rate, fps), rate);
        },
        fWriter->OutputWidth(), fWriter->OutputHeight(), fRenderThreads, fStageTimes);

  int64_t w = 0;
  int64_t k = 0;
  while (w < total) {
    // The sound up to the end of this frame, so rounding never accumulates.
    const int64_t n = std::max<int64_t>(0, SoundEndOfFrame(k, rate, fps) - w);
    if (fSoundChunk.size() < size_t(n) * frameBytes)
      fSoundChunk.resize(size_t(n) * frameBytes);
    int got = int(n);
    {
      tStageClockC clock(fStageTimes, tStageE::eSoundRead);
      provider.ReadSamples(fSoundChunk.data(), int(w), got);
    }
    // Nothing past the announced count is written, even when a provider
    // hands it out (a fade longer than a very short range does), so the
    // video is exactly as long as its sound.
    got = std::clamp<int>(got, 0, int(std::min<int64_t>(n, total - w)));
    // The sound ended, before its announced count, right at a frame's
    // boundary: a frame without sound would outlast it.
    if (got == 0 && n > 0)
      break;
    {
      tStageClockC clock(fStageTimes, tStageE::eAudioEncode);
      fWriter->PushAudio(fSoundChunk.data(), got);
    }

    if (pipeline && k < count) {
      tVideoFrameC &frame = pipeline->Next();
      tStageClockC clock(fStageTimes, tStageE::eVideoEncode);
      fWriter->PushFrame(frame);
    } else {
      {
        tStageClockC clock(fStageTimes, tStageE::eRender);
        provider.GetFrame(FrameTime(w, rate), fFrameBitmap);
      }
      tStageClockC clock(fStageTimes, tStageE::eVideoEncode);
      fWriter->PushPicture(fFrameBitmap);
    }

    const int64_t next = w + got;
    // A short read means the sound has ended, even before its announced
    // count; stopping there keeps a lying provider from looping forever.
    const bool more = got == n && next < total;
    w = next;
    ++k;
    fFramesWritten = int(k);
    fSampleFramesWritten = int(w);
    if (OnProgress)
      OnProgress(this, 0, int(total), int(w));
    ProcessEvents();
    if (!more)
      break;
  }
}
