#pragma once
// The memory-streaming source filter: IFileSourceFilter::Load reads the
// whole file into one block, and the output pin serves it from there.
#include "AsyncReader.h"
#include "MemStream.h"

#include <memory>
#include <string>

namespace tessmara {

// {EFB70FA6-E82C-4FF5-AA9A-E67A69834CF9}
extern const CLSID CLSID_TessmaraStreaming;
extern const wchar_t kFilterName[];

class TBCAsyncFilter : public TBCAsyncReader, public IFileSourceFilter {
public:
  // Creates a filter, or returns nullptr with rResult set.
  static TBCAsyncFilter *Create(IUnknown *rOuter, HRESULT *rResult);
  ~TBCAsyncFilter() override;

  HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID rIid, void **rObject) override;

  // IUnknown of IFileSourceFilter: to the outer unknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID rIid, void **rObject) override {
    return tBaseFilterC::QueryInterface(rIid, rObject);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return tBaseFilterC::AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return tBaseFilterC::Release(); }

  // IFileSourceFilter
  HRESULT STDMETHODCALLTYPE Load(LPCOLESTR rFileName, const AM_MEDIA_TYPE *rType) override;
  HRESULT STDMETHODCALLTYPE GetCurFile(LPOLESTR *rFileName, AM_MEDIA_TYPE *rType) override;

private:
  explicit TBCAsyncFilter(IUnknown *rOuter);

  TBCMemStream fStream;
  std::unique_ptr<std::uint8_t[]> fData;
  std::int64_t fLength = 0;
  std::wstring fFileName;
};

} // namespace tessmara
