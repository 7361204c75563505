#pragma once
// Background photo loading: a queue of requests served in arrival order by a
// pool of worker threads woken by a counting semaphore. The workers share a
// memory budget, so that big photos wait for each other instead of all being
// decoded at once.

#include "MemoryBudget.h"
#include "PhotoDecoder.h"
#include "base/lists/IntegerList.h"

#include <QImage>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class tImageLoaderC;

// Both run on the worker thread that decoded the photo. The bitmap belongs to
// the worker; the receiver copies what it keeps.
using tPhotoLoadedF =
    std::function<void(tImageLoaderC *rSender, const QString &rPath, const QImage &rBitmap)>;
// rError says why, for callers that report it.
using tPhotoFailedF =
    std::function<void(tImageLoaderC *rSender, const QString &rPath, const QString &rError)>;

class tWorkItemC {
public:
  QString fPath;
  tPhotoLoadedF fOnLoaded;
  tPhotoFailedF fOnFailed;
};

// A counting semaphore whose waiters can also be woken by their own stop
// request.
class tLoaderSignalC {
public:
  void Release();
  // Waits until a count can be taken (true) or rStop is set (false).
  bool Acquire(const std::atomic<bool> &rStop);
  bool TryAcquire();
  void WakeAll();

private:
  std::mutex fMutex;
  std::condition_variable fCondition;
  long fCount = 0;
};

class tImageThreadC {
public:
  tImageThreadC(tImageLoaderC &rLoader, tLoaderSignalC &rSignal);
  // Asks the thread to stop and waits for its current item; an item still
  // waiting for memory ends without a callback.
  ~tImageThreadC();
  void RequestStop();

private:
  void run();
  void process();

  tImageLoaderC &fLoader;
  tLoaderSignalC &fSignal;
  std::atomic<bool> fStop{false};
  std::thread fThread;
};

// What the workers of one loader may hold in decoded photos at once; one
// photo larger than this is decoded alone.
inline constexpr qint64 kLoaderMemoryBudget = qint64(512) << 20;

class tImageLoaderC {
public:
  explicit tImageLoaderC(int rThreadCount, const tDecodeOptionsR &rOptions = {},
                         qint64 rMemoryBudget = kLoaderMemoryBudget);
  ~tImageLoaderC();
  tImageLoaderC(const tImageLoaderC &) = delete;
  tImageLoaderC &operator=(const tImageLoaderC &) = delete;

  void Request(const QString &rPath, tPhotoLoadedF rOnLoaded, tPhotoFailedF rOnFailed);
  // Takes the first queued item out of the queue; null when it is empty.
  std::unique_ptr<tWorkItemC> NextItem();
  // Drops every queued item without a callback; photos already being decoded
  // still complete.
  void CancelAll();

  int ThreadCount() const { return static_cast<int>(fThreads.size()); }
  int QueuedCount() const;
  const tDecodeOptionsR &DecodeOptions() const { return fDecodeOptions; }
  tMemoryBudgetC &MemoryBudget() { return fBudget; }

private:
  tLoaderSignalC fSignal;
  mutable std::mutex fLock;
  // Arrival order; keys are running numbers (an object's address does not
  // fit the integer key).
  tIntegerListC<tWorkItemC *> fQueue;
  int32_t fNextKey = 0;
  tDecodeOptionsR fDecodeOptions;
  tMemoryBudgetC fBudget; // outlives the threads
  std::vector<std::unique_ptr<tImageThreadC>> fThreads;
};
