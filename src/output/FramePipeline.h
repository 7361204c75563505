#pragma once
// Renders and converts the frames of a video on worker threads, a few ahead
// of the encoder, and hands them over strictly in order. Every frame is
// rendered exactly as the encoding thread would have rendered it: the same
// provider call at the same time, into a bitmap of its own.

#include "PictureConverter.h"
#include "StageTimes.h"
#include "base/MediaProvider.h"

#include <QImage>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class tFramePipelineC {
public:
  // The time (ms) of frame rIndex.
  using tTimeOfF = std::function<int(int64_t rIndex)>;

  // Starts rThreads workers (at least one) that render frames 0 to
  // rCount - 1 of rProvider and convert them to rOutWidth x rOutHeight.
  // Their CPU time goes to rTimes' render and convert stages.
  tFramePipelineC(const IMediaProvider &rProvider, int64_t rCount, tTimeOfF rTimeOf, int rOutWidth,
                  int rOutHeight, int rThreads, tStageTimesC &rTimes);
  // Stops the workers and waits for them, so none outlives the provider.
  ~tFramePipelineC();
  tFramePipelineC(const tFramePipelineC &) = delete;
  tFramePipelineC &operator=(const tFramePipelineC &) = delete;

  // Frees the frame handed out before, waits for the next one (0, 1, 2 ...)
  // and returns it; it stays valid until the next call. A worker's error on
  // that frame is rethrown here.
  tVideoFrameC &Next();

private:
  struct tSlotR {
    QImage fBitmap;
    tVideoFrameC fFrame;
    int64_t fIndex = -1; // the frame it holds once rendered
    std::exception_ptr fError;
  };
  void Work(int rOutWidth, int rOutHeight);
  void StopWorkers();

  const IMediaProvider &fProvider;
  const int64_t fCount;
  const tTimeOfF fTimeOf;
  tStageTimesC &fTimes;
  std::vector<tSlotR> fSlots;

  std::mutex fLock;
  std::condition_variable fSpace; // a slot was freed, or stop
  std::condition_variable fReady; // a frame was rendered
  int64_t fNext = 0;              // the next frame a worker takes
  int64_t fReleased = 0;          // frames the consumer is done with
  bool fHolding = false;          // the consumer holds frame fReleased
  bool fStop = false;
  std::vector<std::thread> fWorkers;
};
