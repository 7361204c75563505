/*
 * Keeps data under string keys in registered caches and frees the lowest-scored data when a cache
 * reaches its limits. The free functions take the registry lock, find the cache by id and call
 * into it; tCacheC does no locking of its own. Put makes room, stores the data and then tests the
 * limits again, while Get only updates statistics. Trimming by count or size frees the data but
 * keeps the entry as a stub, and a separate trim deletes surplus stubs.
 */
#include "MemoryCache.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

struct tCacheListC {
  tCacheListC() { Caches.reserve(32); }
  std::mutex Lock;
  std::vector<std::unique_ptr<tCacheC>> Caches;
  // Ids only count up, so the id of an unregistered cache does not come to mean a later one.
  int32_t NextId = 1;
  std::function<double()> Clock;

  tCacheC *Find(int32_t rId) {
    for (auto &c : Caches)
      if (c->Id == rId)
        return c.get();
    return nullptr;
  }
};

tCacheListC &Registry() {
  static tCacheListC registry;
  return registry;
}

double WallClockDays() {
  using namespace std::chrono;
  const auto us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
  // A day has 86400e6 microseconds.
  return static_cast<double>(us) / 86400e6;
}

} // namespace

// Called with the registry lock held.
double CacheNow() {
  auto &clock = Registry().Clock;
  return clock ? clock() : WallClockDays();
}

// The clock runs under the registry lock, which is not recursive: rClock must not call a function
// that takes it.
void SetCacheClock(std::function<double()> rClock) {
  std::lock_guard guard(Registry().Lock);
  Registry().Clock = std::move(rClock);
}

tCacheC::tCacheC(int32_t rId, const tCacheInfoR &rInfo, tCopyDataF rCopy, tFreeDataF rFree,
                 tUpdateDataF rUpdate)
    : Name(rInfo.Name), Id(rId), Keys(rInfo.Keys), CopyData(std::move(rCopy)),
      FreeData(std::move(rFree)), UpdateData(std::move(rUpdate)) {
  Entries.SetSorted(true);
  ApplyKeyRule(Entries, Keys);
  Entries.SetDuplicates(false);
  Entries.SetOnFree([this](tCacheEntryR *&rEntry) {
    if (!rEntry)
      return;
    releaseData(*rEntry);
    delete rEntry;
    rEntry = nullptr;
  });
  SetInfo(rInfo);
}

tCacheC::~tCacheC() {
  // Cleared here while FreeData still exists: it is declared after Entries and so is destroyed
  // before it.
  Entries.Clear();
}

// New limits take effect at the next Put; nothing is trimmed here.
void tCacheC::SetInfo(const tCacheInfoR &rInfo) {
  MaxCount = rInfo.MaxCount;
  MaxBytes = rInfo.MaxBytes;
  TargetCount = rInfo.TargetCount;
  TargetBytes = rInfo.TargetBytes;
  MaxStubs = rInfo.MaxStubs;
  TargetStubs = rInfo.TargetStubs;
  UseWeight = rInfo.UseWeight;
  SizeWeight = rInfo.SizeWeight;
  PriorityWeight = rInfo.PriorityWeight;
  StaleAge = rInfo.StaleAge;
}

void tCacheC::releaseData(tCacheEntryR &rEntry) {
  if (!rEntry.Data)
    return;
  if (FreeData)
    FreeData(rEntry.Data);
  else
    std::free(rEntry.Data);
  rEntry.Data = nullptr;
}

// Without an update function the old data must be released first, or its pointer is lost. An
// update function still sees the old rEntry.Size, since Put sets the new one afterwards.
void tCacheC::storeData(tCacheEntryR &rEntry, const void *rData, int32_t rSize) {
  if (UpdateData && rEntry.Data) {
    UpdateData(rEntry, rData, rSize);
  } else if (CopyData) {
    rEntry.Data = CopyData(rData, rSize);
  } else {
    // At least one byte is requested, because malloc(0) may return null and the entry would then
    // pass for a stub.
    rEntry.Data = std::malloc(rSize > 0 ? static_cast<size_t>(rSize) : 1);
    if (rSize > 0 && rData)
      std::memcpy(rEntry.Data, rData, static_cast<size_t>(rSize));
  }
}

