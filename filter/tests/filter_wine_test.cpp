// Exercises the TessmaraStreaming filter the way DirectShow uses it: created
// through COM (the DLL must be registered), loaded with real WAV and MP3
// files, every IAsyncReader method called directly, and then pulled by the
// system's own WAVE parser and MPEG-1 splitter in a running filter graph.
// The flush with requests still queued runs on the same reader and pin code
// built into this program over a stream whose read the test holds: through
// the DLL a request may already be read (or half way) when the flush starts.
//
// usage: filter_wine_test <dll> <wav> <mp3> <missing file> <4 GiB file>
// Prints one line per check and then "N passed, N failed".
#ifndef NO_DSHOW_STRSAFE
#define NO_DSHOW_STRSAFE
#endif
#include <dshow.h>
#include <qedit.h>

#include "AsyncReader.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// In libstrmiids, declared by no header.
extern "C" const CLSID CLSID_NullRenderer;
extern "C" const CLSID CLSID_SampleGrabber;

namespace {

// {EFB70FA6-E82C-4FF5-AA9A-E67A69834CF9}
const CLSID CLSID_TessmaraStreaming = {
    0xefb70fa6, 0xe82c, 0x4ff5, {0xaa, 0x9a, 0xe6, 0x7a, 0x69, 0x83, 0x4c, 0xf9}};
// The system's WAVE parser; no header declares it.
const CLSID CLSID_WaveParser = {
    0xd51bd5a1, 0x7548, 0x11cf, {0xa5, 0x20, 0x00, 0x80, 0xc7, 0x7e, 0xf5, 0x8a}};

// Sample time units per byte. IAsyncReader passes byte offsets as sample times, so byte 5000 is
// written as time 50,000,000,000.
constexpr LONGLONG kUnits = 10000000;

// Running totals for the summary line and the exit code. They need no lock because Check is called
// from the main thread alone, not from the flush task or the grabber callback.
int gPassed = 0;
int gFailed = 0;

// Counts and prints one result, then hands rOk back so that a caller can stop when later steps
// depend on it. rHr shows up in failure lines only; checks that don't rest on an HRESULT leave it
// at S_OK.
bool Check(bool rOk, const char *rWhat, HRESULT rHr = S_OK) {
  if (rOk) {
    ++gPassed;
    std::printf("ok   %s\n", rWhat);
  } else {
    ++gFailed;
    std::printf("FAIL %s (hr 0x%08lx)\n", rWhat, static_cast<unsigned long>(rHr));
  }
  // Flushed line by line so that the results so far are still visible if a later call crashes or
  // hangs.
  std::fflush(stdout);
  return rOk;
}

// Takes the pointer by reference and clears it, so a null pointer or a second call does nothing.
template <class T> void SafeRelease(T *&rObject) {
  if (rObject)
    rObject->Release();
  rObject = nullptr;
}

// Gives the test its own copy of a file to compare the filter's output with. The result is empty
// if the file can't be opened, and it is trimmed to the bytes actually read.
std::vector<BYTE> ReadFileBytes(const wchar_t *rPath) {
  std::vector<BYTE> bytes;
  HANDLE file =
      CreateFileW(rPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return bytes;
  LARGE_INTEGER size{};
  GetFileSizeEx(file, &size);
  bytes.resize(static_cast<size_t>(size.QuadPart));
  DWORD read = 0;
  if (!bytes.empty())
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  CloseHandle(file);
  bytes.resize(read);
  return bytes;
}

// The payload of a RIFF WAVE file's "data" chunk.
std::vector<BYTE> WaveData(const std::vector<BYTE> &rFile) {
  // The first chunk starts at 12, after the "RIFF" tag, the 4-byte size and the "WAVE" tag. From
  // there the loop steps from one 8-byte chunk header to the next.
  size_t at = 12;
  while (at + 8 <= rFile.size()) {
    DWORD size = 0;
    std::memcpy(&size, &rFile[at + 4], 4);
    if (std::memcmp(&rFile[at], "data", 4) == 0) {
      // A chunk size that reaches beyond the file is clamped to the bytes that exist.
      const size_t end = std::min(rFile.size(), at + 8 + size);
      return std::vector<BYTE>(rFile.begin() + at + 8, rFile.begin() + end);
    }
    // Chunks are padded to an even length, and the pad byte is not part of the stored size. A
    // 5-byte chunk takes 8 + 5 + 1 = 14 bytes.
    at += 8 + size + (size & 1);
  }
  return {};
}

// Returns the first pin with the given direction, or null if there is none. The caller owns the
// reference and must release it.
IPin *FirstPin(IBaseFilter *rFilter, PIN_DIRECTION rDirection) {
  IEnumPins *pins = nullptr;
  if (FAILED(rFilter->EnumPins(&pins)))
    return nullptr;
  IPin *pin = nullptr;
  while (pins->Next(1, &pin, nullptr) == S_OK) {
    PIN_DIRECTION direction;
    pin->QueryDirection(&direction);
    if (direction == rDirection)
      break;
    // Drops a pin of the wrong direction and clears the pointer, so that running out of pins
    // returns null and not a released pin.
    SafeRelease(pin);
  }
  pins->Release();
  return pin;
}

// The format block and pUnk stay null, so a type made here owns nothing and needs no FreeType.
AM_MEDIA_TYPE StreamType(const GUID &rSubtype) {
  AM_MEDIA_TYPE type{};
  type.majortype = MEDIATYPE_Stream;
  type.subtype = rSubtype;
  return type;
}

// Frees what a media type points to, but not the structure itself. Clearing it afterwards lets the
// same variable be filled again or freed twice without harm.
void FreeType(AM_MEDIA_TYPE &rType) {
  if (rType.pbFormat)
    CoTaskMemFree(rType.pbFormat);
  if (rType.pUnk)
    rType.pUnk->Release();
  rType = AM_MEDIA_TYPE{};
}

// Goes through COM, so the thread must have called CoInitializeEx and the DLL must be registered.
// A failed creation shows as a null result; the caller owns the reference otherwise.
IBaseFilter *CreateFilter() {
  IBaseFilter *filter = nullptr;
  CoCreateInstance(CLSID_TessmaraStreaming, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                   reinterpret_cast<void **>(&filter));
  return filter;
}

// Copies the name into a string and frees the COM allocation. If rType is given, the filter fills
// it and the caller must pass it to FreeType.
std::wstring CurFile(IFileSourceFilter *rSource, AM_MEDIA_TYPE *rType = nullptr) {
  LPOLESTR name = nullptr;
  if (FAILED(rSource->GetCurFile(&name, rType)) || !name)
    return L"<failed>";
  std::wstring result = name;
  CoTaskMemFree(name);
  return result;
}

// ---- the module's exports, called directly

void TestExports(const wchar_t *rDll) {
  // This handle keeps the module mapped, so the function pointers fetched below hold good until
  // FreeLibrary at the end.
  HMODULE module = LoadLibraryW(rDll);
  if (!Check(module != nullptr, "the DLL loads"))
    return;
  using tGetClassObjectF = HRESULT(STDAPICALLTYPE *)(REFCLSID, REFIID, void **);
  using tCanUnloadF = HRESULT(STDAPICALLTYPE *)();
  auto getClassObject = reinterpret_cast<tGetClassObjectF>(
      reinterpret_cast<void *>(GetProcAddress(module, "DllGetClassObject")));
  auto canUnload = reinterpret_cast<tCanUnloadF>(
      reinterpret_cast<void *>(GetProcAddress(module, "DllCanUnloadNow")));
  Check(getClassObject && canUnload && GetProcAddress(module, "DllRegisterServer") &&
            GetProcAddress(module, "DllUnregisterServer"),
        "the four exports are there");
  if (!getClassObject || !canUnload)
    return;

  // Expects that nothing in the process holds an object of the DLL yet, which is why wmain runs
  // this test before the ones that create filters.
  Check(canUnload() == S_OK, "DllCanUnloadNow: S_OK with nothing held");
  // A non-null start value, so the null check proves that the failed call cleared the pointer.
  void *object = reinterpret_cast<void *>(1);
  HRESULT hr = getClassObject(CLSID_NullRenderer, IID_IClassFactory, &object);
  Check(hr == CLASS_E_CLASSNOTAVAILABLE && object == nullptr,
        "DllGetClassObject: another class is not available", hr);
  hr = getClassObject(CLSID_TessmaraStreaming, IID_IBaseFilter, &object);
  Check(hr == E_NOINTERFACE, "DllGetClassObject: the factory is no filter", hr);

  IClassFactory *factory = nullptr;
  hr = getClassObject(CLSID_TessmaraStreaming, IID_IClassFactory,
                      reinterpret_cast<void **>(&factory));
  if (!Check(SUCCEEDED(hr) && factory, "DllGetClassObject gives the class factory", hr))
    return;
  Check(canUnload() == S_FALSE, "DllCanUnloadNow: S_FALSE while the factory is held");
  // The lock is taken before the factory is released, so at the next check the lock alone has to
  // keep the module in use.
  factory->LockServer(TRUE);
  factory->Release();
  Check(canUnload() == S_FALSE, "DllCanUnloadNow: S_FALSE while the server is locked");

  // The first factory is gone, so a new one is needed to undo the lock. It also makes the filter
  // and is released before the filter's own hold on the module is checked.
  hr = getClassObject(CLSID_TessmaraStreaming, IID_IClassFactory,
                      reinterpret_cast<void **>(&factory));
  factory->LockServer(FALSE);
  IBaseFilter *filter = nullptr;
  hr = factory->CreateInstance(nullptr, IID_IBaseFilter, reinterpret_cast<void **>(&filter));
  factory->Release();
  Check(SUCCEEDED(hr) && filter, "CreateInstance makes a filter", hr);
  Check(canUnload() == S_FALSE, "DllCanUnloadNow: S_FALSE while a filter lives");
  SafeRelease(filter);
  Check(canUnload() == S_OK, "DllCanUnloadNow: S_OK once everything is released");
  FreeLibrary(module);
}

// ---- aggregation

struct tOuterC : IUnknown {
  // A minimal outer object for aggregation. It starts with one reference, and fInner stays null
  // until the aggregated creation succeeds.
  LONG fRef = 1;
  IUnknown *fInner = nullptr;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID rIid, void **rObject) override {
    // The outer object answers for IUnknown itself, because that pointer is the identity of the
    // whole aggregate. Other interfaces come from the inner object, whose interfaces in turn count
    // their references here.
    if (rIid == IID_IUnknown) {
      *rObject = this;
      AddRef();
      return S_OK;
    }
    return fInner ? fInner->QueryInterface(rIid, rObject) : E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++fRef; }
  // Reaching zero deletes nothing: the object lives on the stack of TestAggregation, and the count
  // is there to be compared.
  ULONG STDMETHODCALLTYPE Release() override { return --fRef; }
};

void TestAggregation() {
  tOuterC outer;
  IBaseFilter *notInner = nullptr;
  // COM lets an outer object ask for IUnknown alone at creation, since it needs the inner object's
  // own, non-delegating IUnknown. Asking for IBaseFilter has to fail for that reason.
  HRESULT hr = CoCreateInstance(CLSID_TessmaraStreaming, &outer, CLSCTX_INPROC_SERVER,
                                IID_IBaseFilter, reinterpret_cast<void **>(&notInner));
  Check(hr == CLASS_E_NOAGGREGATION && !notInner,
        "aggregation asks for IUnknown or gets CLASS_E_NOAGGREGATION", hr);

  hr = CoCreateInstance(CLSID_TessmaraStreaming, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown,
                        reinterpret_cast<void **>(&outer.fInner));
  if (!Check(SUCCEEDED(hr) && outer.fInner, "created as an aggregated inner object", hr))
    return;
  IFileSourceFilter *source = nullptr;
  // Read after the inner object exists, so that references taken during creation don't disturb the
  // comparison.
  const LONG before = outer.fRef;
  hr = outer.fInner->QueryInterface(IID_IFileSourceFilter, reinterpret_cast<void **>(&source));
  Check(SUCCEEDED(hr) && outer.fRef == before + 1,
        "an inner interface counts its references on the outer object", hr);
  IUnknown *identity = nullptr;
  source->QueryInterface(IID_IUnknown, reinterpret_cast<void **>(&identity));
  Check(identity == &outer, "an inner interface answers IUnknown with the outer object");
  SafeRelease(identity);
  IBaseFilter *filter = nullptr;
  outer.QueryInterface(IID_IBaseFilter, reinterpret_cast<void **>(&filter));
  Check(filter != nullptr, "the outer object reaches IBaseFilter through the inner");
  SafeRelease(filter);
  SafeRelease(source);
  Check(outer.fRef == before, "the outer object's count is back where it was");
  // fInner is the inner object's own IUnknown, and releasing it ends the inner object's life. It
  // goes last, after the interfaces obtained through it have been given back.
  SafeRelease(outer.fInner);
}

// ---- the filter and its pin, unconnected

void TestFilterAndLoad(const wchar_t *rWav, const wchar_t *rMissing, const wchar_t *rHuge) {
  IBaseFilter *filter = CreateFilter();
  if (!Check(filter != nullptr, "CoCreateInstance makes the filter"))
    return;
  CLSID clsid{};
  filter->GetClassID(&clsid);
  Check(clsid == CLSID_TessmaraStreaming, "GetClassID");

  IEnumPins *pins = nullptr;
  filter->EnumPins(&pins);
  // Room for three pins where one is expected: S_FALSE with a count of 1 shows that the list ended
  // there. Asking for one pin would not reveal a second.
  IPin *list[3] = {};
  ULONG fetched = 0;
  HRESULT hr = pins->Next(3, list, &fetched);
  Check(hr == S_FALSE && fetched == 1, "one pin", hr);
  SafeRelease(pins);
  IPin *pin = list[0];
  if (!pin)
    return;
  PIN_INFO info{};
  pin->QueryPinInfo(&info);
  Check(info.dir == PINDIR_OUTPUT && std::wcscmp(info.achName, L"Output") == 0 &&
            info.pFilter == filter,
        "the pin is the output pin \"Output\"");
  // QueryPinInfo returns the filter with a reference added, which the caller has to drop.
  SafeRelease(info.pFilter);
  IPin *found = nullptr;
  hr = filter->FindPin(L"Output", &found);
  Check(hr == S_OK && found == pin, "FindPin(\"Output\")", hr);
  SafeRelease(found);

  IFileSourceFilter *source = nullptr;
  filter->QueryInterface(IID_IFileSourceFilter, reinterpret_cast<void **>(&source));
  if (!Check(source != nullptr, "IFileSourceFilter"))
    return;
  AM_MEDIA_TYPE type{};
  // Set to a wrong value first, so that finding GUID_NULL afterwards proves GetCurFile wrote the
  // type.
  type.majortype = MEDIATYPE_Audio;
  Check(CurFile(source, &type).empty() && type.majortype == GUID_NULL,
        "GetCurFile before Load: empty name, zero media type");

  Check(source->Load(nullptr, nullptr) == E_POINTER, "Load without a name: E_POINTER");
  Check(source->Load(rMissing, nullptr) == E_FAIL, "Load of a missing file: E_FAIL");
  Check(CurFile(source).empty(), "... and nothing was loaded");

  hr = source->Load(rWav, nullptr);
  Check(hr == S_OK, "Load of the WAV", hr);
  Check(CurFile(source, &type) == rWav, "GetCurFile gives the name");
  Check(type.majortype == MEDIATYPE_Stream && type.subtype == GUID_NULL &&
            type.bTemporalCompression && type.lSampleSize == 1,
        "... and the default type: stream, subtype GUID_NULL");
  FreeType(type);

  IEnumMediaTypes *types = nullptr;
  pin->EnumMediaTypes(&types);
  // The same method as for the pins: asking for two and getting one with S_FALSE shows that there
  // is a single type.
  AM_MEDIA_TYPE *offered[2] = {};
  hr = types->Next(2, offered, &fetched);
  Check(hr == S_FALSE && fetched == 1 && offered[0]->majortype == MEDIATYPE_Stream,
        "the pin offers one type, the loaded one", hr);
  // Each returned type is a block of its own. FreeType releases what it points to, and
  // CoTaskMemFree then frees the block.
  for (ULONG i = 0; i < fetched; ++i) {
    FreeType(*offered[i]);
    CoTaskMemFree(offered[i]);
  }
  SafeRelease(types);
  AM_MEDIA_TYPE wave = StreamType(MEDIASUBTYPE_WAVE);
  AM_MEDIA_TYPE audio{};
  audio.majortype = MEDIATYPE_Audio;
  // The file was loaded without a type, so its subtype is open and WAVE is accepted. After the
  // typed load further down, a different subtype is refused.
  Check(pin->QueryAccept(&wave) == S_OK && pin->QueryAccept(&audio) == S_FALSE,
        "QueryAccept: any stream subtype, no other major type");

  // This one interface is kept across the loads below, so later Length calls also show that an
  // existing reader sees the newly loaded file.
  IAsyncReader *reader = nullptr;
  pin->QueryInterface(IID_IAsyncReader, reinterpret_cast<void **>(&reader));
  LONGLONG total = 0, available = 0;
  reader->Length(&total, &available);
  const std::vector<BYTE> wavBytes = ReadFileBytes(rWav);
  Check(total == static_cast<LONGLONG>(wavBytes.size()) && available == total,
        "Length: the file's size, all available");

  // Both failures come while the WAV is loaded, to show that a failed load leaves the name and the
  // length of the current file alone.
  Check(source->Load(rMissing, nullptr) == E_FAIL, "Load of a missing file after a load: E_FAIL");
  Check(source->Load(rHuge, nullptr) == E_FAIL, "Load of a 4 GiB file: E_FAIL");
  reader->Length(&total, &available);
  Check(CurFile(source) == rWav && total == static_cast<LONGLONG>(wavBytes.size()),
        "... and the WAV stays loaded");

  // A typed load keeps the type it was given.
  hr = source->Load(rWav, &wave);
  Check(hr == S_OK && pin->QueryAccept(&wave) == S_OK, "Load with a media type", hr);
  AM_MEDIA_TYPE mpeg = StreamType(MEDIASUBTYPE_MPEG1Audio);
  Check(pin->QueryAccept(&mpeg) == S_FALSE, "... then other subtypes are refused");
  CurFile(source, &type);
  Check(type.subtype == MEDIASUBTYPE_WAVE, "GetCurFile gives the loaded type");
  FreeType(type);

  // A name outside any ANSI code page: the file is opened by its wide name.
  std::wstring wide(rWav);
  // Keeps the folder part of the WAV's path and adds a new name. With no backslash in the path,
  // find_last_of gives npos, npos + 1 wraps to 0, and the copy lands in the current directory.
  wide = wide.substr(0, wide.find_last_of(L'\\') + 1) + L"\u00e9t\u00e9 \u4e2d\u6587.wav";
  CopyFileW(rWav, wide.c_str(), FALSE);
  hr = source->Load(wide.c_str(), nullptr);
  reader->Length(&total, &available);
  Check(hr == S_OK && CurFile(source) == wide && total == static_cast<LONGLONG>(wavBytes.size()),
        "Load of a file with a non-ANSI name", hr);
  DeleteFileW(wide.c_str());

  SafeRelease(reader);
  SafeRelease(source);
  SafeRelease(pin);
  SafeRelease(filter);
}

// ---- IAsyncReader, called directly

IMediaSample *GetSample(IMemAllocator *rAllocator, LONGLONG rPosition, LONGLONG rLength) {
  // Takes a free buffer and marks it with the byte span to read. The allocator must be committed.
  // With flags of 0 GetBuffer waits for a free buffer, so a test must not hold more samples than
  // its allocator has.
  IMediaSample *sample = nullptr;
  if (FAILED(rAllocator->GetBuffer(&sample, nullptr, nullptr, 0)))
    return nullptr;
  // Position 5000 and length 1000 become the times 50,000,000,000 and 60,000,000,000, with the
  // stop being the first byte not read.
  REFERENCE_TIME start = rPosition * kUnits, stop = (rPosition + rLength) * kUnits;
  sample->SetTime(&start, &stop);
  return sample;
}

// True if the sample holds exactly rLength bytes and they equal the file's bytes at rPosition.
bool SampleHolds(IMediaSample *rSample, const std::vector<BYTE> &rFile, LONGLONG rPosition,
                 LONG rLength) {
  BYTE *data = nullptr;
  rSample->GetPointer(&data);
  // The order matters: the sample's length and the file's bounds are tested before memcmp, so the
  // comparison stays inside both buffers.
  return rSample->GetActualDataLength() == rLength &&
         rPosition + rLength <= static_cast<LONGLONG>(rFile.size()) &&
         std::memcmp(data, rFile.data() + rPosition, rLength) == 0;
}

void TestAsyncReader(const wchar_t *rWav) {
  const std::vector<BYTE> file = ReadFileBytes(rWav);
  const LONGLONG size = static_cast<LONGLONG>(file.size());
  IBaseFilter *filter = CreateFilter();
  IFileSourceFilter *source = nullptr;
  filter->QueryInterface(IID_IFileSourceFilter, reinterpret_cast<void **>(&source));
  source->Load(rWav, nullptr);
  IPin *pin = FirstPin(filter, PINDIR_OUTPUT);
  IAsyncReader *reader = nullptr;
  pin->QueryInterface(IID_IAsyncReader, reinterpret_cast<void **>(&reader));
  if (!Check(reader != nullptr, "the pin has IAsyncReader"))
    return;

  std::vector<BYTE> buffer(4096);
  HRESULT hr = reader->SyncRead(100, 1000, buffer.data());
  Check(hr == S_OK && std::memcmp(buffer.data(), file.data() + 100, 1000) == 0,
        "SyncRead gives the file's bytes", hr);
  // Only 10 of the 100 bytes exist. S_FALSE marks the short read, so the comparison covers just
  // those 10.
  hr = reader->SyncRead(size - 10, 100, buffer.data());
  Check(hr == S_FALSE && std::memcmp(buffer.data(), file.data() + size - 10, 10) == 0,
        "SyncRead past the end: the last bytes, S_FALSE", hr);

  // Allocator negotiation: our own choice, then a preferred one.
  ALLOCATOR_PROPERTIES props{4, 4096, 0, 0};
  IMemAllocator *allocator = nullptr;
  hr = reader->RequestAllocator(nullptr, &props, &allocator);
  // The properties go in with cbAlign 0 and come back filled in, so the 1 here was written by the
  // reader.
  Check(SUCCEEDED(hr) && allocator && props.cbAlign == 1,
        "RequestAllocator gives a memory allocator, alignment set to 1", hr);
  IMemAllocator *preferred = nullptr;
  CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                   reinterpret_cast<void **>(&preferred));
  IMemAllocator *chosen = nullptr;
  ALLOCATOR_PROPERTIES props2{2, 1024, 1, 0};
  hr = reader->RequestAllocator(preferred, &props2, &chosen);
  // Comparing the pointers shows that the caller's allocator itself was taken. Both variables hold
  // a reference by then, hence the two releases.
  Check(SUCCEEDED(hr) && chosen == preferred, "RequestAllocator takes a fitting preferred one", hr);
  SafeRelease(chosen);
  SafeRelease(preferred);
  if (!allocator)
    return;
  // GetBuffer fails on an allocator that has not been committed.
  allocator->Commit();

