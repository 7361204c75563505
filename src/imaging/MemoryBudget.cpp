/*
 * Shares a fixed number of bytes between threads in strict arrival order. Acquire queues a ticket
 * and sleeps until that ticket is first and its bytes fit; Release and WakeAll wake the sleepers
 * to look again. fMutex guards the queue and the counters. A grant remembers its budget and the
 * bytes counted, so it gives back exactly what Acquire returned.
 */
#include "MemoryBudget.h"

#include <algorithm>
#include <utility>

tMemoryBudgetC::tMemoryBudgetC(qint64 rCapacity) : fCapacity(std::max<qint64>(rCapacity, 1)) {}

qint64 tMemoryBudgetC::Acquire(qint64 rBytes, const std::atomic<bool> &rStop) {
  // With a capacity of 100, a request for 250 counts as 100 and fits once fHeld is 0; unclamped it
  // would never fit.
  const qint64 bytes = std::clamp<qint64>(rBytes, 0, fCapacity);
  std::unique_lock lock(fMutex);
  // A list iterator stays valid while other waiters erase their tickets.
  const auto ticket = fWaiting.insert(fWaiting.end(), fNextTicket++);
  fCondition.wait(lock, [&] {
    return rStop.load() || (fWaiting.begin() == ticket && fHeld + bytes <= fCapacity);
  });
  // Tested again because the stop flag may have ended the wait; a request that fits is granted
  // even then.
  const bool granted = fWaiting.begin() == ticket && fHeld + bytes <= fCapacity;
  fWaiting.erase(ticket);
  if (granted) {
    fHeld += bytes;
    fPeak = std::max(fPeak, fHeld);
  }
  lock.unlock();
  // The next in line may fit too, or was waiting behind one that left.
  fCondition.notify_all();
  return granted ? bytes : -1;
}

void tMemoryBudgetC::Release(qint64 rBytes) {
  {
    std::lock_guard guard(fMutex);
    fHeld -= rBytes;
  }
  fCondition.notify_all();
}

void tMemoryBudgetC::WakeAll() {
  // Taking the mutex orders the stop flag's store before the waiters'
  // predicate check.
  { std::lock_guard guard(fMutex); }
  fCondition.notify_all();
}

qint64 tMemoryBudgetC::Held() const {
  std::lock_guard guard(fMutex);
  return fHeld;
}

qint64 tMemoryBudgetC::PeakHeld() const {
  std::lock_guard guard(fMutex);
  return fPeak;
}

tMemoryGrantC::tMemoryGrantC(tMemoryGrantC &&rOther) noexcept
    : fBudget(std::exchange(rOther.fBudget, nullptr)), fBytes(std::exchange(rOther.fBytes, 0)) {}

tMemoryGrantC &tMemoryGrantC::operator=(tMemoryGrantC &&rOther) noexcept {
  if (this != &rOther) {
    Reset();
    fBudget = std::exchange(rOther.fBudget, nullptr);
    fBytes = std::exchange(rOther.fBytes, 0);
  }
  return *this;
}

bool tMemoryGrantC::Take(tMemoryBudgetC &rBudget, qint64 rBytes, const std::atomic<bool> &rStop) {
  // Released before waiting, or the request could wait for ever on its own bytes.
  Reset();
  const qint64 taken = rBudget.Acquire(rBytes, rStop);
  if (taken < 0)
    return false;
  fBudget = &rBudget;
  fBytes = taken;
  return true;
}

void tMemoryGrantC::Reset() {
  if (fBudget)
    fBudget->Release(fBytes);
  fBudget = nullptr;
  fBytes = 0;
}

int tMemoryBudgetC::Waiting() const {
  std::lock_guard guard(fMutex);
  return static_cast<int>(fWaiting.size());
}
