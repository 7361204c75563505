#pragma once
// One read request: where to read, how much, into which buffer, and for
// which media sample and caller context. Its result starts as VFW_E_TIMEOUT,
// which is what a request still waiting when a flush begins reports.
#include "AsyncStream.h"

#include <cstdint>
#include <functional>

class TBCAsyncIo;

class TBCAsyncRequest {
public:
  using tDiscontinuityF = std::function<void(void *rSample)>;

  TBCAsyncRequest(TBCAsyncIo *rIo, TBCAsyncStream *rStream, std::int64_t rStart,
                  std::int32_t rLength, bool rAligned, std::uint8_t *rBuffer, void *rSample,
                  std::uintptr_t rContext)
      : fIo(rIo), fStream(rStream), fStart(rStart), fAligned(rAligned), fLength(rLength),
        fBuffer(rBuffer), fSample(rSample), fContext(rContext) {}

  // Reads the request's bytes under the stream lock and stores the result:
  // S_OK for a full read, S_FALSE (with the length cut to what came) for a
  // short one, or the stream's failure. rOnDiscontinuity marks the sample
  // when the stream reports OLE_S_FIRST.
  HRESULT Complete(const tDiscontinuityF &rOnDiscontinuity = {});

  TBCAsyncIo *fIo;
  TBCAsyncStream *fStream;
  std::int64_t fStart;
  bool fAligned;
  std::int32_t fLength;
  std::uint8_t *fBuffer;
  void *fSample;
  std::uintptr_t fContext;
  HRESULT fResult = VFW_E_TIMEOUT;
};
