/*
 * Converts a sample's start and stop times into a byte position and a 32-bit length, cutting a
 * span that would pass the aligned end of the data.
 */
#include "PinRequest.h"

#include <algorithm>
#include <limits>

HRESULT ComputePinRequest(std::int64_t rStartTime, std::int64_t rStopTime, std::int64_t rTotal,
                          std::int32_t rAlignment, tPinRequestR *rRequest) {
  if (rStopTime < rStartTime)
    return E_INVALIDARG;
  const std::int64_t position = rStartTime / kByteUnits;
  std::int64_t length = (rStopTime - rStartTime) / kByteUnits;
  if (length > std::numeric_limits<std::int32_t>::max())
    return E_INVALIDARG;

  tPinRequestR result;
  result.fPosition = position;
  result.fStop = rStopTime;
  if (position + length > rTotal) {
    const std::int64_t align = std::max<std::int32_t>(rAlignment, 1);
    // A total of 1001 with alignment 4 becomes 1004 / 4 * 4 = 1004, so a request ending at 1004 is
    // left uncut.
    const std::int64_t total = (rTotal + align - 1) / align * align;
    if (position + length > total) {
      // A start beyond the end leaves nothing to read (never a negative
      // length); the read then fails on the position.
      length = std::max<std::int64_t>(total - position, 0);
      result.fStopChanged = true;
      result.fStop = total * kByteUnits;
    }
  }
  result.fLength = static_cast<std::int32_t>(length);
  *rRequest = result;
  return S_OK;
}
