#pragma once
// Named memory caches with a size- and use-based eviction rule. Every cache
// lives in one program-wide registry guarded by one lock; an entry whose data
// was released by a trim stays as a "stub" that keeps its statistics.

#include "KeyRule.h"
#include "base/lists/StringList.h"

#include <QString>
#include <functional>

struct tCacheInfoR {
  int32_t MaxCount = 0;
  int32_t MaxBytes = 0;
  int32_t TargetCount = 0;
  int32_t TargetBytes = 0;
  int32_t TargetStubs = 0;
  int32_t MaxStubs = 0;
  double UseWeight = 1.0;
  double SizeWeight = 1.0;
  double PriorityWeight = 1.0;
  double StaleAge = 0.0; // days
  QString Name;
  // Fixed when the cache is registered: a sorted list cannot change it.
  tKeyRuleE Keys = tKeyRuleE::eFoldCase;
};

class tCacheC;

struct tCacheEntryR {
  void *Data = nullptr; // nil for a stub
  int32_t Size = 0;
  double Created = 0;    // days
  double LastAccess = 0; // days
  int32_t Hits = 0;
  int32_t Priority = 1;
  tCacheC *Owner = nullptr;
};

using tCopyDataF = std::function<void *(const void *rSource, int32_t rSize)>;
using tFreeDataF = std::function<void(void *&rData)>;
using tUpdateDataF = std::function<void(tCacheEntryR &rEntry, const void *rSource, int32_t rSize)>;

enum class tTrimKindE { eByCount, eBySize, eStubs };

class tCacheC {
public:
  tCacheC(int32_t rId, const tCacheInfoR &rInfo, tCopyDataF rCopy, tFreeDataF rFree,
          tUpdateDataF rUpdate);
  ~tCacheC();
  tCacheC(const tCacheC &) = delete;
  tCacheC &operator=(const tCacheC &) = delete;

  void SetInfo(const tCacheInfoR &rInfo);
  void Put(const QString &rKey, const void *rData, int32_t rSize);
  // Updates the statistics; returns the entry when it holds data.
  tCacheEntryR *Get(const QString &rKey);
  void Clear() { Entries.Clear(); }

  // Counts for tests and diagnostics.
  int LoadedCount() const;
  int StubCount() const;
  qint64 HeldBytes() const;
  const tCacheEntryR *Entry(const QString &rKey) const;

  QString Name;
  int32_t Id = 0;
  tKeyRuleE Keys = tKeyRuleE::eFoldCase;
  tStringListC<tCacheEntryR *> Entries;
  tCopyDataF CopyData;
  tFreeDataF FreeData;
  tUpdateDataF UpdateData;
  int32_t MaxCount = 0, MaxBytes = 0, TargetCount = 0, TargetBytes = 0, MaxStubs = 0,
          TargetStubs = 0;
  double UseWeight = 1.0, SizeWeight = 1.0, PriorityWeight = 1.0, StaleAge = 0.0;

private:
  void releaseData(tCacheEntryR &rEntry);
  void storeData(tCacheEntryR &rEntry, const void *rData, int32_t rSize);
  double score(const tCacheEntryR &rEntry, tTrimKindE rKind, double rNow) const;
  // Runs the limit test for an addition of rAdding bytes; the general test
  // also looks at the stubs.
  void testAndTrim(qint64 rAdding, bool rGeneral);
  void trim(tTrimKindE rKind, qint64 rAdding);
};

// The registry. Each call takes the global lock for its whole run.
int32_t RegisterCache(const tCacheInfoR &rInfo, tCopyDataF rCopy = {}, tFreeDataF rFree = {},
                      tUpdateDataF rUpdate = {});
void UnregisterCache(int32_t rId);
void ClearCache(int32_t rId);
void SetCacheInfo(int32_t rId, const tCacheInfoR &rInfo);
void CachePut(int32_t rId, const QString &rKey, const void *rData, int32_t rSize);
// The pointer stays owned by the cache and is valid only until the next
// operation on that cache; use CacheGetWith to copy it safely.
bool CacheGet(int32_t rId, const QString &rKey, void *&rData, int32_t &rSize);
// Like CacheGet, but runs rUse on the data while the global lock is still
// held, so that no other thread's trim can release it meanwhile.
bool CacheGetWith(int32_t rId, const QString &rKey,
                  const std::function<void(const void *rData, int32_t rSize)> &rUse);

// Runs rInspect on the cache under the global lock (tests, diagnostics).
void InspectCache(int32_t rId, const std::function<void(const tCacheC &rCache)> &rInspect);

// The cache clock, in days. Tests replace it to age entries; an empty
// function restores the wall clock.
void SetCacheClock(std::function<double()> rClock);
double CacheNow();
