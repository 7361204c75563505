#pragma once
// A base pin: IPin with connection set-up and tear-down. Its references are
// the owning filter's. The connection is agreed outside the filter lock: the
// peer may call back into this pin from its own threads (a parser reads from
// us while its ReceiveConnection is still running).
#include "BaseFilter.h"

#include <string>

namespace tessmara {

class tBasePinC : public IPin {
public:
  tBasePinC(tBaseFilterC *rFilter, const wchar_t *rName, PIN_DIRECTION rDirection);
  virtual ~tBasePinC();
  tBasePinC(const tBasePinC &) = delete;
  tBasePinC &operator=(const tBasePinC &) = delete;

  const std::wstring &Name() const { return fName; }
  tBaseFilterC *Filter() { return fFilter; }
  bool IsConnected();

  // S_OK when this pin takes the type, S_FALSE (or a failure) otherwise.
  virtual HRESULT CheckMediaType(const AM_MEDIA_TYPE &rType) = 0;
  // Fills rType (owned by the caller) with the pin's type number rIndex;
  // VFW_S_NO_MORE_ITEMS past the last.
  virtual HRESULT GetMediaType(int rIndex, AM_MEDIA_TYPE *rType) = 0;
  virtual HRESULT CheckConnect(IPin *rPin);
  virtual HRESULT BreakConnect() { return S_OK; }
  virtual HRESULT CompleteConnect(IPin *) { return S_OK; }

  // IUnknown: the filter's references
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID rIid, void **rObject) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return fFilter->AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return fFilter->Release(); }

  // IPin
  HRESULT STDMETHODCALLTYPE Connect(IPin *rReceivePin, const AM_MEDIA_TYPE *rType) override;
  HRESULT STDMETHODCALLTYPE ReceiveConnection(IPin *rConnector,
                                              const AM_MEDIA_TYPE *rType) override;
  HRESULT STDMETHODCALLTYPE Disconnect() override;
  HRESULT STDMETHODCALLTYPE ConnectedTo(IPin **rPin) override;
  HRESULT STDMETHODCALLTYPE ConnectionMediaType(AM_MEDIA_TYPE *rType) override;
  HRESULT STDMETHODCALLTYPE QueryPinInfo(PIN_INFO *rInfo) override;
  HRESULT STDMETHODCALLTYPE QueryDirection(PIN_DIRECTION *rDirection) override;
  HRESULT STDMETHODCALLTYPE QueryId(LPWSTR *rId) override;
  HRESULT STDMETHODCALLTYPE QueryAccept(const AM_MEDIA_TYPE *rType) override;
  HRESULT STDMETHODCALLTYPE EnumMediaTypes(IEnumMediaTypes **rEnum) override;
  HRESULT STDMETHODCALLTYPE QueryInternalConnections(IPin **rPins, ULONG *rCount) override;
  HRESULT STDMETHODCALLTYPE EndOfStream() override;
  HRESULT STDMETHODCALLTYPE BeginFlush() override;
  HRESULT STDMETHODCALLTYPE EndFlush() override;
  HRESULT STDMETHODCALLTYPE NewSegment(REFERENCE_TIME rStart, REFERENCE_TIME rStop,
                                       double rRate) override;

protected:
  HRESULT AttemptConnection(IPin *rReceivePin, const AM_MEDIA_TYPE &rType);
  HRESULT TryMediaTypes(IPin *rReceivePin, const AM_MEDIA_TYPE *rPartial, IEnumMediaTypes *rEnum);

  tBaseFilterC *fFilter;
  std::wstring fName;
  PIN_DIRECTION fDirection;
  IPin *fConnected = nullptr;
  AM_MEDIA_TYPE fConnectionType{};
};

} // namespace tessmara
