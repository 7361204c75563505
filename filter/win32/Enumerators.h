#pragma once
// IEnumPins over a filter's pins and IEnumMediaTypes over a pin's types.
// Each enumerator holds a reference on the filter it walks.
#include "ComBase.h"

namespace tessmara {

class tBaseFilterC;
class tBasePinC;

class tEnumPinsC final : public IEnumPins {
public:
  static IEnumPins *Create(tBaseFilterC *rFilter, int rPosition); // nullptr when out of memory

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID rIid, void **rObject) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++fRefCount; }
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE Next(ULONG rCount, IPin **rPins, ULONG *rFetched) override;
  HRESULT STDMETHODCALLTYPE Skip(ULONG rCount) override;
  HRESULT STDMETHODCALLTYPE Reset() override;
  HRESULT STDMETHODCALLTYPE Clone(IEnumPins **rEnum) override;

private:
  tEnumPinsC(tBaseFilterC *rFilter, int rPosition);
  ~tEnumPinsC();
  tBaseFilterC *fFilter;
  int fPosition;
  std::atomic<ULONG> fRefCount{1};
};

class tEnumMediaTypesC final : public IEnumMediaTypes {
public:
  static IEnumMediaTypes *Create(tBasePinC *rPin, int rPosition); // nullptr when out of memory

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID rIid, void **rObject) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++fRefCount; }
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE Next(ULONG rCount, AM_MEDIA_TYPE **rTypes, ULONG *rFetched) override;
  HRESULT STDMETHODCALLTYPE Skip(ULONG rCount) override;
  HRESULT STDMETHODCALLTYPE Reset() override;
  HRESULT STDMETHODCALLTYPE Clone(IEnumMediaTypes **rEnum) override;

private:
  tEnumMediaTypesC(tBasePinC *rPin, int rPosition);
  ~tEnumMediaTypesC();
  int TypeCount();
  tBasePinC *fPin;
  int fPosition;
  std::atomic<ULONG> fRefCount{1};
};

} // namespace tessmara
