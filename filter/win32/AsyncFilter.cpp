#include "AsyncFilter.h"

#include <cstring>
#include <new>

namespace tessmara {

const CLSID CLSID_TessmaraStreaming = {
    0xefb70fa6, 0xe82c, 0x4ff5, {0xaa, 0x9a, 0xe6, 0x7a, 0x69, 0x83, 0x4c, 0xf9}};
const wchar_t kFilterName[] = L"TessmaraStreaming";

namespace {

// One file read whole into one block. A single ReadFile call takes at most
// 4 GiB - 1 bytes, so larger files are refused rather than read in part.
struct tFileDataR {
  std::unique_ptr<std::uint8_t[]> fData;
  std::int64_t fLength = 0;
};

bool ReadWholeFile(const wchar_t *rFileName, tFileDataR *rResult) {
  // Opened by its wide name: no trip through the ANSI code page, which
  // could not name every file.
  HANDLE file = CreateFileW(rFileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  bool ok = false;
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file, &size) && size.QuadPart >= 0 && size.QuadPart <= 0xFFFFFFFFLL) {
    const DWORD length = static_cast<DWORD>(size.QuadPart);
    std::unique_ptr<std::uint8_t[]> data(new (std::nothrow) std::uint8_t[length ? length : 1]);
    DWORD read = 0;
    if (data &&
        (length == 0 || (ReadFile(file, data.get(), length, &read, nullptr) && read == length))) {
      rResult->fData = std::move(data);
      rResult->fLength = size.QuadPart;
      ok = true;
    }
  }
  CloseHandle(file);
  return ok;
}

} // namespace

TBCAsyncFilter::TBCAsyncFilter(IUnknown *rOuter)
    : TBCAsyncReader(CLSID_TessmaraStreaming, rOuter, &fStream) {}

TBCAsyncFilter *TBCAsyncFilter::Create(IUnknown *rOuter, HRESULT *rResult) {
  TBCAsyncFilter *filter = nullptr;
  try {
    filter = new TBCAsyncFilter(rOuter);
  } catch (...) {
    filter = nullptr;
  }
  *rResult = filter ? S_OK : E_OUTOFMEMORY;
  return filter;
}

TBCAsyncFilter::~TBCAsyncFilter() {
  // The queue's worker may still be reading from the block.
  ShutDownReads();
}

HRESULT STDMETHODCALLTYPE TBCAsyncFilter::NonDelegatingQueryInterface(REFIID rIid, void **rObject) {
  if (!rObject)
    return E_POINTER;
  if (rIid == IID_IFileSourceFilter)
    return GetInterface(static_cast<IFileSourceFilter *>(this), rObject);
  return TBCAsyncReader::NonDelegatingQueryInterface(rIid, rObject);
}

HRESULT STDMETHODCALLTYPE TBCAsyncFilter::Load(LPCOLESTR rFileName, const AM_MEDIA_TYPE *rType) {
  if (!rFileName)
    return E_POINTER;
  tAutoLockC lock(fFilterLock);

  AM_MEDIA_TYPE type{};
  if (rType) {
    if (FAILED(CopyMediaTypeTo(&type, *rType)))
      return E_OUTOFMEMORY;
  } else {
    type.majortype = MEDIATYPE_Stream;
    type.subtype = GUID_NULL;
  }

  tFileDataR file;
  std::wstring name;
  bool read = ReadWholeFile(rFileName, &file);
  if (!read) {
    FreeMediaTypeContents(type);
    return E_FAIL; // the filter stays as it was
  }
  try {
    name = rFileName;
  } catch (...) {
    FreeMediaTypeContents(type);
    return E_OUTOFMEMORY;
  }

  // Under the stream lock: a read in progress ends on the old block first.
  fStream.InitStream(file.fData.get(), file.fLength, TBCMemStream::kUnthrottledRate);
  fData = std::move(file.fData);
  fLength = file.fLength;
  fFileName = std::move(name);

  FreeMediaTypeContents(fLoadedType);
  fLoadedType = type;
  fLoadedType.bTemporalCompression = TRUE;
  fLoadedType.lSampleSize = 1;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TBCAsyncFilter::GetCurFile(LPOLESTR *rFileName, AM_MEDIA_TYPE *rType) {
  if (!rFileName)
    return E_POINTER;
  tAutoLockC lock(fFilterLock);
  const size_t bytes = (fFileName.size() + 1) * sizeof(wchar_t);
  *rFileName = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
  if (!*rFileName)
    return E_OUTOFMEMORY;
  std::memcpy(*rFileName, fFileName.c_str(), bytes);
  if (rType) {
    // A full copy: the caller frees its format block as with any media type.
    const HRESULT hr = CopyMediaTypeTo(rType, fLoadedType);
    if (FAILED(hr)) {
      CoTaskMemFree(*rFileName);
      *rFileName = nullptr;
      return hr;
    }
  }
  return S_OK;
}

} // namespace tessmara