  // Request / WaitForNext pairs.
  const LONGLONG spans[3][2] = {{0, 4096}, {5000, 1000}, {size - 300, 300}};
  // The three spans are one that fills a whole 4096-byte buffer, one from the middle, and one that
  // ends exactly at the end of the file, which needs no cut.
  IMediaSample *samples[3] = {};
  bool noReference = true;
  for (int i = 0; i < 3; ++i) {
    samples[i] = GetSample(allocator, spans[i][0], spans[i][1]);
    // AddRef returns the new count, so an AddRef and Release pair reads the count without changing
    // it. Reading it on both sides of Request shows whether the reader kept a reference. The
    // test's own reference must therefore keep the sample alive until WaitForNext returns it.
    const ULONG before = samples[i]->AddRef();
    samples[i]->Release();
    hr = reader->Request(samples[i], 100 + i);
    Check(hr == S_OK, "Request", hr);
    const ULONG after = samples[i]->AddRef();
    samples[i]->Release();
    noReference = noReference && after == before;
  }
  Check(noReference, "Request adds no reference to the sample");
  for (int i = 0; i < 3; ++i) {
    IMediaSample *sample = nullptr;
    DWORD_PTR user = 0;
    // Waiting in the order of the requests checks that they complete in that order. The contexts
    // 100 to 102 tie each result to its request.
    hr = reader->WaitForNext(5000, &sample, &user);
    Check(hr == S_OK && sample == samples[i] && user == static_cast<DWORD_PTR>(100 + i) &&
              SampleHolds(sample, file, spans[i][0], static_cast<LONG>(spans[i][1])),
          "WaitForNext returns the sample, its context and the file's bytes", hr);
  }

