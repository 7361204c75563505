#include "MemStream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <thread>

void TBCMemStream::InitStream(const std::uint8_t *rData, std::int64_t rLength,
                              std::uint32_t rRate) {
  std::lock_guard lock(fLock);
  fData = rData;
  fLength = rLength < 0 ? 0 : rLength;
  fPosition = 0;
  // A rate of 0 would divide by zero below; treat it as no throttling.
  fRate = rRate == 0 ? kUnthrottledRate : rRate;
  fStartTime = tClock::now();
}

std::uint64_t TBCMemStream::ElapsedMs() const {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(tClock::now() - fStartTime).count());
}

HRESULT TBCMemStream::SetPosition(std::int64_t rPosition) {
  std::lock_guard lock(fLock);
  if (rPosition < 0 || rPosition > fLength)
    return S_FALSE;
  fPosition = rPosition;
  return S_OK;
}

std::int64_t TBCMemStream::Position() {
  std::lock_guard lock(fLock);
  return fPosition;
}

HRESULT TBCMemStream::ReadData(std::uint8_t *rBuffer, std::int32_t rBytesToRead,
                               std::int32_t *rBytesRead, bool /*rAligned*/) {
  std::lock_guard lock(fLock);
  std::int64_t n = std::max<std::int32_t>(rBytesToRead, 0);
  if (fPosition + n > fLength)
    n = fLength - fPosition;
  // The last byte of this read may arrive (position + n) / rate ms after the
  // start; wait for that moment when it has not come yet.
  const std::uint64_t due = static_cast<std::uint64_t>(fPosition + n) / fRate;
  const std::uint64_t elapsed = ElapsedMs();
  if (due > elapsed)
    std::this_thread::sleep_for(std::chrono::milliseconds(due - elapsed));
  if (n > 0)
    std::memcpy(rBuffer, fData + fPosition, static_cast<std::size_t>(n));
  fPosition += n;
  if (rBytesRead)
    *rBytesRead = static_cast<std::int32_t>(n);
  return S_OK;
}

std::int64_t TBCMemStream::QuerySize(std::int64_t *rAvailable) {
  std::lock_guard lock(fLock);
  // Bytes whose arrival time (see ReadData) has come: every end offset e with
  // e / rate <= elapsed, i.e. e < (elapsed + 1) * rate. Worked out in 64 bits
  // with saturation so an unthrottled stream is available in full at once.
  const std::uint64_t ticks = ElapsedMs() + 1;
  std::uint64_t reachable = std::numeric_limits<std::uint64_t>::max();
  if (ticks <= std::numeric_limits<std::uint64_t>::max() / fRate)
    reachable = ticks * fRate - 1;
  if (rAvailable)
    *rAvailable = static_cast<std::int64_t>(
        std::min<std::uint64_t>(reachable, static_cast<std::uint64_t>(fLength)));
  return fLength;
}
