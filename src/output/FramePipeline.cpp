#include "FramePipeline.h"

#include <algorithm>
#include <cerrno>
#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif
#include <memory>
#include <stdexcept>

tFramePipelineC::tFramePipelineC(const IMediaProvider &rProvider, int64_t rCount, tTimeOfF rTimeOf,
                                 int rOutWidth, int rOutHeight, int rThreads, tStageTimesC &rTimes)
    : fProvider(rProvider), fCount(rCount), fTimeOf(std::move(rTimeOf)), fTimes(rTimes) {
  const int threads = std::max(1, rThreads);
  // One slot a worker renders into, one the encoder holds, and as many again
  // to ride out frames that take longer than others.
  fSlots = std::vector<tSlotR>(size_t(2 * threads + 2));
  fWorkers.reserve(size_t(threads));
  try {
    for (int i = 0; i < threads; ++i)
      fWorkers.emplace_back([this, rOutWidth, rOutHeight] { Work(rOutWidth, rOutHeight); });
  } catch (...) {
    StopWorkers();
    throw;
  }
}

tFramePipelineC::~tFramePipelineC() {
  StopWorkers();
}

void tFramePipelineC::StopWorkers() {
  {
    std::lock_guard lock(fLock);
    fStop = true;
  }
  fSpace.notify_all();
  for (std::thread &worker : fWorkers)
    worker.join();
}

namespace {
// The encoding thread is what the whole run waits for: when the workers
// compete with it for the cores, they give way, and take whatever the
// encoder leaves. On Linux a thread's nice value is its own.
void YieldToTheEncoder() {
#if defined(__linux__)
  const auto tid = id_t(syscall(SYS_gettid));
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, tid);
  if (errno == 0)
    setpriority(PRIO_PROCESS, tid, std::min(nice + 5, 19));
#endif
}
} // namespace

void tFramePipelineC::Work(int rOutWidth, int rOutHeight) {
  YieldToTheEncoder();
  std::unique_ptr<tPictureConverterC> converter;
  const int64_t depth = int64_t(fSlots.size());
  for (;;) {
    int64_t index;
    {
      std::unique_lock lock(fLock);
      fSpace.wait(lock, [&] { return fStop || fNext >= fCount || fNext < fReleased + depth; });
      if (fStop || fNext >= fCount)
        return;
      index = fNext++;
    }
    // The slot's earlier frame (index - depth) has been released; until
    // fIndex says otherwise, only this worker touches the slot.
    tSlotR &slot = fSlots[size_t(index % depth)];
    std::exception_ptr error;
    try {
      if (!converter)
        converter = std::make_unique<tPictureConverterC>(rOutWidth, rOutHeight);
      {
        tStageClockC clock(fTimes, tStageE::eRender);
        fProvider.GetFrame(fTimeOf(index), slot.fBitmap);
      }
      tStageClockC clock(fTimes, tStageE::eConvert);
      converter->Convert(slot.fBitmap, slot.fFrame);
    } catch (...) {
      error = std::current_exception();
    }
    {
      std::lock_guard lock(fLock);
      slot.fIndex = index;
      slot.fError = error;
    }
    fReady.notify_all();
  }
}

tVideoFrameC &tFramePipelineC::Next() {
  std::unique_lock lock(fLock);
  if (fHolding) {
    fHolding = false;
    ++fReleased;
    fSpace.notify_all();
  }
  const int64_t index = fReleased;
  if (index >= fCount)
    throw std::logic_error("no frame after the last");
  tSlotR &slot = fSlots[size_t(index % int64_t(fSlots.size()))];
  fReady.wait(lock, [&] { return slot.fIndex == index; });
  fHolding = true;
  if (slot.fError)
    std::rethrow_exception(slot.fError);
  return slot.fFrame;
}
