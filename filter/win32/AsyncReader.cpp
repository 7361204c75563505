/*
 * Lets a downstream peer pull bytes from a stream through IAsyncReader, with the byte range of a
 * sample request taken from the sample's own times. SampleSpan turns a sample into position,
 * length and buffer, and the pin passes these to the TBCAsyncIo that the filter owns and the pin
 * only points to. Queued requests come back through WaitForNext, while the synchronous calls
 * return their data directly. Connecting depends on order: CheckConnect clears fQueried, the
 * peer's query for IAsyncReader sets it, and CompleteConnect insists on it.
 */
#include "AsyncReader.h"

#include "MediaTypeRules.h"
#include "PinRequest.h"

namespace tessmara {

// ---- output pin

TBCAsyncOutputPin::TBCAsyncOutputPin(TBCAsyncReader *rReader, TBCAsyncIo *rIo)
    : tBasePinC(rReader, L"Output", PINDIR_OUTPUT), fReader(rReader), fIo(rIo) {
  // The queue knows samples only as void pointers. The cast back is valid because Request and
  // SyncReadAligned both pass an IMediaSample pointer as that argument.
  fIo->SetDiscontinuityHandler(
      [](void *rSample) { static_cast<IMediaSample *>(rSample)->SetDiscontinuity(TRUE); });
}

HRESULT STDMETHODCALLTYPE TBCAsyncOutputPin::QueryInterface(REFIID rIid, void **rObject) {
  if (!rObject)
    return E_POINTER;
  if (rIid == IID_IAsyncReader) {
    fQueried = true;
    return GetInterface(static_cast<IAsyncReader *>(this), rObject);
  }
  return tBasePinC::QueryInterface(rIid, rObject);
}

// The filter lock keeps Load from replacing the loaded type between the reads of its major type
// and subtype.
HRESULT TBCAsyncOutputPin::CheckMediaType(const AM_MEDIA_TYPE &rType) {
  tAutoLockC lock(fReader->FilterLock());
  const AM_MEDIA_TYPE &loaded = fReader->GetLoadedMediaType();
  return CheckOfferedMediaType(loaded.majortype, loaded.subtype, rType.majortype, rType.subtype);
}

HRESULT TBCAsyncOutputPin::GetMediaType(int rIndex, AM_MEDIA_TYPE *rType) {
  const HRESULT hr = MediaTypeIndexResult(rIndex);
  // Any result but S_OK, success codes included, ends the call before rType is written.
  if (hr != S_OK)
    return hr;
  tAutoLockC lock(fReader->FilterLock());
  return CopyMediaTypeTo(rType, fReader->GetLoadedMediaType());
}

HRESULT TBCAsyncOutputPin::CheckConnect(IPin *rPin) {
  // A query left over from an earlier attempt must not count for this peer.
  fQueried = false;
  return tBasePinC::CheckConnect(rPin);
}

HRESULT TBCAsyncOutputPin::BreakConnect() {
  fQueried = false;
  return tBasePinC::BreakConnect();
}

HRESULT TBCAsyncOutputPin::CompleteConnect(IPin *rPin) {
  // A peer that never asked for IAsyncReader cannot pull from us.
  if (!fQueried)
    return E_FAIL;
  return tBasePinC::CompleteConnect(rPin);
}

HRESULT TBCAsyncOutputPin::CreateDefaultAllocator(IMemAllocator **rAllocator) {
  *rAllocator = nullptr;
  const HRESULT hr = CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IMemAllocator, reinterpret_cast<void **>(rAllocator));
  if (FAILED(hr))
    return hr;
  // Success with a null pointer becomes a failure here, so RequestAllocator can use the allocator
  // without a check of its own.
  return *rAllocator ? S_OK : E_OUTOFMEMORY;
}

// Tries the caller's allocator first and a default one second. Either is accepted only if the
// alignment it settled on is a multiple of the stream's, and the caller owns one reference to
// whatever lands in rActual.
HRESULT STDMETHODCALLTYPE TBCAsyncOutputPin::RequestAllocator(IMemAllocator *rPreferred,
                                                              ALLOCATOR_PROPERTIES *rProps,
                                                              IMemAllocator **rActual) {
  if (!rProps || !rActual)
    return E_POINTER;
  *rActual = nullptr;
  const LONG align = fIo->Alignment();
  // The caller's own structure is adjusted. With a stream alignment of 4, a cbAlign of 6 leaves
  // remainder 2 and becomes 4, while 8 stays 8.
  if (rProps->cbAlign == 0 || rProps->cbAlign % align != 0)
    rProps->cbAlign = align;

  ALLOCATOR_PROPERTIES got{};
  if (rPreferred) {
    const HRESULT hr = rPreferred->SetProperties(rProps, &got);
    if (SUCCEEDED(hr) && got.cbAlign % align == 0) {
      rPreferred->AddRef();
      *rActual = rPreferred;
      return S_OK;
    }
  }

  IMemAllocator *allocator = nullptr;
  HRESULT hr = CreateDefaultAllocator(&allocator);
  if (FAILED(hr))
    return hr;
  // The preferred allocator may have filled this in, so it is cleared before the second attempt.
  got = ALLOCATOR_PROPERTIES{};
  hr = allocator->SetProperties(rProps, &got);
  if (SUCCEEDED(hr) && got.cbAlign % align == 0) {
    *rActual = allocator;
    return S_OK;
  }
  allocator->Release();
  // Here hr can be a success code when only the alignment was unsuitable, so that case needs an
  // error of its own.
  return FAILED(hr) ? hr : VFW_E_BADALIGN;
}