int tCacheC::LoadedCount() const {
  int n = 0;
  for (int i = 0; i < Entries.Count(); ++i)
    n += Entries.Values(i)->Data ? 1 : 0;
  return n;
}

int tCacheC::StubCount() const {
  return Entries.Count() - LoadedCount();
}

qint64 tCacheC::HeldBytes() const {
  qint64 held = 0;
  for (int i = 0; i < Entries.Count(); ++i)
    if (Entries.Values(i)->Data)
      held += Entries.Values(i)->Size;
  return held;
}

const tCacheEntryR *tCacheC::Entry(const QString &rKey) const {
  return Entries.Find(LookupKey(rKey, Keys));
}

// The lowest scores are trimmed first. With all weights 1, an entry of 1000 bytes and priority 1,
// accessed just now, with 4 hits in 2 days, scores 1000 + 2 + 0 + 1 = 1003 by count and 1503 by
// size.
double tCacheC::score(const tCacheEntryR &rEntry, tTrimKindE rKind, double rNow) const {
  if (rNow - rEntry.LastAccess > StaleAge)
    return 0.0;
  double lifetime = rNow - rEntry.Created;
  // An entry created at this very clock reading would divide by zero.
  if (lifetime == 0.0)
    lifetime = 1e-9;
  const double idle = rNow - rEntry.LastAccess;
  const double m = rKind == tTrimKindE::eBySize ? 1.5 : 1.0;
  return rEntry.Size * SizeWeight * m + UseWeight * rEntry.Hits / lifetime + UseWeight * idle +
         rEntry.Priority * PriorityWeight;
}

void tCacheC::testAndTrim(qint64 rAdding, bool rGeneral) {
  if (rGeneral && StubCount() > MaxStubs) {
    trim(tTrimKindE::eStubs, 0);
    return;
  }
  // Reaching MaxCount is enough: with MaxCount 10 and TargetCount 7, the Put that loads the tenth
  // entry ends by trimming to 7, unless surplus stubs are dealt with instead.
  if (LoadedCount() >= MaxCount)
    trim(tTrimKindE::eByCount, rAdding);
  else if (HeldBytes() + rAdding > MaxBytes)
    trim(tTrimKindE::eBySize, rAdding);
}

// Frees candidates from the lowest score up until the target is met. With TargetBytes 800, 900
// bytes held and 200 to add, data is freed until at most 600 remain.
void tCacheC::trim(tTrimKindE rKind, qint64 rAdding) {
  const double now = CacheNow();
  struct tCandidate {
    double score;
    QString key;
    tCacheEntryR *entry;
  };
  std::vector<tCandidate> candidates;
  int loaded = 0, stubs = 0;
  qint64 held = 0;
  for (int i = 0; i < Entries.Count(); ++i) {
    tCacheEntryR *e = Entries.Values(i);
    if (e->Data) {
      ++loaded;
      held += e->Size;
    } else {
      ++stubs;
    }
    if ((rKind == tTrimKindE::eStubs) == (e->Data == nullptr))
      candidates.push_back({score(*e, rKind, now), Entries.Keys(i), e});
  }
  std::sort(candidates.begin(), candidates.end(),
            [](const tCandidate &a, const tCandidate &b) { return a.score < b.score; });
  for (const auto &c : candidates) {
    switch (rKind) {
    case tTrimKindE::eByCount:
      if (loaded <= TargetCount)
        return;
      break;
    case tTrimKindE::eBySize:
      if (held + rAdding <= TargetBytes)
        return;
      break;
    case tTrimKindE::eStubs:
      if (stubs <= TargetStubs)
        return;
      break;
    }
    if (rKind == tTrimKindE::eStubs) {
      // Each deletion shifts the indexes after it, so the position is looked up anew by key.
      const int i = Entries.IndexOf(c.key);
      if (i < Entries.Count() && Entries.Values(i) == c.entry)
        Entries.Delete(i);
      --stubs;
    } else {
      held -= c.entry->Size;
      releaseData(*c.entry);
      --loaded;
      ++stubs;
    }
  }
}