  // A request running past the end: the available bytes, stop time cut.
  IMediaSample *tail = samples[0];
  // The sample came back from WaitForNext, so it may be given new times and used again. It asks
  // for 150 bytes of which 100 exist, and the stop time has to move back from size + 50 to size.
  REFERENCE_TIME start = (size - 100) * kUnits, stop = (size + 50) * kUnits;
  tail->SetTime(&start, &stop);
  reader->Request(tail, 7);
  IMediaSample *got = nullptr;
  DWORD_PTR user = 0;
  hr = reader->WaitForNext(5000, &got, &user);
  tail->GetTime(&start, &stop);
  Check(hr == S_OK && got == tail && SampleHolds(tail, file, size - 100, 100) &&
            stop == size * kUnits,
        "a request past the end: S_OK, the last bytes, stop time at the end", hr);

  // The pointer still holds the sample from the wait before, so the null check shows that a
  // timeout clears it.
  Check(reader->WaitForNext(20, &got, &user) == VFW_E_TIMEOUT && got == nullptr,
        "WaitForNext with nothing queued times out");

  // SyncReadAligned on a sample.
  start = 2000 * kUnits;
  stop = 3000 * kUnits;
  samples[1]->SetTime(&start, &stop);
  hr = reader->SyncReadAligned(samples[1]);
  Check(hr == S_OK && SampleHolds(samples[1], file, 2000, 1000), "SyncReadAligned", hr);

