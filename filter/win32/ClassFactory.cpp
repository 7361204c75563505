/*
 * Turns a class object request into a new filter object through the creation function in its
 * template. The factory is never deleted; its references only feed the module's object count, and
 * LockServer feeds the lock count.
 */
#include "ClassFactory.h"

namespace tessmara {

HRESULT STDMETHODCALLTYPE tClassFactoryC::QueryInterface(REFIID rIid, void **rObject) {
  if (!rObject)
    return E_POINTER;
  *rObject = nullptr;
  if (rIid == IID_IUnknown || rIid == IID_IClassFactory)
    return GetInterface(static_cast<IClassFactory *>(this), rObject);
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE tClassFactoryC::AddRef() {
  // Counted for the module as well, so DllCanUnloadNow answers S_FALSE while a client holds the
  // factory.
  ++gObjectCount;
  return ++fRefCount;
}

ULONG STDMETHODCALLTYPE tClassFactoryC::Release() {
  --gObjectCount;
  return --fRefCount;
}

HRESULT STDMETHODCALLTYPE tClassFactoryC::CreateInstance(IUnknown *rOuter, REFIID rIid,
                                                         void **rObject) {
  if (!rObject)
    return E_POINTER;
  *rObject = nullptr;
  // An aggregating outer object must ask for the inner IUnknown.
  if (rOuter && rIid != IID_IUnknown)
    return CLASS_E_NOAGGREGATION;
  HRESULT hr = S_OK;
  // The object arrives with one reference, which is given up below once the requested interface
  // has taken its own.
  INonDelegatingUnknown *object = fTemplate.fCreate(rOuter, &hr);
  if (!object)
    return FAILED(hr) ? hr : E_OUTOFMEMORY;
  hr = object->NonDelegatingQueryInterface(rIid, rObject);
  object->NonDelegatingRelease(); // frees it when the interface was not there
  return hr;
}

HRESULT STDMETHODCALLTYPE tClassFactoryC::LockServer(BOOL rLock) {
  if (rLock)
    ++gLockCount;
  else
    --gLockCount;
  return S_OK;
}

} // namespace tessmara
