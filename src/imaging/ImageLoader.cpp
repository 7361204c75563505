#include "ImageLoader.h"

#include <QDebug>
#include <exception>

#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace {
// Lowers the calling thread's priority (on Linux a thread has its own nice
// value).
void LowerThisThreadsPriority() {
#if defined(Q_OS_LINUX)
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#elif defined(Q_OS_WIN)
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
#endif
}
} // namespace

void tLoaderSignalC::Release() {
  {
    std::lock_guard guard(fMutex);
    ++fCount;
  }
  fCondition.notify_one();
}

bool tLoaderSignalC::Acquire(const std::atomic<bool> &rStop) {
  std::unique_lock lock(fMutex);
  fCondition.wait(lock, [&] { return fCount > 0 || rStop.load(); });
  // Like waiting on both objects at once: the semaphore wins a tie.
  if (fCount > 0) {
    --fCount;
    return true;
  }
  return false;
}

bool tLoaderSignalC::TryAcquire() {
  std::lock_guard guard(fMutex);
  if (fCount == 0)
    return false;
  --fCount;
  return true;
}

void tLoaderSignalC::WakeAll() {
  // Taking the mutex orders the stop flag's store before the waiters'
  // predicate check.
  { std::lock_guard guard(fMutex); }
  fCondition.notify_all();
}

tImageThreadC::tImageThreadC(tImageLoaderC &rLoader, tLoaderSignalC &rSignal)
    : fLoader(rLoader), fSignal(rSignal), fThread([this] { run(); }) {}

tImageThreadC::~tImageThreadC() {
  RequestStop();
  if (fThread.joinable())
    fThread.join();
}

void tImageThreadC::RequestStop() {
  fStop = true;
  fSignal.WakeAll();
  fLoader.MemoryBudget().WakeAll();
}

void tImageThreadC::run() {
  if (fLoader.DecodeOptions().fBelowNormalPriority)
    LowerThisThreadsPriority();
  while (!fStop) {
    if (fSignal.Acquire(fStop))
      process();
  }
}

void tImageThreadC::process() {
  std::unique_ptr<tWorkItemC> item = fLoader.NextItem();
  if (!item)
    return; // cancelled meanwhile
  QString error;
  // Declared before the picture, so that its memory goes back to the budget
  // only once the picture is freed.
  tDecodeMemoryR memory;
  memory.fBudget = &fLoader.MemoryBudget();
  memory.fStop = &fStop;
  QImage result;
  try {
    result = DecodePhoto(item->fPath, fLoader.DecodeOptions(), error, memory);
    if (memory.fStopped)
      return; // the loader is going away
  } catch (const std::exception &e) {
    result = QImage();
    error = QString::fromLocal8Bit(e.what());
  }
  // A receiver's fault must not end the worker, which serves the whole
  // program.
  try {
    if (result.isNull()) {
      if (item->fOnFailed)
        item->fOnFailed(&fLoader, item->fPath, error);
    } else if (item->fOnLoaded) {
      item->fOnLoaded(&fLoader, item->fPath, result);
    }
  } catch (const std::exception &e) {
    qWarning() << "image loader: callback failed for" << item->fPath << e.what();
  }
}

tImageLoaderC::tImageLoaderC(int rThreadCount, const tDecodeOptionsR &rOptions,
                             qint64 rMemoryBudget)
    : fDecodeOptions(rOptions), fBudget(rMemoryBudget) {
  fQueue.SetSorted(false);
  fQueue.SetDuplicates(true);
  fQueue.SetOnFree([](tWorkItemC *&rItem) {
    delete rItem;
    rItem = nullptr;
  });
  for (int i = 0; i < rThreadCount; ++i)
    fThreads.push_back(std::make_unique<tImageThreadC>(*this, fSignal));
}

tImageLoaderC::~tImageLoaderC() {
  // Ask all to stop first, then wait for each: a worker finishes the photo
  // it is decoding, and nothing it touches is freed before it has ended.
  for (auto &t : fThreads)
    t->RequestStop();
  fThreads.clear();
  std::lock_guard guard(fLock);
  fQueue.Clear();
}

void tImageLoaderC::Request(const QString &rPath, tPhotoLoadedF rOnLoaded,
                            tPhotoFailedF rOnFailed) {
  auto *item = new tWorkItemC{rPath, std::move(rOnLoaded), std::move(rOnFailed)};
  {
    std::lock_guard guard(fLock);
    fQueue.Add(fNextKey, item);
    fNextKey = (fNextKey + 1) & 0x7fffffff;
  }
  fSignal.Release();
}

std::unique_ptr<tWorkItemC> tImageLoaderC::NextItem() {
  std::lock_guard guard(fLock);
  if (fQueue.Count() == 0)
    return nullptr;
  std::unique_ptr<tWorkItemC> item(fQueue.Values(0));
  fQueue.SetValue(0, nullptr);
  fQueue.Delete(0);
  return item;
}

void tImageLoaderC::CancelAll() {
  std::lock_guard guard(fLock);
  while (fSignal.TryAcquire()) {
  }
  fQueue.Clear();
}

int tImageLoaderC::QueuedCount() const {
  std::lock_guard guard(fLock);
  return fQueue.Count();
}