  // A flush with nothing queued (the queued case: TestFlushWithQueuedRequests).
  Check(reader->BeginFlush() == S_OK, "BeginFlush");
  Check(reader->Request(samples[0], 9) == VFW_E_WRONG_STATE,
        "Request while flushing: VFW_E_WRONG_STATE");
  // Returns an error and no sample, although the wait allows a second: during a flush with an
  // empty queue there is nothing to wait for.
  hr = reader->WaitForNext(1000, &got, &user);
  Check(hr == VFW_E_WRONG_STATE && got == nullptr,
        "WaitForNext while flushing with nothing left: VFW_E_WRONG_STATE", hr);
  Check(reader->EndFlush() == S_OK, "EndFlush");
  // A zero timeout polls the queue. Getting a timeout and no longer VFW_E_WRONG_STATE shows that
  // the flushing state has ended.
  Check(reader->WaitForNext(0, &got, &user) == VFW_E_TIMEOUT, "after the flush: nothing left");
  start = 0;
  stop = 100 * kUnits;
  samples[0]->SetTime(&start, &stop);
  Check(reader->Request(samples[0], 1) == S_OK && reader->WaitForNext(5000, &got, &user) == S_OK &&
            SampleHolds(got, file, 0, 100),
        "requests work again after EndFlush");

