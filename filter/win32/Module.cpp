// The module's entry points: the class object, the unload check, and
// registration of the COM class and of the filter with the filter mapper.
#include "AsyncFilter.h"
#include "ClassFactory.h"

#include <string>

using namespace tessmara;

namespace {

// Creation function for the template below. It returns the filter with the one reference that
// CreateInstance expects, or nullptr with the reason in rResult.
INonDelegatingUnknown *CreateStreamingFilter(IUnknown *rOuter, HRESULT *rResult) {
  TBCAsyncFilter *filter = TBCAsyncFilter::Create(rOuter, rResult);
  if (!filter)
    return nullptr;
  if (FAILED(*rResult)) {
    // No reference has been handed out yet, so the half-built filter is deleted directly.
    delete filter;
    return nullptr;
  }
  filter->NonDelegatingAddRef();
  return filter;
}

const REGPINTYPES kPinTypes[] = {{&MEDIATYPE_Stream, &GUID_NULL}};

// One output pin that offers byte streams of any subtype. nMediaTypes must equal the number of
// entries in kPinTypes, as the registration loops rely on it.
const REGFILTERPINS kPins[] = {{
    const_cast<LPWSTR>(L"Output"), // strName
    FALSE,                         // bRendered
    TRUE,                          // bOutput
    FALSE,                         // bZero
    FALSE,                         // bMany
    &GUID_NULL,                    // clsConnectsToFilter
    L"Input",                      // strConnectsToPin
    1,                             // nMediaTypes
    kPinTypes,                     // lpMediaType
}};

// Drives both registration and class lookup. The last value is the number of entries in kPins and
// must change with it.
const tFilterTemplateR kTemplates[] = {{
    kFilterName,
    &CLSID_TessmaraStreaming,
    CreateStreamingFilter,
    &CLSID_LegacyAmFilterCategory,
    0x800000, // MERIT_PREFERRED
    kPins,
    1,
}};

// Entry i must serve kTemplates[i], because DllGetClassObject uses one index for both. Each
// factory keeps a reference to its template, so the table has to stay alive as long as the
// factories.
tClassFactoryC gFactories[] = {tClassFactoryC(kTemplates[0])};

std::wstring ClassKeyPath(const CLSID &rClsid) {
  wchar_t text[64] = {};
  // A GUID in text form with braces takes 38 characters plus the terminator, so 64 is enough.
  StringFromGUID2(rClsid, text, 64);
  return std::wstring(L"CLSID\\") + text;
}

bool SetStringValue(HKEY rKey, const wchar_t *rName, const std::wstring &rValue) {
  // The size is in bytes and includes the terminator: L"Both" is stored as (4 + 1) * 2 = 10 bytes.
  return RegSetValueExW(rKey, rName, 0, REG_SZ, reinterpret_cast<const BYTE *>(rValue.c_str()),
                        static_cast<DWORD>((rValue.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

void RemoveClassKeys(const tFilterTemplateR &rTemplate) {
  RegDeleteTreeW(HKEY_CLASSES_ROOT, ClassKeyPath(*rTemplate.fClsid).c_str());
}

// Writes the class key with the filter's name as default value, and below it InprocServer32 with
// the module's path and threading model. On failure, keys already written stay; the next
// RegisterAll removes them first.
HRESULT CreateClassKeys(const tFilterTemplateR &rTemplate) {
  wchar_t modulePath[MAX_PATH * 4] = {};
  const DWORD n = GetModuleFileNameW(gModule, modulePath, MAX_PATH * 4);
  // Zero means failure, and a result equal to the buffer size means the path was cut. A truncated
  // path would register a file that does not exist.
  if (n == 0 || n >= MAX_PATH * 4)
    return E_FAIL;
  HKEY classKey = nullptr;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, ClassKeyPath(*rTemplate.fClsid).c_str(), 0, nullptr, 0,
                      KEY_WRITE, nullptr, &classKey, nullptr) != ERROR_SUCCESS)
    return E_FAIL;
  bool ok = SetStringValue(classKey, nullptr, rTemplate.fName);
  HKEY serverKey = nullptr;
  if (ok && RegCreateKeyExW(classKey, L"InprocServer32", 0, nullptr, 0, KEY_WRITE, nullptr,
                            &serverKey, nullptr) == ERROR_SUCCESS) {
    ok = SetStringValue(serverKey, nullptr, modulePath) &&
         SetStringValue(serverKey, L"ThreadingModel", L"Both");
    RegCloseKey(serverKey);
  } else {
    ok = false;
  }
  RegCloseKey(classKey);
  return ok ? S_OK : E_FAIL;
}

// Removes any earlier entry first, in both directions, so registering twice does not depend on
// what was there. For unregistering, that removal is the whole job.
HRESULT RegisterWithMapper2(IFilterMapper2 *rMapper, const tFilterTemplateR &rTemplate,
                            bool rRegister) {
  // Not registered before is no failure.
  rMapper->UnregisterFilter(rTemplate.fCategory, nullptr, *rTemplate.fClsid);
  if (!rRegister)
    return S_OK;
  REGFILTER2 filter{};
  // Version 1 selects the REGFILTERPINS form of the pin table, which is what the template holds.
  filter.dwVersion = 1;
  filter.dwMerit = rTemplate.fMerit;
  filter.cPins = rTemplate.fPinCount;
  filter.rgPins = rTemplate.fPins;
  return rMapper->RegisterFilter(*rTemplate.fClsid, rTemplate.fName, nullptr, rTemplate.fCategory,
                                 nullptr, &filter);
}

// The same job through the older interface, which takes the filter, its pins and their types in
// separate calls. The filter must come first, since pins refer to its class and types to a pin by
// name. The first failure ends both loops.
HRESULT RegisterWithMapper1(IFilterMapper *rMapper, const tFilterTemplateR &rTemplate,
                            bool rRegister) {
  rMapper->UnregisterFilter(*rTemplate.fClsid);
  if (!rRegister)
    return S_OK;
  HRESULT hr = rMapper->RegisterFilter(*rTemplate.fClsid, rTemplate.fName, rTemplate.fMerit);
  for (ULONG i = 0; SUCCEEDED(hr) && i < rTemplate.fPinCount; ++i) {
    const REGFILTERPINS &pin = rTemplate.fPins[i];
    hr = rMapper->RegisterPin(*rTemplate.fClsid, pin.strName, pin.bRendered, pin.bOutput, pin.bZero,
                              pin.bMany, *pin.clsConnectsToFilter, pin.strConnectsToPin);
    for (UINT t = 0; SUCCEEDED(hr) && t < pin.nMediaTypes; ++t)
      hr =
          rMapper->RegisterPinType(*rTemplate.fClsid, pin.strName, *pin.lpMediaType[t].clsMajorType,
                                   *pin.lpMediaType[t].clsMinorType);
  }
  return hr;
}

HRESULT RegisterAll(bool rRegister) {
  IFilterMapper2 *mapper2 = nullptr;
  IFilterMapper *mapper1 = nullptr;
  // The older mapper is created only if the newer one is not available, so at most one of the two
  // pointers is set, and the loop picks its path by testing mapper2.
  if (FAILED(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IFilterMapper2, reinterpret_cast<void **>(&mapper2))) &&
      FAILED(CoCreateInstance(CLSID_FilterMapper, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper,
                              reinterpret_cast<void **>(&mapper1))))
    return E_FAIL;

  HRESULT hr = S_OK;
  for (const tFilterTemplateR &filter : kTemplates) {
    // The class keys are removed in both directions and written again only after the mapper has
    // accepted the filter.
    RemoveClassKeys(filter);
    hr = mapper2 ? RegisterWithMapper2(mapper2, filter, rRegister)
                 : RegisterWithMapper1(mapper1, filter, rRegister);
    if (SUCCEEDED(hr) && rRegister)
      hr = CreateClassKeys(filter);
    if (FAILED(hr))
      break;
  }
  if (mapper2)
    mapper2->Release();
  if (mapper1)
    mapper1->Release();
  return SUCCEEDED(hr) ? S_OK : E_FAIL;
}

HRESULT RegisterServer(bool rRegister) {
  // If this thread already runs COM in another mode, the call fails but COM is usable, so
  // registration goes ahead anyway. Only a successful call, S_FALSE included, is balanced with
  // CoUninitialize.
  const HRESULT init = CoInitialize(nullptr);
  const HRESULT hr = RegisterAll(rRegister);
  if (SUCCEEDED(init))
    CoUninitialize();
  return hr;
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE rInstance, DWORD rReason, LPVOID) {
  if (rReason == DLL_PROCESS_ATTACH) {
    // CreateClassKeys needs this handle to find the module's own path.
    gModule = rInstance;
    DisableThreadLibraryCalls(rInstance);
  }
  return TRUE;
}

STDAPI DllGetClassObject(REFCLSID rClsid, REFIID rIid, LPVOID *rObject) {
  if (!rObject)
    return E_POINTER;
  *rObject = nullptr;
  // The factory's QueryInterface takes the caller's reference, which also raises the module's
  // object count.
  for (size_t i = 0; i < std::size(kTemplates); ++i)
    if (*kTemplates[i].fClsid == rClsid)
      return gFactories[i].QueryInterface(rIid, rObject);
  return CLASS_E_CLASSNOTAVAILABLE;
}

STDAPI DllCanUnloadNow() {
  // Live filters and enumerators keep the module too: unloading under them
  // would pull their code away.
  return gObjectCount == 0 && gLockCount == 0 ? S_OK : S_FALSE;
}

STDAPI DllRegisterServer() {
  return RegisterServer(true);
}

STDAPI DllUnregisterServer() {
  return RegisterServer(false);
}
