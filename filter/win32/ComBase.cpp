/*
 * Holds the module-wide counters and the deep copy and release of media types, with all memory
 * from the COM task allocator so that either side of a COM call can free it.
 */
#include "ComBase.h"

#include <cstring>

namespace tessmara {

std::atomic<long> gObjectCount{0};
std::atomic<long> gLockCount{0};
HINSTANCE gModule = nullptr;

HRESULT CopyMediaTypeTo(AM_MEDIA_TYPE *rTarget, const AM_MEDIA_TYPE &rSource) {
  *rTarget = rSource;
  // The struct assignment also copied the source's pointer. Clearing it first means the target
  // never shares the source's block, even when the allocation fails.
  rTarget->pbFormat = nullptr;
  rTarget->cbFormat = 0;
  if (rSource.cbFormat && rSource.pbFormat) {
    rTarget->pbFormat = static_cast<BYTE *>(CoTaskMemAlloc(rSource.cbFormat));
    if (!rTarget->pbFormat) {
      // No reference was taken yet, so the pointer must go, or a later FreeMediaTypeContents would
      // release one that the copy does not own.
      rTarget->pUnk = nullptr;
      return E_OUTOFMEMORY;
    }
    std::memcpy(rTarget->pbFormat, rSource.pbFormat, rSource.cbFormat);
    rTarget->cbFormat = rSource.cbFormat;
  }
  if (rTarget->pUnk)
    rTarget->pUnk->AddRef();
  return S_OK;
}

void FreeMediaTypeContents(AM_MEDIA_TYPE &rType) {
  if (rType.pbFormat)
    CoTaskMemFree(rType.pbFormat);
  // Clearing the fields makes a second call on the same type do nothing.
  rType.pbFormat = nullptr;
  rType.cbFormat = 0;
  if (rType.pUnk)
    rType.pUnk->Release();
  rType.pUnk = nullptr;
}

AM_MEDIA_TYPE *CreateMediaTypeCopy(const AM_MEDIA_TYPE &rSource) {
  auto *type = static_cast<AM_MEDIA_TYPE *>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
  if (!type)
    return nullptr;
  if (FAILED(CopyMediaTypeTo(type, rSource))) {
    CoTaskMemFree(type);
    return nullptr;
  }
  return type;
}

void DeleteMediaTypeCopy(AM_MEDIA_TYPE *rType) {
  if (!rType)
    return;
  FreeMediaTypeContents(*rType);
  CoTaskMemFree(rType);
}

} // namespace tessmara
