/*
 * Walks a filter's pins or a pin's media types by index, asking the filter or pin afresh on each
 * call instead of keeping a list. Each enumerator holds a reference on what it walks and counts as
 * a live module object, and its position is the only state that moves. The position has no lock of
 * its own.
 */
#include "Enumerators.h"

#include "BasePin.h"

#include <new>

namespace tessmara {

// ---- pins

tEnumPinsC::tEnumPinsC(tBaseFilterC *rFilter, int rPosition)
    : fFilter(rFilter), fPosition(rPosition) {
  fFilter->AddRef();
  ++gObjectCount;
}

tEnumPinsC::~tEnumPinsC() {
  fFilter->Release();
  // Lowered last, so the module still counts as in use while the filter's Release runs.
  --gObjectCount;
}

IEnumPins *tEnumPinsC::Create(tBaseFilterC *rFilter, int rPosition) {
  // The new enumerator starts with a reference count of one, which belongs to the caller.
  return new (std::nothrow) tEnumPinsC(rFilter, rPosition);
}

HRESULT STDMETHODCALLTYPE tEnumPinsC::QueryInterface(REFIID rIid, void **rObject) {
  if (!rObject)
    return E_POINTER;
  *rObject = nullptr;
  if (rIid == IID_IUnknown || rIid == IID_IEnumPins)
    return GetInterface(static_cast<IEnumPins *>(this), rObject);
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE tEnumPinsC::Release() {
  const ULONG count = --fRefCount;
  if (count == 0)
    delete this;
  return count;
}

HRESULT STDMETHODCALLTYPE tEnumPinsC::Next(ULONG rCount, IPin **rPins, ULONG *rFetched) {
  // The count may be left out only when one pin is asked for, since the return code then already
  // tells whether it was delivered.
  if (!rPins || (!rFetched && rCount != 1))
    return E_POINTER;
  ULONG fetched = 0;
  while (fetched < rCount && fPosition < fFilter->GetPinCount()) {
    tBasePinC *pin = fFilter->GetPin(fPosition++);
    if (!pin)
      break;
    // Each pin handed out carries a reference that the caller must release.
    pin->AddRef();
    rPins[fetched++] = pin;
  }
  if (rFetched)
    *rFetched = fetched;
  // S_FALSE means fewer than requested: asking for 3 when 1 pin is left delivers that pin, sets
  // the count to 1 and returns S_FALSE.
  return fetched == rCount ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE tEnumPinsC::Skip(ULONG rCount) {
  const int count = fFilter->GetPinCount();
  // With 2 pins and position 1, skipping 1 moves to 2 and returns S_OK; skipping 2 finds only 1
  // left, stops at the end and returns S_FALSE.
  if (static_cast<ULONG>(count - fPosition) < rCount) {
    fPosition = count;
    return S_FALSE;
  }
  fPosition += static_cast<int>(rCount);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE tEnumPinsC::Reset() {
  fPosition = 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE tEnumPinsC::Clone(IEnumPins **rEnum) {
  if (!rEnum)
    return E_POINTER;
  *rEnum = Create(fFilter, fPosition);
  return *rEnum ? S_OK : E_OUTOFMEMORY;
}

// ---- media types

tEnumMediaTypesC::tEnumMediaTypesC(tBasePinC *rPin, int rPosition)
    : fPin(rPin), fPosition(rPosition) {
  fPin->AddRef();
  ++gObjectCount;
}

tEnumMediaTypesC::~tEnumMediaTypesC() {
  fPin->Release();
  --gObjectCount;
}

IEnumMediaTypes *tEnumMediaTypesC::Create(tBasePinC *rPin, int rPosition) {
  return new (std::nothrow) tEnumMediaTypesC(rPin, rPosition);
}

HRESULT STDMETHODCALLTYPE tEnumMediaTypesC::QueryInterface(REFIID rIid, void **rObject) {
  if (!rObject)
    return E_POINTER;
  *rObject = nullptr;
  if (rIid == IID_IUnknown || rIid == IID_IEnumMediaTypes)
    return GetInterface(static_cast<IEnumMediaTypes *>(this), rObject);
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE tEnumMediaTypesC::Release() {
  const ULONG count = --fRefCount;
  if (count == 0)
    delete this;
  return count;
}

// The pin offers no count, so the types are fetched one after another until GetMediaType returns
// something other than S_OK. Each fetched type owns memory and is freed at once. A GetMediaType
// that never stops returning S_OK would keep this loop running.
int tEnumMediaTypesC::TypeCount() {
  AM_MEDIA_TYPE type{};
  int count = 0;
  while (fPin->GetMediaType(count, &type) == S_OK) {
    FreeMediaTypeContents(type);
    type = AM_MEDIA_TYPE{};
    ++count;
  }
  return count;
}

HRESULT STDMETHODCALLTYPE tEnumMediaTypesC::Next(ULONG rCount, AM_MEDIA_TYPE **rTypes,
                                                 ULONG *rFetched) {
  if (!rTypes || (!rFetched && rCount != 1))
    return E_POINTER;
  ULONG fetched = 0;
  while (fetched < rCount) {
    AM_MEDIA_TYPE type{};
    // Any other result ends the list, a failure as much as VFW_S_NO_MORE_ITEMS.
    if (fPin->GetMediaType(fPosition, &type) != S_OK)
      break;
    // The struct needs its own task memory because the caller frees both it and its contents, as
    // DeleteMediaTypeCopy does.
    AM_MEDIA_TYPE *copy = static_cast<AM_MEDIA_TYPE *>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    if (!copy) {
      // The position has not moved, so a later call fetches this same type again. Types already
      // stored stay with the caller, who gets S_FALSE.
      FreeMediaTypeContents(type);
      break;
    }
    *copy = type; // takes over the format block
    rTypes[fetched++] = copy;
    ++fPosition;
  }
  if (rFetched)
    *rFetched = fetched;
  return fetched == rCount ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE tEnumMediaTypesC::Skip(ULONG rCount) {
  const int count = TypeCount();
  if (static_cast<ULONG>(count - fPosition) < rCount) {
    fPosition = count;
    return S_FALSE;
  }
  fPosition += static_cast<int>(rCount);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE tEnumMediaTypesC::Reset() {
  fPosition = 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE tEnumMediaTypesC::Clone(IEnumMediaTypes **rEnum) {
  if (!rEnum)
    return E_POINTER;
  *rEnum = Create(fPin, fPosition);
  return *rEnum ? S_OK : E_OUTOFMEMORY;
}

} // namespace tessmara
