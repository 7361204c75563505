#pragma once
// The byte source the request queue reads from. Positions and lengths are
// 64-bit; a single read is at most 2^31 - 1 bytes (a media sample's size).
#include "HResult.h"

#include <cstdint>

class TBCAsyncStream {
public:
  virtual ~TBCAsyncStream() = default;

  // S_OK, or S_FALSE when rPosition lies outside the data (beyond the end is
  // outside, exactly at the end is not).
  virtual HRESULT SetPosition(std::int64_t rPosition) = 0;
  // Reads up to rBytesToRead bytes at the current position and advances it.
  virtual HRESULT ReadData(std::uint8_t *rBuffer, std::int32_t rBytesToRead,
                           std::int32_t *rBytesRead, bool rAligned) = 0;
  // Returns the total length and sets the number of bytes available now.
  virtual std::int64_t QuerySize(std::int64_t *rAvailable) = 0;
  virtual std::int64_t TotalSize() {
    std::int64_t available = 0;
    return QuerySize(&available);
  }
  virtual std::int32_t RequiredAlignment() = 0;
  virtual void LockStream() = 0;
  virtual void UnlockStream() = 0;
};

// Holds the stream lock for a scope.
class tStreamLockC {
public:
  explicit tStreamLockC(TBCAsyncStream &rStream) : fStream(rStream) { fStream.LockStream(); }
  ~tStreamLockC() { fStream.UnlockStream(); }
  tStreamLockC(const tStreamLockC &) = delete;
  tStreamLockC &operator=(const tStreamLockC &) = delete;

private:
  TBCAsyncStream &fStream;
};
