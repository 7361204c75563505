#pragma once
// Streams for the core's tests: a byte pattern in memory, and variants that
// block, demand alignment or misbehave the way a real source might.
#include "MemStream.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

inline std::vector<std::uint8_t> MakePattern(std::size_t rSize) {
  std::vector<std::uint8_t> data(rSize);
  for (std::size_t i = 0; i < rSize; ++i)
    data[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return data;
}

// A memory stream that demands an alignment.
class tAlignedStreamC : public TBCMemStream {
public:
  explicit tAlignedStreamC(std::int32_t rAlignment) : fAlignment(rAlignment) {}
  std::int32_t RequiredAlignment() override { return fAlignment; }

private:
  std::int32_t fAlignment;
};

// A memory stream whose reads wait until the test opens the gate, so that a
// request can be held "being read" on the worker thread.
class tGatedStreamC : public TBCMemStream {
public:
  HRESULT ReadData(std::uint8_t *rBuffer, std::int32_t rBytesToRead, std::int32_t *rBytesRead,
                   bool rAligned) override {
    {
      std::unique_lock lock(fGateLock);
      ++fReadsEntered;
      fGateChanged.notify_all();
      fGateChanged.wait(lock, [this] { return fOpen; });
    }
    return TBCMemStream::ReadData(rBuffer, rBytesToRead, rBytesRead, rAligned);
  }
  void WaitForReadsEntered(int rCount) {
    std::unique_lock lock(fGateLock);
    fGateChanged.wait(lock, [&] { return fReadsEntered >= rCount; });
  }
  void Open() {
    std::lock_guard lock(fGateLock);
    fOpen = true;
    fGateChanged.notify_all();
  }

private:
  std::mutex fGateLock;
  std::condition_variable fGateChanged;
  int fReadsEntered = 0;
  bool fOpen = false;
};

// A memory stream that reports a chosen result or holds back some bytes.
class tScriptedStreamC : public TBCMemStream {
public:
  HRESULT fForcedResult = S_OK;
  std::int32_t fHoldBack = 0;

  HRESULT ReadData(std::uint8_t *rBuffer, std::int32_t rBytesToRead, std::int32_t *rBytesRead,
                   bool rAligned) override {
    const HRESULT hr =
        TBCMemStream::ReadData(rBuffer, rBytesToRead - fHoldBack, rBytesRead, rAligned);
    return FAILED(hr) ? hr : fForcedResult;
  }
};