  for (IMediaSample *sample : samples)
    SafeRelease(sample);
  // The samples have been given back by now, so the allocator can free its buffers at once.
  allocator->Decommit();
  SafeRelease(allocator);
  SafeRelease(reader);
  SafeRelease(pin);
  SafeRelease(source);
  SafeRelease(filter);
}

// ---- a flush with requests queued behind a read in progress

// A byte stream whose read at one position waits until the test releases it,
// so that a request stays "being read" on the queue's worker while others
// queue up behind it. Its size needs no stream lock, so the pin still takes
// requests while that read holds the lock.
class tHeldStreamC : public TBCAsyncStream {
public:
  // rHeldPosition picks the read to hold by where it starts, so reads that start elsewhere run
  // straight through.
  tHeldStreamC(std::vector<BYTE> rData, std::int64_t rHeldPosition)
      : fData(std::move(rData)), fHeldPosition(rHeldPosition) {}

  HRESULT SetPosition(std::int64_t rPosition) override {
    // The end itself is a valid position; a read from there gives 0 bytes.
    if (rPosition < 0 || rPosition > static_cast<std::int64_t>(fData.size()))
      return S_FALSE;
    fPosition = rPosition;
    return S_OK;
  }
  HRESULT ReadData(std::uint8_t *rBuffer, std::int32_t rBytesToRead, std::int32_t *rBytesRead,
                   bool) override {
    if (fPosition == fHeldPosition) {
      // Reports that the read has arrived, then sleeps until Release. The gate has its own mutex,
      // which the wait gives up, so the test can reach the gate while the reading thread still
      // holds the stream lock. Once released, the gate stays open for later reads.
      std::unique_lock lock(fGateLock);
      fHeld = true;
      fGateChanged.notify_all();
      fGateChanged.wait(lock, [this] { return fReleased; });
    }
    // Cuts the read at the end of the data. With 300 bytes left, a request for 1000 copies 300.
    const std::int64_t n =
        std::min<std::int64_t>(rBytesToRead, static_cast<std::int64_t>(fData.size()) - fPosition);
    std::memcpy(rBuffer, fData.data() + fPosition, static_cast<size_t>(n));
    fPosition += n;
    *rBytesRead = static_cast<std::int32_t>(n);
    return S_OK;
  }
  std::int64_t QuerySize(std::int64_t *rAvailable) override {
    *rAvailable = static_cast<std::int64_t>(fData.size());
    return *rAvailable;
  }
  std::int32_t RequiredAlignment() override { return 1; }
  void LockStream() override { fLock.lock(); }
  void UnlockStream() override { fLock.unlock(); }

