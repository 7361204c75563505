#pragma once
// Bytes shared by the threads that decode photos: each takes what a picture
// will need before its pixels are allocated, and waits while the others hold
// too much, so that big photos come one after another instead of all at once.

#include <QtGlobal>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>

class tMemoryBudgetC {
public:
  explicit tMemoryBudgetC(qint64 rCapacity);
  tMemoryBudgetC(const tMemoryBudgetC &) = delete;
  tMemoryBudgetC &operator=(const tMemoryBudgetC &) = delete;

  // Waits until rBytes fit beside what is held, after every earlier waiter
  // (a big request is not passed over for ever by small ones). A request
  // larger than the budget waits until nothing is held and counts as the
  // whole budget. Returns the bytes counted, or -1 with nothing taken when
  // rStop is set while it waits; WakeAll makes waiters look at their flags.
  qint64 Acquire(qint64 rBytes, const std::atomic<bool> &rStop);
  void Release(qint64 rBytes);
  void WakeAll();

  qint64 Capacity() const { return fCapacity; }
  qint64 Held() const;
  // The most ever held at once, and the requests waiting now (tests,
  // diagnostics).
  qint64 PeakHeld() const;
  int Waiting() const;

private:
  const qint64 fCapacity;
  mutable std::mutex fMutex;
  std::condition_variable fCondition;
  qint64 fHeld = 0;
  qint64 fPeak = 0;
  uint64_t fNextTicket = 0;
  std::list<uint64_t> fWaiting; // tickets in arrival order
};

// Bytes taken from a budget, given back when the grant ends.
class tMemoryGrantC {
public:
  tMemoryGrantC() = default;
  ~tMemoryGrantC() { Reset(); }
  tMemoryGrantC(tMemoryGrantC &&rOther) noexcept;
  tMemoryGrantC &operator=(tMemoryGrantC &&rOther) noexcept;
  tMemoryGrantC(const tMemoryGrantC &) = delete;
  tMemoryGrantC &operator=(const tMemoryGrantC &) = delete;

  // Gives back what the grant holds, then takes rBytes; false (holding
  // nothing) when rStop ended the wait.
  bool Take(tMemoryBudgetC &rBudget, qint64 rBytes, const std::atomic<bool> &rStop);
  void Reset();
  qint64 Bytes() const { return fBytes; }

private:
  tMemoryBudgetC *fBudget = nullptr;
  qint64 fBytes = 0;
};
