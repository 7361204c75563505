#include "AsyncRequest.h"

HRESULT TBCAsyncRequest::Complete(const tDiscontinuityF &rOnDiscontinuity) {
  tStreamLockC lock(*fStream);
  // Only an exact S_OK means the position was taken: S_FALSE (outside the
  // data) must not fall through to a read at the old position.
  HRESULT hr = fStream->SetPosition(fStart);
  if (hr == S_OK) {
    std::int32_t actual = 0;
    hr = fStream->ReadData(fBuffer, fLength, &actual, fAligned);
    if (hr == OLE_S_FIRST) {
      if (fSample) {
        if (rOnDiscontinuity)
          rOnDiscontinuity(fSample);
        hr = S_OK;
      }
    }
    if (SUCCEEDED(hr)) {
      if (actual < fLength) {
        fLength = actual;
        hr = S_FALSE;
      } else {
        hr = S_OK;
      }
    }
  }
  fResult = hr;
  return hr;
}
