/*
 * Stores the pairs in one array and finds a key by a search that yields either a match or the
 * place to insert it, which is why callers of IndexOf test the entry it points at before using it.
 * While sorting is on, the search relies on the array being in compare order. The setters do not
 * reorder or recheck existing entries, so they belong before the first Add. Values leaving through
 * Delete, Remove or Clear are handed to OnFree first.
 */
#pragma once
// Ordered list of (string key, value) pairs. Keys are stored trimmed by
// default and compared with ASCII-only case folding; lookups use the key as
// given (untrimmed). The entries live in a two-ended array, as in
// IntegerList.h.

#include "TwoEndedArray.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <functional>
#include <utility>

namespace vantorel_detail {
// Trims leading and trailing blanks and control characters (code <= 32).
inline QString TrimKey(const QString &rKey) {
  int b = 0, e = rKey.size();
  while (b < e && rKey.at(b).unicode() <= 32)
    ++b;
  while (e > b && rKey.at(e - 1).unicode() <= 32)
    --e;
  // For an all-blank key b has reached e, so the second loop does not run and the result is empty.
  return rKey.mid(b, e - b);
}
// Compares code unit by code unit; with folding only a-z are upper-cased.
inline int CompareKeys(const QString &a, const QString &b, bool rCaseSensitive) {
  const int n = std::min(a.size(), b.size());
  for (int i = 0; i < n; ++i) {
    char16_t ca = a.at(i).unicode(), cb = b.at(i).unicode();
    if (!rCaseSensitive) {
      // Folding changes the order as well as equality: "_" (95) sorts after "B" (66) when folded,
      // but before "b" (98) when case counts.
      if (ca >= u'a' && ca <= u'z')
        ca -= 32;
      if (cb >= u'a' && cb <= u'z')
        cb -= 32;
    }
    if (ca != cb)
      return ca < cb ? -1 : 1;
  }
  // Equal up to the shorter length, so the shorter key comes first: "ab" before "abc".
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
} // namespace vantorel_detail

template <class V> class tStringListC {
public:
  using tOnFreeF = std::function<void(V &rValue)>;

  tStringListC() = default;
  ~tStringListC() { Clear(); }
  tStringListC(const tStringListC &) = delete;
  tStringListC &operator=(const tStringListC &) = delete;

  // With duplicates refused, a present key returns the existing index.
  int Add(const QString &rKey, V rValue) {
    const QString key = fTrimKeys ? vantorel_detail::TrimKey(rKey) : rKey;
    if (!fDuplicates) {
      // The present entry keeps its value; rValue is dropped without an OnFree call.
      const int i = IndexOf(key);
      if (i < Count() && equal(fEntries[i].first, key))
        return i;
    }
    // With duplicates allowed, equal keys do not keep arrival order when sorted: adding "a" to a
    // list holding one "a" yields index 0, ahead of the first.
    const int index = fSorted ? IndexOf(key) : Count();
    return store(index, key, std::move(rValue));
  }

  int Insert(int rIndex, const QString &rKey, V rValue) {
    const QString key = fTrimKeys ? vantorel_detail::TrimKey(rKey) : rKey;
    if (!fDuplicates) {
      const int i = IndexOf(key);
      if (i < Count() && equal(fEntries[i].first, key))
        return i;
    }
    // The index is used as given, even when sorted. It must then fit the key order, or the binary
    // search can miss entries.
    rIndex = std::clamp(rIndex, 0, Count());
    return store(rIndex, key, std::move(rValue));
  }

  void Delete(int rIndex) {
    if (rIndex < 0 || rIndex >= Count())
      return;
    if (fOnFree)
      fOnFree(fEntries[rIndex].second);
    fEntries.Erase(rIndex);
  }

  void Remove(const QString &rKey) {
    const int i = IndexOf(rKey);
    if (i < Count() && equal(fEntries[i].first, rKey))
      Delete(i);
  }

  V Find(const QString &rKey) const {
    const int i = IndexOf(rKey);
    if (i < Count() && equal(fEntries[i].first, rKey))
      return fEntries[i].second;
    return V{};
  }

  // Sorted: the index of an equal key, else the insertion position. Unsorted: the last equal key,
  // else Count().
  int IndexOf(const QString &rKey) const {
    const int count = Count();
    if (!fSorted) {
      for (int i = count - 1; i >= 0; --i)
        if (equal(fEntries[i].first, rKey))
          return i;
      return count;
    }
    if (count == 0)
      return 0;
    int lo = 0, hi = count - 1;
    int mid = lo;
    while (hi > lo) {
      mid = lo + (hi - lo) / 2;
      const int c = compare(rKey, fEntries[mid].first);
      if (c == 0)
        return mid;
      if (c < 0)
        hi = mid;
      else
        lo = mid + 1;
    }
    // One candidate is left, not yet compared on this path. With keys B, D, F, looking up E passes
    // D and stops at F, giving 2; looking up G also stops at F but gives 3, which is Count().
    mid = lo;
    return compare(rKey, fEntries[mid].first) > 0 ? mid + 1 : mid;
  }

  bool Contains(const QString &rKey) const {
    const int i = IndexOf(rKey);
    return i < Count() && equal(fEntries[i].first, rKey);
  }

  QString Keys(int rIndex) const {
    return rIndex >= 0 && rIndex < Count() ? fEntries[rIndex].first : QString();
  }
  V &Values(int rIndex) { return fEntries[rIndex].second; }
  const V &Values(int rIndex) const { return fEntries[rIndex].second; }
  // Overwrites without calling OnFree for the old value.
  void SetValue(int rIndex, V rValue) { fEntries[rIndex].second = std::move(rValue); }

  int Count() const { return static_cast<int>(fEntries.Size()); }
  void Clear() {
    if (fOnFree)
      for (auto &entry : fEntries)
        fOnFree(entry.second);
    fEntries.Release();
  }

  void SetSorted(bool r) { fSorted = r; }
  void SetDuplicates(bool r) { fDuplicates = r; }
  void SetTrimKeys(bool r) { fTrimKeys = r; }
  void SetCaseSensitive(bool r) { fCaseSensitive = r; }
  void SetOnFree(tOnFreeF rOnFree) { fOnFree = std::move(rOnFree); }

private:
  int compare(const QString &a, const QString &b) const {
    return vantorel_detail::CompareKeys(a, b, fCaseSensitive);
  }
  bool equal(const QString &a, const QString &b) const { return compare(a, b) == 0; }
  int store(int rIndex, const QString &rKey, V &&rValue) {
    fEntries.Insert(rIndex, {rKey, std::move(rValue)});
    return rIndex;
  }

  tTwoEndedArrayC<std::pair<QString, V>> fEntries;
  bool fSorted = true;
  // Unlike tIntegerListC, duplicates are accepted unless switched off.
  bool fDuplicates = true;
  bool fTrimKeys = true;
  bool fCaseSensitive = false;
  tOnFreeF fOnFree;
};
