/*
 * Gives a filter its COM identity and keeps its run state, clock, graph and name, which are read
 * and changed under fFilterLock. The non-delegating methods do the real reference counting and
 * interface lookup, while the ordinary IUnknown calls go to fOuter, either an aggregating object
 * or the filter itself. The count starts at 0, so a creator has to take a reference before
 * anything releases one. Pins come from the derived class through GetPinCount and GetPin.
 */
#include "BaseFilter.h"

#include "BasePin.h"
#include "Enumerators.h"

#include <cwchar>

namespace tessmara {

// Without an outer object, fOuter points at the filter's own non-delegating interface. The cast
// relies on that interface having the same vtable layout as IUnknown.
tBaseFilterC::tBaseFilterC(const CLSID &rClsid, IUnknown *rOuter)
    : fClsid(rClsid),
      fOuter(rOuter ? rOuter
                    : reinterpret_cast<IUnknown *>(static_cast<INonDelegatingUnknown *>(this))) {
  ++gObjectCount;
}

tBaseFilterC::~tBaseFilterC() {
  if (fClock)
    fClock->Release();
  --gObjectCount;
}

FILTER_STATE tBaseFilterC::State() {
  tAutoLockC lock(fFilterLock);
  return fState;
}

HRESULT STDMETHODCALLTYPE tBaseFilterC::NonDelegatingQueryInterface(REFIID rIid, void **rObject) {
  if (!rObject)
    return E_POINTER;
  *rObject = nullptr;
  // An aggregating object needs the inner identity here, so the reference goes on the filter's own
  // count. Going through AddRef would count it on the outer object instead.
  if (rIid == IID_IUnknown) {
    NonDelegatingAddRef();
    *rObject = static_cast<INonDelegatingUnknown *>(this);
    return S_OK;
  }
  if (rIid == IID_IBaseFilter || rIid == IID_IMediaFilter || rIid == IID_IPersist)
    return GetInterface(static_cast<IBaseFilter *>(this), rObject);
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE tBaseFilterC::NonDelegatingAddRef() {
  return ++fRefCount;
}

ULONG STDMETHODCALLTYPE tBaseFilterC::NonDelegatingRelease() {
  // The result is kept in a local because no member may be read after the delete below.
  const ULONG count = --fRefCount;
  if (count == 0) {
    // Guard against a re-entrant release from inside the destructor.
    fRefCount = 1;
    delete this;
  }
  return count;
}

HRESULT STDMETHODCALLTYPE tBaseFilterC::GetClassID(CLSID *rClsid) {
  if (!rClsid)
    return E_POINTER;
  *rClsid = fClsid;
  return S_OK;
}

// A pull-model source does no work of its own on state changes: the parser
// downstream drives every read.
HRESULT STDMETHODCALLTYPE tBaseFilterC::Stop() {
  tAutoLockC lock(fFilterLock);
  fState = State_Stopped;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE tBaseFilterC::Pause() {
  tAutoLockC lock(fFilterLock);
  fState = State_Paused;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE tBaseFilterC::Run(REFERENCE_TIME) {
  tAutoLockC lock(fFilterLock);
  fState = State_Running;
  return S_OK;
}

// The timeout is ignored because Stop, Pause and Run finish their change before returning, so
// there is no transition to wait for.
HRESULT STDMETHODCALLTYPE tBaseFilterC::GetState(DWORD, FILTER_STATE *rState) {
  if (!rState)
    return E_POINTER;
  *rState = State();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE tBaseFilterC::SetSyncSource(IReferenceClock *rClock) {
  tAutoLockC lock(fFilterLock);
  // The new clock is referenced before the old one is released, so setting the same clock again
  // cannot destroy it. Null simply clears the clock.
  if (rClock)
    rClock->AddRef();
  if (fClock)
    fClock->Release();
  fClock = rClock;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE tBaseFilterC::GetSyncSource(IReferenceClock **rClock) {
  if (!rClock)
    return E_POINTER;
  tAutoLockC lock(fFilterLock);
  *rClock = fClock;
  if (fClock)
    fClock->AddRef();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE tBaseFilterC::EnumPins(IEnumPins **rEnum) {
  if (!rEnum)
    return E_POINTER;
  *rEnum = tEnumPinsC::Create(this, 0);
  return *rEnum ? S_OK : E_OUTOFMEMORY;
}

HRESULT STDMETHODCALLTYPE tBaseFilterC::FindPin(LPCWSTR rId, IPin **rPin) {
  if (!rId || !rPin)
    return E_POINTER;
  *rPin = nullptr;
  for (int i = 0; i < GetPinCount(); ++i) {
    tBasePinC *pin = GetPin(i);
    // A pin's id is its name, so the reader's pin is found as "Output". GetPin adds no reference,
    // hence the AddRef for the caller.
    if (pin && pin->Name() == rId) {
      pin->AddRef();
      *rPin = pin;
      return S_OK;
    }
  }
  return VFW_E_NOT_FOUND;
}

HRESULT STDMETHODCALLTYPE tBaseFilterC::QueryFilterInfo(FILTER_INFO *rInfo) {
  if (!rInfo)
    return E_POINTER;
  tAutoLockC lock(fFilterLock);
  // Leaves room for the terminator: with MAX_FILTER_NAME at 128, a 200-character name is cut to
  // 127 characters and the null goes at index 127.
  const size_t n = std::min<size_t>(fName.size(), MAX_FILTER_NAME - 1);
  std::wmemcpy(rInfo->achName, fName.c_str(), n);
  rInfo->achName[n] = L'\0';
  rInfo->pGraph = fGraph;
  // The caller receives its own graph reference and must release it.
  if (fGraph)
    fGraph->AddRef();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE tBaseFilterC::JoinFilterGraph(IFilterGraph *rGraph, LPCWSTR rName) {
  tAutoLockC lock(fFilterLock);
  fGraph = rGraph;
  try {
    // A null name is stored as empty. Copying can throw, and the exception must not cross the COM
    // boundary.
    fName = rName ? rName : L"";
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT STDMETHODCALLTYPE tBaseFilterC::QueryVendorInfo(LPWSTR *) {
  return E_NOTIMPL;
}

} // namespace tessmara
