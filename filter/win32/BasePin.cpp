/*
 * Implements the connection side of a DirectShow pin, with a working default for each IPin method.
 * Connect picks candidate media types, either the caller's complete one or those listed by this
 * pin and then by the peer, and passes them one at a time to AttemptConnection, which runs the
 * virtual checks, stores the peer and type, and then calls the peer. The stored peer and type are
 * the shared state; they are set and cleared together under the filter lock. Derived pins supply
 * the type checks and hook in through CheckConnect, CompleteConnect and BreakConnect.
 */
#include "BasePin.h"

#include "Enumerators.h"

#include <cstring>

namespace tessmara {

namespace {

// A type the caller gave in full: major and subtype set. Byte-stream types
// carry no format, so an empty format type does not make one partial.
bool IsCompleteType(const AM_MEDIA_TYPE *rType) {
  return rType && rType->majortype != GUID_NULL && rType->subtype != GUID_NULL;
}

// rCandidate agrees with every field that rPartial sets.
bool MatchesPartial(const AM_MEDIA_TYPE &rCandidate, const AM_MEDIA_TYPE *rPartial) {
  // No partial type means no restriction, so a Connect call with a null type tries every type that
  // the two pins list.
  if (!rPartial)
    return true;
  // A GUID_NULL field is a wildcard. With only the major type set to MEDIATYPE_Stream, a stream
  // candidate of any subtype passes, while a video candidate stops here.
  if (rPartial->majortype != GUID_NULL && rPartial->majortype != rCandidate.majortype)
    return false;
  if (rPartial->subtype != GUID_NULL && rPartial->subtype != rCandidate.subtype)
    return false;
  if (rPartial->formattype != GUID_NULL && rPartial->formattype != rCandidate.formattype)
    return false;
  return true;
}

} // namespace

// The filter is kept as a plain pointer without AddRef. The pin's own AddRef and Release go to
// that filter, so the filter must outlive the pin.
tBasePinC::tBasePinC(tBaseFilterC *rFilter, const wchar_t *rName, PIN_DIRECTION rDirection)
    : fFilter(rFilter), fName(rName), fDirection(rDirection) {}

// Drops the reference on a peer that is still connected; neither BreakConnect nor the peer's
// Disconnect is called here.
tBasePinC::~tBasePinC() {
  if (fConnected)
    fConnected->Release();
  FreeMediaTypeContents(fConnectionType);
}

// The answer is a snapshot: the lock is gone on return, so another thread may change the state
// before the caller acts on it.
bool tBasePinC::IsConnected() {
  tAutoLockC lock(fFilter->FilterLock());
  return fConnected != nullptr;
}

HRESULT STDMETHODCALLTYPE tBasePinC::QueryInterface(REFIID rIid, void **rObject) {
  if (!rObject)
    return E_POINTER;
  *rObject = nullptr;
  if (rIid == IID_IUnknown || rIid == IID_IPin)
    return GetInterface(static_cast<IPin *>(this), rObject);
  return E_NOINTERFACE;
}

// Two pins can join only if one is an input and the other an output, so a peer with this pin's own
// direction is refused.
HRESULT tBasePinC::CheckConnect(IPin *rPin) {
  PIN_DIRECTION direction;
  const HRESULT hr = rPin->QueryDirection(&direction);
  if (FAILED(hr))
    return hr;
  return direction == fDirection ? VFW_E_INVALID_DIRECTION : S_OK;
}

HRESULT STDMETHODCALLTYPE tBasePinC::Connect(IPin *rReceivePin, const AM_MEDIA_TYPE *rType) {
  if (!rReceivePin)
    return E_POINTER;
  {
    // The lock covers just these checks and is released before the peer is called.
    // AttemptConnection therefore tests fConnected again before it stores anything.
    tAutoLockC lock(fFilter->FilterLock());
    if (fConnected)
      return VFW_E_ALREADY_CONNECTED;
    if (fFilter->State() != State_Stopped)
      return VFW_E_NOT_STOPPED;
  }
  // A complete type gets exactly one attempt, and the caller sees that attempt's own error code.
  // The search below reports VFW_E_NO_ACCEPTABLE_TYPES instead, whatever the single attempts
  // returned.
  if (IsCompleteType(rType))
    return AttemptConnection(rReceivePin, *rType);

  // Our own types first, then the ones the other pin proposes.
  HRESULT hr = VFW_E_NO_ACCEPTABLE_TYPES;
  IEnumMediaTypes *ours = nullptr;
  if (SUCCEEDED(EnumMediaTypes(&ours)) && ours) {
    hr = TryMediaTypes(rReceivePin, rType, ours);
    ours->Release();
    if (SUCCEEDED(hr))
      return hr;
  }
  IEnumMediaTypes *theirs = nullptr;
  if (SUCCEEDED(rReceivePin->EnumMediaTypes(&theirs)) && theirs) {
    const HRESULT hr2 = TryMediaTypes(rReceivePin, rType, theirs);
    theirs->Release();
    if (SUCCEEDED(hr2))
      return hr2;
  }
  return VFW_E_NO_ACCEPTABLE_TYPES;
}

HRESULT tBasePinC::TryMediaTypes(IPin *rReceivePin, const AM_MEDIA_TYPE *rPartial,
                                 IEnumMediaTypes *rEnum) {
  // Starts at the first type, whatever position the enumerator was handed over with.
  rEnum->Reset();
  AM_MEDIA_TYPE *type = nullptr;
  ULONG fetched = 0;
  while (rEnum->Next(1, &type, &fetched) == S_OK && fetched == 1) {
    HRESULT hr = VFW_E_NO_ACCEPTABLE_TYPES;
    // A type that does not match is skipped without calling the peer; a failed attempt moves on to
    // the next type, and the first success ends the walk.
    if (MatchesPartial(*type, rPartial))
      hr = AttemptConnection(rReceivePin, *type);
    // Freed before the result is looked at, so both outcomes release it. AttemptConnection keeps a
    // deep copy and does not need this one afterwards.
    DeleteMediaTypeCopy(type);
    if (SUCCEEDED(hr))
      return hr;
  }
  return VFW_E_NO_ACCEPTABLE_TYPES;
}

// Tries one type: checks on this side first, then the peer and type are stored, then the peer is
// asked, then CompleteConnect has the last word. BreakConnect may run here although nothing was
// stored yet, so an override must cope with a null fConnected.
HRESULT tBasePinC::AttemptConnection(IPin *rReceivePin, const AM_MEDIA_TYPE &rType) {
  HRESULT hr = CheckConnect(rReceivePin);
  if (FAILED(hr)) {
    BreakConnect();
    return hr;
  }
  hr = CheckMediaType(rType);
  if (hr != S_OK) {
    BreakConnect();
    // S_FALSE from CheckMediaType means refusal but counts as success for SUCCEEDED. It is turned
    // into an error, or Connect would report a connection that does not exist.
    return SUCCEEDED(hr) ? VFW_E_TYPE_NOT_ACCEPTED : hr;
  }
  {
    tAutoLockC lock(fFilter->FilterLock());
    if (fConnected)
      return VFW_E_ALREADY_CONNECTED;
    // Stored before the peer is called, so that a peer calling back during ReceiveConnection
    // already finds this pin connected and can read the type.
    hr = CopyMediaTypeTo(&fConnectionType, rType);
    if (FAILED(hr))
      return hr;
    fConnected = rReceivePin;
    fConnected->AddRef();
  }
  // Not under the lock: the receiving pin may call back in from any thread.
  hr = rReceivePin->ReceiveConnection(this, &rType);
  if (SUCCEEDED(hr)) {
    hr = CompleteConnect(rReceivePin);
    if (SUCCEEDED(hr))
      return S_OK;
    // The peer accepted but this side did not finish, so the peer has to drop its half as well.
    rReceivePin->Disconnect();
  }
  {
    tAutoLockC lock(fFilter->FilterLock());
    fConnected->Release();
    fConnected = nullptr;
    FreeMediaTypeContents(fConnectionType);
    // FreeMediaTypeContents clears only the format block and pUnk; this resets the GUIDs and the
    // other fields too.
    fConnectionType = AM_MEDIA_TYPE{};
  }
  BreakConnect();
  return hr;
}

HRESULT STDMETHODCALLTYPE tBasePinC::ReceiveConnection(IPin *, const AM_MEDIA_TYPE *) {
  // Only input pins receive connections.
  return E_UNEXPECTED;
}

// Clears this pin's half only; the peer's Disconnect is not called. S_FALSE tells the caller that
// there was nothing to undo.
HRESULT STDMETHODCALLTYPE tBasePinC::Disconnect() {
  IPin *peer = nullptr;
  {
    tAutoLockC lock(fFilter->FilterLock());
    if (!fConnected)
      return S_FALSE;
    if (fFilter->State() != State_Stopped)
      return VFW_E_NOT_STOPPED;
    // Runs while fConnected is still set, so an override can still reach the peer. It also runs
    // under the filter lock, which is recursive and may be taken again on this thread.
    BreakConnect();
    peer = fConnected;
    fConnected = nullptr;
    FreeMediaTypeContents(fConnectionType);
    fConnectionType = AM_MEDIA_TYPE{};
  }
  // Released after the lock is gone, because dropping the last reference can run the peer's
  // destruction code.
  peer->Release();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE tBasePinC::ConnectedTo(IPin **rPin) {
  if (!rPin)
    return E_POINTER;
  tAutoLockC lock(fFilter->FilterLock());
  *rPin = fConnected;
  if (!fConnected)
    return VFW_E_NOT_CONNECTED;
  // The reference is taken under the lock, so a Disconnect on another thread cannot release the
  // peer between the read and the AddRef. The caller must release it.
  fConnected->AddRef();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE tBasePinC::ConnectionMediaType(AM_MEDIA_TYPE *rType) {
  if (!rType)
    return E_POINTER;
  tAutoLockC lock(fFilter->FilterLock());
  if (!fConnected) {
    *rType = AM_MEDIA_TYPE{};
    return VFW_E_NOT_CONNECTED;
  }
  // The caller gets a deep copy and must free its format block and pUnk.
  return CopyMediaTypeTo(rType, fConnectionType);
}

HRESULT STDMETHODCALLTYPE tBasePinC::QueryPinInfo(PIN_INFO *rInfo) {
  if (!rInfo)
    return E_POINTER;
  rInfo->pFilter = fFilter;
  // The caller owns this reference and must release pFilter.
  fFilter->AddRef();
  // Leaves room for the terminator. MAX_PIN_NAME is 128, so a name of 200 characters is cut to 127
  // and the zero goes to index 127.
  const size_t n = std::min<size_t>(fName.size(), MAX_PIN_NAME - 1);
  std::wmemcpy(rInfo->achName, fName.c_str(), n);
  rInfo->achName[n] = L'\0';
  rInfo->dir = fDirection;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE tBasePinC::QueryDirection(PIN_DIRECTION *rDirection) {
  if (!rDirection)
    return E_POINTER;
  *rDirection = fDirection;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE tBasePinC::QueryId(LPWSTR *rId) {
  if (!rId)
    return E_POINTER;
  // Counts the terminator: "Output" takes (6 + 1) * 2 = 14 bytes. The caller frees the block with
  // CoTaskMemFree.
  const size_t bytes = (fName.size() + 1) * sizeof(wchar_t);
  *rId = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (!*rId)
    return E_OUTOFMEMORY;
  std::memcpy(*rId, fName.c_str(), bytes);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE tBasePinC::QueryAccept(const AM_MEDIA_TYPE *rType) {
  if (!rType)
    return E_POINTER;
  // Every answer other than S_OK, failures included, becomes S_FALSE.
  return CheckMediaType(*rType) == S_OK ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE tBasePinC::EnumMediaTypes(IEnumMediaTypes **rEnum) {
  if (!rEnum)
    return E_POINTER;
  *rEnum = tEnumMediaTypesC::Create(this, 0);
  return *rEnum ? S_OK : E_OUTOFMEMORY;
}

HRESULT STDMETHODCALLTYPE tBasePinC::QueryInternalConnections(IPin **, ULONG *) {
  return E_NOTIMPL;
}

// Data flow messages travel downstream only; an output pin refuses them.
HRESULT STDMETHODCALLTYPE tBasePinC::EndOfStream() {
  return fDirection == PINDIR_INPUT ? S_OK : E_UNEXPECTED;
}
HRESULT STDMETHODCALLTYPE tBasePinC::BeginFlush() {
  return fDirection == PINDIR_INPUT ? S_OK : E_UNEXPECTED;
}
HRESULT STDMETHODCALLTYPE tBasePinC::EndFlush() {
  return fDirection == PINDIR_INPUT ? S_OK : E_UNEXPECTED;
}
HRESULT STDMETHODCALLTYPE tBasePinC::NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) {
  // Accepted for both directions, unlike the three messages above.
  return S_OK;
}

} // namespace tessmara