void tCacheC::Put(const QString &rKey, const void *rData, int32_t rSize) {
  const QString key = LookupKey(rKey, Keys);
  const double now = CacheNow();
  if (tCacheEntryR *e = Entries.Find(key)) {
    // A stale entry starts its statistics afresh; this must come before LastAccess is overwritten
    // below.
    if (now - e->LastAccess > StaleAge) {
      e->Created = now;
      e->Hits = 0;
    }
    // Loaded data is released or updated in place without making room first; the closing test
    // counts its new size. Refilling a stub adds bytes, so it makes room like a new entry.
    if (e->Data && !UpdateData)
      releaseData(*e);
    else if (!e->Data)
      testAndTrim(rSize, false);
    storeData(*e, rData, rSize);
    e->Size = rSize;
    e->Hits += 1;
    e->LastAccess = now;
  } else {
    // Trimming before the entry is listed keeps the newcomer from being a candidate here.
    testAndTrim(rSize, false);
    auto *entry = new tCacheEntryR;
    entry->Created = now;
    entry->Size = rSize;
    entry->Priority = 1;
    entry->Hits = 1;
    entry->LastAccess = now;
    entry->Owner = this;
    storeData(*entry, rData, rSize);
    Entries.Add(key, entry);
  }
  testAndTrim(0, true);
}

tCacheEntryR *tCacheC::Get(const QString &rKey) {
  tCacheEntryR *e = Entries.Find(LookupKey(rKey, Keys));
  if (!e)
    return nullptr;
  // A stub's access counts too, although the caller gets null, so the hits carry over when its
  // data is put again.
  e->LastAccess = CacheNow();
  e->Hits += 1;
  return e->Data ? e : nullptr;
}

int32_t RegisterCache(const tCacheInfoR &rInfo, tCopyDataF rCopy, tFreeDataF rFree,
                      tUpdateDataF rUpdate) {
  auto &reg = Registry();
  std::lock_guard guard(reg.Lock);
  // A name already registered returns the existing id; the new limits and functions are ignored.
  for (auto &c : reg.Caches)
    if (c->Name == rInfo.Name)
      return c->Id;
  const int32_t id = reg.NextId++;
  reg.Caches.push_back(
      std::make_unique<tCacheC>(id, rInfo, std::move(rCopy), std::move(rFree), std::move(rUpdate)));
  return id;
}

void UnregisterCache(int32_t rId) {
  auto &reg = Registry();
  std::lock_guard guard(reg.Lock);
  auto it = std::find_if(reg.Caches.begin(), reg.Caches.end(),
                         [rId](const auto &c) { return c->Id == rId; });
  if (it != reg.Caches.end())
    reg.Caches.erase(it);
}

void ClearCache(int32_t rId) {
  auto &reg = Registry();
  std::lock_guard guard(reg.Lock);
  if (tCacheC *c = reg.Find(rId))
    c->Clear();
}

void SetCacheInfo(int32_t rId, const tCacheInfoR &rInfo) {
  auto &reg = Registry();
  std::lock_guard guard(reg.Lock);
  if (tCacheC *c = reg.Find(rId))
    c->SetInfo(rInfo);
}

void CachePut(int32_t rId, const QString &rKey, const void *rData, int32_t rSize) {
  auto &reg = Registry();
  std::lock_guard guard(reg.Lock);
  if (tCacheC *c = reg.Find(rId))
    c->Put(rKey, rData, rSize);
}

bool CacheGet(int32_t rId, const QString &rKey, void *&rData, int32_t &rSize) {
  auto &reg = Registry();
  std::lock_guard guard(reg.Lock);
  tCacheC *c = reg.Find(rId);
  tCacheEntryR *e = c ? c->Get(rKey) : nullptr;
  if (!e)
    return false;
  rData = e->Data;
  rSize = e->Size;
  return true;
}

bool CacheGetWith(int32_t rId, const QString &rKey,
                  const std::function<void(const void *rData, int32_t rSize)> &rUse) {
  auto &reg = Registry();
  std::lock_guard guard(reg.Lock);
  tCacheC *c = reg.Find(rId);
  tCacheEntryR *e = c ? c->Get(rKey) : nullptr;
  if (!e)
    return false;
  // rUse must not call a registry function that takes the lock, or the thread would deadlock.
  rUse(e->Data, e->Size);
  return true;
}

void InspectCache(int32_t rId, const std::function<void(const tCacheC &rCache)> &rInspect) {
  auto &reg = Registry();
  std::lock_guard guard(reg.Lock);
  if (tCacheC *c = reg.Find(rId))
    rInspect(*c);
}
