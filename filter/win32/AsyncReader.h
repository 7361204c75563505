#pragma once
// A reader filter with one output pin that serves a byte stream through
// IAsyncReader (pull model). The pin's requests go to the core's request
// queue; the stream behind it belongs to the concrete filter.
#include "AsyncIo.h"
#include "BasePin.h"

#include <atomic>

namespace tessmara {

class TBCAsyncReader;

class TBCAsyncOutputPin : public tBasePinC, public IAsyncReader {
public:
  TBCAsyncOutputPin(TBCAsyncReader *rReader, TBCAsyncIo *rIo);

  HRESULT CheckMediaType(const AM_MEDIA_TYPE &rType) override;
  HRESULT GetMediaType(int rIndex, AM_MEDIA_TYPE *rType) override;
  HRESULT CheckConnect(IPin *rPin) override;
  HRESULT BreakConnect() override;
  HRESULT CompleteConnect(IPin *rPin) override;
  virtual HRESULT CreateDefaultAllocator(IMemAllocator **rAllocator);

  // IUnknown (shared by IPin and IAsyncReader)
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID rIid, void **rObject) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return tBasePinC::AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return tBasePinC::Release(); }

  // IAsyncReader
  HRESULT STDMETHODCALLTYPE RequestAllocator(IMemAllocator *rPreferred,
                                             ALLOCATOR_PROPERTIES *rProps,
                                             IMemAllocator **rActual) override;
  HRESULT STDMETHODCALLTYPE Request(IMediaSample *rSample, DWORD_PTR rUser) override;
  HRESULT STDMETHODCALLTYPE WaitForNext(DWORD rTimeoutMs, IMediaSample **rSample,
                                        DWORD_PTR *rUser) override;
  HRESULT STDMETHODCALLTYPE SyncReadAligned(IMediaSample *rSample) override;
  HRESULT STDMETHODCALLTYPE SyncRead(LONGLONG rPosition, LONG rLength, BYTE *rBuffer) override;
  HRESULT STDMETHODCALLTYPE Length(LONGLONG *rTotal, LONGLONG *rAvailable) override;
  // Also IPin's flush calls: on this pin both reach the queue.
  HRESULT STDMETHODCALLTYPE BeginFlush() override;
  HRESULT STDMETHODCALLTYPE EndFlush() override;

private:
  // The byte span a sample's times ask for; may shorten the sample's stop.
  HRESULT SampleSpan(IMediaSample *rSample, std::int64_t *rPosition, std::int32_t *rLength,
                     BYTE **rBuffer);

  std::atomic<bool> fQueried{false}; // the peer asked for IAsyncReader
  TBCAsyncReader *fReader;
  TBCAsyncIo *fIo;
};

class TBCAsyncReader : public tBaseFilterC {
public:
  TBCAsyncReader(const CLSID &rClsid, IUnknown *rOuter, TBCAsyncStream *rStream);
  ~TBCAsyncReader() override;

  int GetPinCount() override { return 1; }
  tBasePinC *GetPin(int rIndex) override { return rIndex == 0 ? &fOutputPin : nullptr; }

  // The loaded media type, read by the output pin (under the filter lock).
  virtual const AM_MEDIA_TYPE &GetLoadedMediaType() { return fLoadedType; }

protected:
  // Stops all reading: waits for reads in progress and refuses new ones.
  // The concrete filter calls it before its stream's data goes away.
  void ShutDownReads() { fIo.BeginFlush(); }

  AM_MEDIA_TYPE fLoadedType{};
  TBCAsyncIo fIo;
  TBCAsyncOutputPin fOutputPin;
};

} // namespace tessmara