  // The predicate is tested before sleeping, so a read that was held before this call is still
  // noticed. Returns false if none arrives in time.
  bool WaitUntilHeld(std::chrono::milliseconds rTimeout) {
    std::unique_lock lock(fGateLock);
    return fGateChanged.wait_for(lock, rTimeout, [this] { return fHeld; });
  }
  // Opens the gate; despite its name it has nothing to do with COM reference counts. The flag
  // changes under the gate's mutex, so a read about to wait can't miss it.
  void Release() {
    std::lock_guard lock(fGateLock);
    fReleased = true;
    fGateChanged.notify_all();
  }

private:
  std::vector<BYTE> fData;
  std::int64_t fHeldPosition;
  std::int64_t fPosition = 0; // under the stream lock
  // Recursive, so a thread that already holds the stream may lock it again.
  std::recursive_mutex fLock;
  std::mutex fGateLock;
  std::condition_variable fGateChanged;
  bool fHeld = false, fReleased = false;
};

// The filter's reader and pin over a stream of the test's.
class tTestReaderC : public tessmara::TBCAsyncReader {
public:
  explicit tTestReaderC(TBCAsyncStream *rStream)
      : TBCAsyncReader(CLSID_TessmaraStreaming, nullptr, rStream) {}
  // Stops the reads here, while the whole object still exists, and before the base class
  // destructor runs.
  ~tTestReaderC() override { ShutDownReads(); }
  // Lets the test see from outside that BeginFlush, running on another thread, has got as far as
  // setting the flushing state.
  bool Flushing() { return fIo.IsFlushing(); }
};

void TestFlushWithQueuedRequests(const wchar_t *rWav) {
  const std::vector<BYTE> file = ReadFileBytes(rWav);
  // Lies apart from the starts of the queued requests, 0, 1000 and 2000, so the gate catches the
  // first request alone.
  constexpr LONGLONG kHeldAt = 4000;
  // The held request reads bytes 4000 to 4999 and must get all 1000 of them for the comparison at
  // the end.
  if (!Check(file.size() > kHeldAt + 1000, "held flush: the WAV is large enough"))
    return;
  // The reader gets a plain pointer to this local stream, so the filter has to be released before
  // the function returns.
  tHeldStreamC stream(file, kHeldAt);
  auto *filter = new tTestReaderC(&stream);
  // The filter is made with new and not through COM, so the test takes the first reference itself.
  // NonDelegatingRelease gives it back on both ways out.
  filter->NonDelegatingAddRef();
  IAsyncReader *reader = nullptr;
  filter->GetPin(0)->QueryInterface(IID_IAsyncReader, reinterpret_cast<void **>(&reader));
  // Five buffers for the five samples held at once: the held one, three queued and one extra. With
  // fewer, a later GetBuffer would wait for a sample that this same thread holds.
  ALLOCATOR_PROPERTIES props{5, 1000, 1, 0};
  IMemAllocator *allocator = nullptr;
  HRESULT hr = reader->RequestAllocator(nullptr, &props, &allocator);
  if (!Check(SUCCEEDED(hr) && allocator, "held flush: an allocator", hr)) {
    SafeRelease(reader);
    filter->NonDelegatingRelease();
    return;
  }
  allocator->Commit();

  // The held request is being read; the next three are still queued.
  IMediaSample *held = GetSample(allocator, kHeldAt, 1000);
  reader->Request(held, 99);
  // The worker must have taken this request before others are made. If it were still queued when
  // the flush starts, it would come back unread like the rest.
  Check(stream.WaitUntilHeld(std::chrono::seconds(20)), "held flush: the worker holds a read");
  IMediaSample *queued[3] = {};
  bool requested = true;
  for (int i = 0; i < 3; ++i) {
    queued[i] = GetSample(allocator, i * 1000, 1000);
    requested = requested && reader->Request(queued[i], i) == S_OK;
  }
  Check(requested, "held flush: three requests queued behind it");

  // The flush waits for the read in progress; it is released only once the
  // flush has begun, so nothing queued can have been read.
  auto flush = std::async(std::launch::async, [reader] { return reader->BeginFlush(); });
  // BeginFlush runs on another thread and needs a moment to set the flushing state. The deadline
  // keeps a flush that does not start from hanging the test in this loop.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!filter->Flushing() && std::chrono::steady_clock::now() < deadline)
    Sleep(1);
  IMediaSample *extra = GetSample(allocator, 0, 100);
  // The flushing state has to be in place before the caller's wait ends, or new requests could
  // slip in behind the flush. A refused request is not queued, so the sample stays with the test.
  hr = reader->Request(extra, 9);
  Check(hr == VFW_E_WRONG_STATE, "Request while the flush waits: VFW_E_WRONG_STATE", hr);
  // Still running after 50 ms means that BeginFlush is blocked, because the gate is closed.
  Check(flush.wait_for(std::chrono::milliseconds(50)) == std::future_status::timeout,
        "BeginFlush waits for the read in progress");
  // Has to come before flush.get(): BeginFlush waits for the read and the read waits for this
  // gate, so the other order would deadlock.
  stream.Release();
  Check(flush.get() == S_OK, "BeginFlush returns once that read is done");

  // Unread requests first, in the order they were made, then the held one.
  bool inOrder = true;
  HRESULT firstWrong = S_OK;
  for (int i = 0; i < 3; ++i) {
    IMediaSample *got = nullptr;
    DWORD_PTR user = 0;
    hr = reader->WaitForNext(1000, &got, &user);
    // Here VFW_E_TIMEOUT comes with a sample and its context, and means that the request was
    // cancelled unread. An ordinary timeout gives no sample, so the pointer must be checked along
    // with the result.
    if (hr != VFW_E_TIMEOUT || got != queued[i] || user != static_cast<DWORD_PTR>(i)) {
      inOrder = false;
      // Keeps an early unexpected result for the failure line, as later ones may just follow from
      // it.
      firstWrong = firstWrong == S_OK ? hr : firstWrong;
    }
  }
  Check(inOrder, "queued requests come back during the flush, in order, unread (VFW_E_TIMEOUT)",
        firstWrong);
  IMediaSample *got = nullptr;
  DWORD_PTR user = 0;
  hr = reader->WaitForNext(1000, &got, &user);
  // This read was already under way when the flush began, so it finishes normally and returns S_OK
  // with its data.
  Check(hr == S_OK && got == held && user == 99 && SampleHolds(held, file, kHeldAt, 1000),
        "... then the request that was being read, with its bytes", hr);
  hr = reader->WaitForNext(1000, &got, &user);
  Check(hr == VFW_E_WRONG_STATE && got == nullptr,
        "... then nothing: VFW_E_WRONG_STATE while flushing", hr);
  Check(reader->EndFlush() == S_OK, "EndFlush after the held flush");

  for (IMediaSample *sample : queued)
    SafeRelease(sample);
  SafeRelease(held);
  SafeRelease(extra);
  allocator->Decommit();
  SafeRelease(allocator);
  SafeRelease(reader);
  // The reader interface has been released already, so this drops the test's own reference. The
  // destructor then stops the reads while the local stream is still there.
  filter->NonDelegatingRelease();
}

