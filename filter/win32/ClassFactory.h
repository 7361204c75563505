#pragma once
// The class factory of one filter class, and the table that describes the
// module's filter for registration.
#include "ComBase.h"

namespace tessmara {

// Creates an object with the given outer unknown; returns its
// non-delegating unknown with one reference, or nullptr with rResult set.
using tCreateInstanceF = INonDelegatingUnknown *(*)(IUnknown *rOuter, HRESULT *rResult);

struct tFilterTemplateR {
  const wchar_t *fName;
  const CLSID *fClsid;
  tCreateInstanceF fCreate;
  const CLSID *fCategory;
  DWORD fMerit;
  const REGFILTERPINS *fPins;
  ULONG fPinCount;
};

class tClassFactoryC : public IClassFactory {
public:
  explicit tClassFactoryC(const tFilterTemplateR &rTemplate) : fTemplate(rTemplate) {}

  // IUnknown: a static object; references only keep the module loaded.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID rIid, void **rObject) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown *rOuter, REFIID rIid, void **rObject) override;
  HRESULT STDMETHODCALLTYPE LockServer(BOOL rLock) override;

private:
  const tFilterTemplateR &fTemplate;
  std::atomic<ULONG> fRefCount{0};
};

} // namespace tessmara
