#pragma once
// The smallest COM ground the filter stands on: the module's object and lock
// counts (for DllCanUnloadNow), the non-delegating unknown that aggregation
// needs, and media type copying with the COM task allocator.
#ifndef NO_DSHOW_STRSAFE
#define NO_DSHOW_STRSAFE
#endif
#include <dshow.h>

#include <atomic>
#include <mutex>

namespace tessmara {

// Objects handed out by the module (filters, enumerators, class factory
// references) and LockServer locks. The module may unload only when both
// are zero.
extern std::atomic<long> gObjectCount;
extern std::atomic<long> gLockCount;

// The module's instance handle, for its own path at registration.
extern HINSTANCE gModule;

// The inner unknown of an aggregatable object: same layout as IUnknown, so a
// pointer to it serves as the object's own IUnknown when not aggregated.
struct INonDelegatingUnknown {
  virtual HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID rIid, void **rObject) = 0;
  virtual ULONG STDMETHODCALLTYPE NonDelegatingAddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE NonDelegatingRelease() = 0;
};

using tFilterLockC = std::recursive_mutex;
using tAutoLockC = std::lock_guard<std::recursive_mutex>;

// Hands out rInterface with a reference, the way QueryInterface must.
template <class tInterface> HRESULT GetInterface(tInterface *rInterface, void **rObject) {
  rInterface->AddRef();
  *rObject = rInterface;
  return S_OK;
}

// Media types: deep copies (the format block and pUnk are the copy's own).
HRESULT CopyMediaTypeTo(AM_MEDIA_TYPE *rTarget, const AM_MEDIA_TYPE &rSource);
void FreeMediaTypeContents(AM_MEDIA_TYPE &rType);
AM_MEDIA_TYPE *CreateMediaTypeCopy(const AM_MEDIA_TYPE &rSource); // nullptr when out of memory
void DeleteMediaTypeCopy(AM_MEDIA_TYPE *rType);

} // namespace tessmara