// By the IAsyncReader convention, sample times are byte offsets multiplied by 10,000,000, so a
// start of 5,120,000,000 means byte 512. The position and length outputs are written only once
// every check has passed.
HRESULT TBCAsyncOutputPin::SampleSpan(IMediaSample *rSample, std::int64_t *rPosition,
                                      std::int32_t *rLength, BYTE **rBuffer) {
  REFERENCE_TIME start = 0, stop = 0;
  HRESULT hr = rSample->GetTime(&start, &stop);
  if (FAILED(hr))
    return hr;
  LONGLONG total = 0, available = 0;
  fIo->Length(&total, &available);
  tPinRequestR request;
  hr = ComputePinRequest(start, stop, total, fIo->Alignment(), &request);
  if (FAILED(hr))
    return hr;
  // Writes the changed stop back so that the caller sees the span really being read.
  if (request.fStopChanged) {
    REFERENCE_TIME newStop = request.fStop;
    rSample->SetTime(&start, &newStop);
  }
  // Never let a request write past the sample's buffer.
  if (request.fLength > rSample->GetSize())
    return E_INVALIDARG;
  hr = rSample->GetPointer(rBuffer);
  if (FAILED(hr))
    return hr;
  *rPosition = request.fPosition;
  *rLength = request.fLength;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TBCAsyncOutputPin::Request(IMediaSample *rSample, DWORD_PTR rUser) {
  if (!rSample)
    return E_POINTER;
  std::int64_t position = 0;
  std::int32_t length = 0;
  BYTE *buffer = nullptr;
  const HRESULT hr = SampleSpan(rSample, &position, &length, &buffer);
  if (FAILED(hr))
    return hr;
  // The caller keeps its reference to the sample until WaitForNext hands
  // it back; the queue holds none.
  return fIo->Request(position, length, true, buffer, rSample, rUser);
}

HRESULT STDMETHODCALLTYPE TBCAsyncOutputPin::WaitForNext(DWORD rTimeoutMs, IMediaSample **rSample,
                                                         DWORD_PTR *rUser) {
  if (!rSample || !rUser)
    return E_POINTER;
  void *sample = nullptr;
  std::uintptr_t user = 0;
  std::int32_t actual = 0;
  const HRESULT hr = fIo->WaitForNext(rTimeoutMs, &sample, &user, &actual);
  *rSample = static_cast<IMediaSample *>(sample);
  *rUser = user;
  // A failed read can still hand back its sample, so its length is set to 0 to keep old buffer
  // contents from passing as data. With no sample, only the result code tells the caller what
  // happened.
  if (*rSample)
    (*rSample)->SetActualDataLength(SUCCEEDED(hr) ? actual : 0);
  return hr;
}

HRESULT STDMETHODCALLTYPE TBCAsyncOutputPin::SyncReadAligned(IMediaSample *rSample) {
  if (!rSample)
    return E_POINTER;
  std::int64_t position = 0;
  std::int32_t length = 0;
  BYTE *buffer = nullptr;
  HRESULT hr = SampleSpan(rSample, &position, &length, &buffer);
  if (FAILED(hr))
    return hr;
  std::int32_t actual = 0;
  hr = fIo->SyncReadAligned(position, length, buffer, &actual, rSample);
  rSample->SetActualDataLength(SUCCEEDED(hr) ? actual : 0);
  return hr;
}

HRESULT STDMETHODCALLTYPE TBCAsyncOutputPin::SyncRead(LONGLONG rPosition, LONG rLength,
                                                      BYTE *rBuffer) {
  if (rLength < 0)
    return E_INVALIDARG;
  // A null buffer is accepted for a zero-length read, since nothing would be written to it.
  if (!rBuffer && rLength > 0)
    return E_POINTER;
  return fIo->SyncRead(rPosition, rLength, rBuffer);
}

HRESULT STDMETHODCALLTYPE TBCAsyncOutputPin::Length(LONGLONG *rTotal, LONGLONG *rAvailable) {
  if (!rTotal || !rAvailable)
    return E_POINTER;
  std::int64_t total = 0, available = 0;
  const HRESULT hr = fIo->Length(&total, &available);
  *rTotal = total;
  *rAvailable = available;
  return hr;
}

HRESULT STDMETHODCALLTYPE TBCAsyncOutputPin::BeginFlush() {
  return fIo->BeginFlush();
}
HRESULT STDMETHODCALLTYPE TBCAsyncOutputPin::EndFlush() {
  return fIo->EndFlush();
}

// ---- reader filter

TBCAsyncReader::TBCAsyncReader(const CLSID &rClsid, IUnknown *rOuter, TBCAsyncStream *rStream)
    : tBaseFilterC(rClsid, rOuter), fIo(rStream), fOutputPin(this, &fIo) {}

// The derived filter's members, its stream among them, are already destroyed when this runs,
// though fIo still exists. Reads must therefore be stopped in the derived destructor through
// ShutDownReads.
TBCAsyncReader::~TBCAsyncReader() {
  FreeMediaTypeContents(fLoadedType);
}

} // namespace tessmara