// ---- real graphs

class tGrabberC : public ISampleGrabberCB {
public:
  // Collects the delivered bytes. The graph calls SampleCB on a streaming thread while TestGraph
  // reads fBytes on its own, so both take fLock.
  std::vector<BYTE> fBytes;
  CRITICAL_SECTION fLock;
  tGrabberC() { InitializeCriticalSection(&fLock); }
  ~tGrabberC() { DeleteCriticalSection(&fLock); }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID rIid, void **rObject) override {
    if (rIid == IID_IUnknown || rIid == IID_ISampleGrabberCB) {
      *rObject = this;
      return S_OK;
    }
    *rObject = nullptr;
    return E_NOINTERFACE;
  }
  // Fixed counts, as the object lives on TestGraph's stack and its lifetime doesn't follow
  // references. TestGraph must take the callback away from the grabber before it returns.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE SampleCB(double, IMediaSample *rSample) override {
    BYTE *data = nullptr;
    rSample->GetPointer(&data);
    EnterCriticalSection(&fLock);
    // Appends the valid bytes of the sample, which can be fewer than its buffer holds.
    fBytes.insert(fBytes.end(), data, data + rSample->GetActualDataLength());
    LeaveCriticalSection(&fLock);
    return S_OK;
  }
  // Not called in this setup, since SetCallback is given 0, which selects SampleCB; the interface
  // still requires it.
  HRESULT STDMETHODCALLTYPE BufferCB(double, BYTE *, LONG) override { return S_OK; }
};

