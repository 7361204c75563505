#pragma once
// A byte stream over one block of memory, optionally throttled to a rate in
// bytes per millisecond counted from InitStream (the filter uses a rate so
// high that nothing is ever held back). The block is not owned.
#include "AsyncStream.h"

#include <chrono>
#include <mutex>

class TBCMemStream : public TBCAsyncStream {
public:
  static constexpr std::uint32_t kUnthrottledRate = 4294967295u;

  // Points the stream at new data, rewinds it and restarts its clock. Taken
  // under the stream lock, so a read in progress finishes on the old data.
  void InitStream(const std::uint8_t *rData, std::int64_t rLength,
                  std::uint32_t rRate = kUnthrottledRate);

  HRESULT SetPosition(std::int64_t rPosition) override;
  HRESULT ReadData(std::uint8_t *rBuffer, std::int32_t rBytesToRead, std::int32_t *rBytesRead,
                   bool rAligned) override;
  std::int64_t QuerySize(std::int64_t *rAvailable) override;
  std::int32_t RequiredAlignment() override { return 1; }
  void LockStream() override { fLock.lock(); }
  void UnlockStream() override { fLock.unlock(); }

  std::int64_t Position();

private:
  using tClock = std::chrono::steady_clock;
  std::uint64_t ElapsedMs() const;

  std::recursive_mutex fLock;
  const std::uint8_t *fData = nullptr;
  std::int64_t fLength = 0;
  std::int64_t fPosition = 0;
  std::uint32_t fRate = kUnthrottledRate;
  tClock::time_point fStartTime = tClock::now();
};
