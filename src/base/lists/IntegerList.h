#pragma once
// Ordered list of (integer key, value) pairs, sorted by key and looked up by
// binary search, or kept in arrival order. Used for events, markers,
// producers and queues throughout the program.
//
// The entries live in a two-ended array: keys arriving in descending order,
// and queues taken from the front, cost no shift of the whole list.

#include "TwoEndedArray.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <unordered_set>
#include <utility>
#include <vector>

template <class V> class tIntegerListC {
public:
  using tOnFreeF = std::function<void(V &rValue)>;
  struct tEntryR {
    int32_t fKey;
    V fValue;
  };

  tIntegerListC() = default;
  ~tIntegerListC() { Clear(); }
  tIntegerListC(const tIntegerListC &) = delete;
  tIntegerListC &operator=(const tIntegerListC &) = delete;

  // Returns the index where the pair was stored, or -1 when duplicates are
  // refused and the key is present.
  int Add(int32_t rKey, V rValue) {
    if (!fDuplicates && Contains(rKey))
      return -1;
    const int index = fSorted ? IndexOf(rKey) : Count();
    return store(index, rKey, std::move(rValue));
  }

  // Leaves the list as Add of each entry in turn would, without shifting the
  // list once per entry: the new entries are sorted once and merged in.
  // Returns the values the duplicate rule refused (still the caller's).
  std::vector<V> AddAll(std::vector<tEntryR> rEntries) {
    std::vector<V> refused;
    if (!fSorted) {
      appendAll(rEntries, refused);
      return refused;
    }
    if (!std::is_sorted(fEntries.begin(), fEntries.end(), keyLess) ||
        (fDuplicates && sharesKeys(rEntries))) {
      // Where an equal key lands, or any key once Insert has broken the
      // order, depends on the binary search of every Add before it; only
      // adding one by one reproduces that.
      for (auto &[key, value] : rEntries)
        Add(key, std::move(value));
      return refused;
    }
    std::stable_sort(rEntries.begin(), rEntries.end(), keyLess);
    const int oldCount = Count();
    const auto listed = [&](const tEntryR &rEntry) {
      return std::binary_search(fEntries.begin(), fEntries.begin() + oldCount, rEntry, keyLess);
    };
    for (auto &entry : rEntries) {
      // Sorted and stable: the first of equal new keys is the first to arrive.
      const bool taken =
          !fDuplicates &&
          (listed(entry) || (Count() > oldCount && fEntries.Back().fKey == entry.fKey));
      if (taken)
        refused.push_back(std::move(entry.fValue));
      else
        fEntries.PushBack(std::move(entry));
    }
    std::inplace_merge(fEntries.begin(), fEntries.begin() + oldCount, fEntries.end(), keyLess);
    return refused;
  }

  int Insert(int rIndex, int32_t rKey, V rValue) {
    if (!fDuplicates && Contains(rKey))
      return -1;
    return store(std::clamp(rIndex, 0, Count()), rKey, std::move(rValue));
  }

  void Delete(int rIndex) {
    if (rIndex < 0 || rIndex >= Count())
      return;
    if (fOnFree)
      fOnFree(fEntries[rIndex].fValue);
    fEntries.Erase(rIndex);
  }

  // Deletes, in one pass, every entry whose value the predicate accepts
  // (OnFree is called for each); returns how many went.
  template <class Pred> int DeleteIf(Pred rPred) {
    const auto kept = std::stable_partition(fEntries.begin(), fEntries.end(),
                                            [&](const tEntryR &e) { return !rPred(e.fValue); });
    const int deleted = static_cast<int>(fEntries.end() - kept);
    if (fOnFree)
      std::for_each(kept, fEntries.end(), [&](tEntryR &e) { fOnFree(e.fValue); });
    fEntries.EraseFrom(kept);
    return deleted;
  }

  void Remove(int32_t rKey) {
    const int i = IndexOf(rKey);
    if (i < Count() && fEntries[i].fKey == rKey)
      Delete(i);
  }

  // The value for the key, or a default-constructed (null) value.
  V Find(int32_t rKey) const {
    const int i = IndexOf(rKey);
    if (i < Count() && fEntries[i].fKey == rKey)
      return fEntries[i].fValue;
    return V{};
  }

  // Sorted: the index of an equal key, else the insertion position.
  // Unsorted: the last index with an equal key, else Count().
  int IndexOf(int32_t rKey) const {
    const int count = Count();
    if (!fSorted) {
      for (int i = count - 1; i >= 0; --i)
        if (fEntries[i].fKey == rKey)
          return i;
      return count;
    }
    if (count == 0)
      return 0;
    int lo = 0, hi = count - 1;
    int mid = lo + (hi - lo) / 2;
    while (hi > lo) {
      mid = lo + (hi - lo) / 2;
      if (fEntries[mid].fKey == rKey)
        return mid;
      if (rKey < fEntries[mid].fKey)
        hi = mid;
      else
        lo = mid + 1;
    }
    mid = lo;
    return rKey > fEntries[mid].fKey ? mid + 1 : mid;
  }

  bool Contains(int32_t rKey) const {
    const int i = IndexOf(rKey);
    return i < Count() && fEntries[i].fKey == rKey;
  }

  int32_t Keys(int rIndex) const {
    return rIndex >= 0 && rIndex < Count() ? fEntries[rIndex].fKey : -1;
  }
  V &Values(int rIndex) { return fEntries[rIndex].fValue; }
  const V &Values(int rIndex) const { return fEntries[rIndex].fValue; }
  void SetValue(int rIndex, V rValue) { fEntries[rIndex].fValue = std::move(rValue); }

  int Count() const { return static_cast<int>(fEntries.Size()); }
  void Clear() {
    if (fOnFree)
      for (auto &entry : fEntries)
        fOnFree(entry.fValue);
    fEntries.Release();
  }

  bool Sorted() const { return fSorted; }
  bool Duplicates() const { return fDuplicates; }
  void SetSorted(bool rSorted) { fSorted = rSorted; }
  void SetDuplicates(bool rDuplicates) { fDuplicates = rDuplicates; }
  void SetOnFree(tOnFreeF rOnFree) { fOnFree = std::move(rOnFree); }

private:
  static bool keyLess(const tEntryR &a, const tEntryR &b) { return a.fKey < b.fKey; }

  int store(int rIndex, int32_t rKey, V &&rValue) {
    fEntries.Insert(rIndex, {rKey, std::move(rValue)});
    return rIndex;
  }

  // Unsorted: arrival order; a refused key is one already in the list or
  // earlier in the batch. A set keeps that check off the linear IndexOf.
  void appendAll(std::vector<tEntryR> &rEntries, std::vector<V> &rRefused) {
    std::unordered_set<int32_t> present;
    if (!fDuplicates)
      for (const auto &entry : fEntries)
        present.insert(entry.fKey);
    for (auto &entry : rEntries) {
      if (!fDuplicates && !present.insert(entry.fKey).second)
        rRefused.push_back(std::move(entry.fValue));
      else
        fEntries.PushBack(std::move(entry));
    }
  }

  // Whether a new key equals another new key or one already listed.
  bool sharesKeys(const std::vector<tEntryR> &rEntries) const {
    std::vector<int32_t> keys(rEntries.size());
    std::transform(rEntries.begin(), rEntries.end(), keys.begin(),
                   [](const tEntryR &e) { return e.fKey; });
    std::sort(keys.begin(), keys.end());
    return std::adjacent_find(keys.begin(), keys.end()) != keys.end() ||
           std::any_of(keys.begin(), keys.end(), [this](int32_t k) { return Contains(k); });
  }

  tTwoEndedArrayC<tEntryR> fEntries;
  bool fSorted = true;
  bool fDuplicates = false;
  tOnFreeF fOnFree;
};