// Our filter -> parser -> sample grabber -> null renderer, run to the end.
// With rTypedLoad the file is loaded with the parser's type; otherwise it is
// loaded with the default type and connected with an explicit one.
void TestGraph(const char *rLabel, const wchar_t *rPath, const CLSID &rParser, const GUID &rSubtype,
               bool rTypedLoad, std::vector<BYTE> *rGrabbed) {
  std::string label(rLabel);
  IGraphBuilder *graph = nullptr;
  CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                   reinterpret_cast<void **>(&graph));
  IBaseFilter *ours = CreateFilter();
  IBaseFilter *parser = nullptr, *grabberFilter = nullptr, *renderer = nullptr;
  CoCreateInstance(rParser, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                   reinterpret_cast<void **>(&parser));
  CoCreateInstance(CLSID_SampleGrabber, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                   reinterpret_cast<void **>(&grabberFilter));
  CoCreateInstance(CLSID_NullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                   reinterpret_cast<void **>(&renderer));
  if (!Check(graph && ours && parser && grabberFilter && renderer,
             (label + ": graph, parser, grabber and null renderer").c_str()))
    return;
  // ConnectDirect works on pins of filters that belong to the graph, so the filters are added
  // first.
  graph->AddFilter(ours, L"TessmaraStreaming");
  graph->AddFilter(parser, L"parser");
  graph->AddFilter(grabberFilter, L"grabber");
  graph->AddFilter(renderer, L"null renderer");

  IFileSourceFilter *source = nullptr;
  ours->QueryInterface(IID_IFileSourceFilter, reinterpret_cast<void **>(&source));
  AM_MEDIA_TYPE type = StreamType(rSubtype);
  HRESULT hr = source->Load(rPath, rTypedLoad ? &type : nullptr);
  Check(hr == S_OK, (label + ": Load").c_str(), hr);

  IPin *out = FirstPin(ours, PINDIR_OUTPUT);
  IPin *parserIn = FirstPin(parser, PINDIR_INPUT);
  IPin *rendererIn = FirstPin(renderer, PINDIR_INPUT);

  // A peer that never asks for IAsyncReader cannot stay connected.
  hr = graph->ConnectDirect(out, rendererIn, &type);
  IPin *peer = nullptr;
  Check(hr == E_FAIL && out->ConnectedTo(&peer) == VFW_E_NOT_CONNECTED,
        (label + ": a push-model input is refused (E_FAIL)").c_str(), hr);
  SafeRelease(peer);

  // After a typed load the pin offers the right type by itself. After a default load its subtype
  // is GUID_NULL, so the parser's type has to be named here.
  hr = graph->ConnectDirect(out, parserIn, rTypedLoad ? nullptr : &type);
  Check(hr == S_OK, (label + ": connects to the parser").c_str(), hr);
  AM_MEDIA_TYPE connected{};
  out->ConnectionMediaType(&connected);
  Check(connected.majortype == MEDIATYPE_Stream && connected.subtype == rSubtype,
        (label + ": connected with the parser's subtype").c_str());
  FreeType(connected);

  tGrabberC callback;
  ISampleGrabber *grabber = nullptr;
  grabberFilter->QueryInterface(IID_ISampleGrabber, reinterpret_cast<void **>(&grabber));
  grabber->SetBufferSamples(FALSE);
  // One-shot mode would stop after the first sample, and the comparison needs the whole stream.
  grabber->SetOneShot(FALSE);
  grabber->SetCallback(&callback, 0);
  // The parser creates its output pin when its input is connected, so looking for it earlier would
  // find none.
  IPin *parserOut = FirstPin(parser, PINDIR_OUTPUT);
  IPin *grabberIn = FirstPin(grabberFilter, PINDIR_INPUT);
  IPin *grabberOut = FirstPin(grabberFilter, PINDIR_OUTPUT);
  // A parser without an output pin counts as a failed connection, so the null pointer is not
  // passed on.
  hr = parserOut ? graph->ConnectDirect(parserOut, grabberIn, nullptr) : E_FAIL;
  const HRESULT hr2 = graph->ConnectDirect(grabberOut, rendererIn, nullptr);
  Check(SUCCEEDED(hr) && SUCCEEDED(hr2), (label + ": parser -> grabber -> null renderer").c_str(),
        FAILED(hr) ? hr : hr2);

  // No clock: the graph runs as fast as the data flows.
  IMediaFilter *graphFilter = nullptr;
  graph->QueryInterface(IID_IMediaFilter, reinterpret_cast<void **>(&graphFilter));
  graphFilter->SetSyncSource(nullptr);
  SafeRelease(graphFilter);

  IMediaControl *control = nullptr;
  IMediaEvent *events = nullptr;
  graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void **>(&control));
  graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void **>(&events));
  hr = control->Run();
  Check(SUCCEEDED(hr), (label + ": the graph runs").c_str(), hr);
  LONG code = 0;
  hr = events->WaitForCompletion(20000, &code);
  // S_OK says only that the graph ended within 20 seconds. The code tells a normal end from an
  // abort by an error or by the user.
  Check(hr == S_OK && code == EC_COMPLETE, (label + ": runs to EC_COMPLETE").c_str(), hr);
  // Stopping the graph ends delivery before the collected bytes are copied.
  control->Stop();

  EnterCriticalSection(&callback.fLock);
  *rGrabbed = callback.fBytes;
  LeaveCriticalSection(&callback.fLock);
  // Makes the grabber let go of the callback, which is destroyed when this function returns.
  grabber->SetCallback(nullptr, 0);

  // Downstream first, and the parser's output pin let go before its input
  // is disconnected: the parser deletes its output pins then.
  for (IPin *pin : {rendererIn, grabberOut, grabberIn, parserOut})
    if (pin)
      pin->Disconnect();
  SafeRelease(parserOut);
  for (IPin *pin : {parserIn, out})
    pin->Disconnect();
  for (IPin *pin : {out, parserIn, rendererIn, grabberIn, grabberOut})
    if (pin)
      pin->Release();
  SafeRelease(events);
  SafeRelease(control);
  SafeRelease(grabber);
  SafeRelease(source);
  // Taken out of the graph first, which drops the graph's references; the loop after it drops the
  // ones from creation.
  for (IBaseFilter *filter : {ours, parser, grabberFilter, renderer})
    graph->RemoveFilter(filter);
  for (IBaseFilter *filter : {ours, parser, grabberFilter, renderer})
    filter->Release();
  SafeRelease(graph);
}

void TestGraphs(const wchar_t *rWav, const wchar_t *rMp3) {
  std::vector<BYTE> grabbed;
  TestGraph("WAV", rWav, CLSID_WaveParser, MEDIASUBTYPE_WAVE, true, &grabbed);
  const std::vector<BYTE> pcm = WaveData(ReadFileBytes(rWav));
  // The check for an empty result is needed because two empty vectors would compare equal and
  // pass.
  Check(!pcm.empty() && grabbed == pcm, "WAV: the parser delivered the file's PCM data");

  TestGraph("MP3", rMp3, CLSID_MPEG1Splitter, MEDIASUBTYPE_MPEG1Audio, false, &grabbed);
  // The splitter hands on whole MPEG audio frames: they must be the file's
  // own bytes, in order, and cover most of it.
  const std::vector<BYTE> mp3 = ReadFileBytes(rMp3);
  bool inFile = false;
  // An empty result is excluded because it would match at offset 0. The loop then looks for the
  // delivered bytes as one unbroken run at some offset in the file, since leading data such as
  // tags need not be delivered.
  if (!grabbed.empty() && grabbed.size() <= mp3.size())
    for (size_t at = 0; at + grabbed.size() <= mp3.size() && !inFile; ++at)
      inFile = std::memcmp(mp3.data() + at, grabbed.data(), grabbed.size()) == 0;
  std::printf("     (the splitter delivered %zu of the file's %zu bytes)\n", grabbed.size(),
              mp3.size());
  // Whole-number form of "at least 90 percent": a file of 1000 bytes needs 900 delivered. The
  // margin leaves room for bytes that belong to no delivered frame.
  Check(inFile && grabbed.size() * 10 >= mp3.size() * 9,
        "MP3: the splitter delivered the file's frames");
}

} // namespace

// Exits with 0 if no check failed, 1 if some did, and 2 if the tests could not start. The fourth
// argument must name a file that does not exist, as failing to load it is part of the test.
int wmain(int argc, wchar_t **argv) {
  if (argc < 6) {
    std::printf("usage: filter_wine_test <dll> <wav> <mp3> <missing file> <4 GiB file>\n");
    return 2;
  }
  // In the multithreaded apartment the main thread can block in WaitForNext or WaitForCompletion
  // without having to pump messages.
  if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {
    std::printf("CoInitializeEx failed\n");
    return 2;
  }
  TestExports(argv[1]);
  TestAggregation();
  TestFilterAndLoad(argv[2], argv[4], argv[5]);
  TestAsyncReader(argv[2]);
  TestFlushWithQueuedRequests(argv[2]);
  TestGraphs(argv[2], argv[3]);
  CoUninitialize();
  std::printf("%d passed, %d failed\n", gPassed, gFailed);
  return gFailed ? 1 : 0;
}
