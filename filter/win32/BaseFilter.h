#pragma once
// A base filter: IBaseFilter with its state, clock, graph and name, pin
// enumeration through GetPinCount/GetPin, and the aggregatable COM identity
// that the pins and the filter's other interfaces delegate to.
#include "ComBase.h"

#include <string>

namespace tessmara {

class tBasePinC;

class tBaseFilterC : public INonDelegatingUnknown, public IBaseFilter {
public:
  tBaseFilterC(const CLSID &rClsid, IUnknown *rOuter);
  virtual ~tBaseFilterC();
  tBaseFilterC(const tBaseFilterC &) = delete;
  tBaseFilterC &operator=(const tBaseFilterC &) = delete;

  virtual int GetPinCount() = 0;
  virtual tBasePinC *GetPin(int rIndex) = 0; // no reference added

  tFilterLockC &FilterLock() { return fFilterLock; }
  FILTER_STATE State();
  IUnknown *Outer() { return fOuter; }

  // INonDelegatingUnknown
  HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID rIid, void **rObject) override;
  ULONG STDMETHODCALLTYPE NonDelegatingAddRef() override;
  ULONG STDMETHODCALLTYPE NonDelegatingRelease() override;

  // IUnknown: to the outer unknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID rIid, void **rObject) override {
    return fOuter->QueryInterface(rIid, rObject);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return fOuter->AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return fOuter->Release(); }

  // IPersist
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID *rClsid) override;
  // IMediaFilter
  HRESULT STDMETHODCALLTYPE Stop() override;
  HRESULT STDMETHODCALLTYPE Pause() override;
  HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME rStart) override;
  HRESULT STDMETHODCALLTYPE GetState(DWORD rTimeoutMs, FILTER_STATE *rState) override;
  HRESULT STDMETHODCALLTYPE SetSyncSource(IReferenceClock *rClock) override;
  HRESULT STDMETHODCALLTYPE GetSyncSource(IReferenceClock **rClock) override;
  // IBaseFilter
  HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins **rEnum) override;
  HRESULT STDMETHODCALLTYPE FindPin(LPCWSTR rId, IPin **rPin) override;
  HRESULT STDMETHODCALLTYPE QueryFilterInfo(FILTER_INFO *rInfo) override;
  HRESULT STDMETHODCALLTYPE JoinFilterGraph(IFilterGraph *rGraph, LPCWSTR rName) override;
  HRESULT STDMETHODCALLTYPE QueryVendorInfo(LPWSTR *rVendorInfo) override;

protected:
  tFilterLockC fFilterLock;

private:
  CLSID fClsid;
  IUnknown *fOuter;
  std::atomic<ULONG> fRefCount{0};
  FILTER_STATE fState = State_Stopped;
  IReferenceClock *fClock = nullptr;
  IFilterGraph *fGraph = nullptr; // not referenced: the graph owns us
  std::wstring fName;
};

} // namespace tessmara
