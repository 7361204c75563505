#pragma once
// The output pin's request arithmetic. Media samples carry byte positions in
// their times, multiplied by 10,000,000; a request that runs past the end of
// the data is cut at the end rounded up to the stream's alignment.
#include "HResult.h"

#include <cstdint>

constexpr std::int64_t kByteUnits = 10000000;

struct tPinRequestR {
  std::int64_t fPosition = 0;
  std::int32_t fLength = 0;
  bool fStopChanged = false; // the sample's stop time must become fStop
  std::int64_t fStop = 0;
};

// S_OK, or E_INVALIDARG when the stop time lies before the start time or
// the span does not fit one read.
HRESULT ComputePinRequest(std::int64_t rStartTime, std::int64_t rStopTime, std::int64_t rTotal,
                          std::int32_t rAlignment, tPinRequestR *rRequest);
