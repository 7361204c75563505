#pragma once
// Pulls every frame and its share of sound from a media provider and writes
// them into a video file: the whole sound, so a video is as long as its sound.

#include "StageTimes.h"
#include "VideoProfile.h"
#include "base/MediaProvider.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class tVideoWriterC;

class tEncoderC {
public:
  // rSender, rStep (always 0), rTotal and rPosition in sample frames.
  using tOnProgressF =
      std::function<void(tEncoderC *rSender, int rStep, int rTotal, int rPosition)>;
  using tOnCompleteF = std::function<void(tEncoderC *rSender)>;

  // rUseLocal: the local profile (640x480, 30 fps) instead of the upload one.
  explicit tEncoderC(bool rUseLocal);
  explicit tEncoderC(tVideoProfileE rProfile);
  ~tEncoderC();
  tEncoderC(const tEncoderC &) = delete;
  tEncoderC &operator=(const tEncoderC &) = delete;

  // Runs the whole encoding on the calling thread; returns once the file is
  // written. Does nothing without a provider. Errors are thrown as
  // std::runtime_error; then nothing is left under the file name and
  // OnComplete is not raised.
  void Encode();

  QString fFileName;
  IMediaProviderP fProvider;
  tOnProgressF OnProgress;
  tOnCompleteF OnComplete;
  // Threads that render and convert the coming frames while the current one
  // is being encoded (default: one a core, up to 4); 0 renders each frame on
  // the encoding thread. The file
  // is the same either way: every frame is asked for at the same time. A
  // frame past a sound that ends early may be rendered and not used.
  int fRenderThreads;

  // After Encode: what was written.
  int FramesWritten() const { return fFramesWritten; }
  int SampleFramesWritten() const { return fSampleFramesWritten; }
  // CPU time per stage of the last Encode, over all its threads. Without
  // render threads, the conversion is counted with the video encoding.
  const tStageTimesC &StageTimes() const { return fStageTimes; }

  // Sample frames up to the end of frame k (0-based) at rRate and rFps:
  // rRate * (k + 1) / rFps to the nearest integer, halves to even.
  static int64_t SoundEndOfFrame(int64_t rK, int rRate, int rFps);
  // The time of a frame that starts at sample frame rW: rW / rRate * 1000 ms
  // to the nearest integer, halves to even.
  static int FrameTime(int64_t rW, int rRate);
  // The number of frames a sound of rSamples sample frames gets: the smallest
  // k with SoundEndOfFrame(k - 1) >= rSamples.
  static int FrameCountFor(int64_t rSamples, int rRate, int rFps);

private:
  void WriteFrames();
  static void ProcessEvents();

  tVideoProfileE fProfile;
  std::unique_ptr<tVideoWriterC> fWriter;
  int fFramesWritten = 0;
  int fSampleFramesWritten = 0;
  std::vector<uint8_t> fSoundChunk;
  QImage fFrameBitmap;
  tStageTimesC fStageTimes;
};
