#pragma once
// Ordered list of (integer key, value) pairs, sorted by key and looked up by
// binary search, or kept in arrival order. Used for events, markers,
// producers and queues throughout the program.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

template <class V> class tIntegerListC {
public:
  using tOnFreeF = std::function<void(V &rValue)>;

  tIntegerListC() { reserveInitial(); }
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

  int Insert(int rIndex, int32_t rKey, V rValue) {
    if (!fDuplicates && Contains(rKey))
      return -1;
    if (rIndex < 0)
      rIndex = 0;
    if (rIndex > Count())
      rIndex = Count();
    return store(rIndex, rKey, std::move(rValue));
  }

  void Delete(int rIndex) {
    if (rIndex < 0 || rIndex >= Count())
      return;
    if (fOnFree)
      fOnFree(fValues[rIndex]);
    fKeys.erase(fKeys.begin() + rIndex);
    fValues.erase(fValues.begin() + rIndex);
  }

  void Remove(int32_t rKey) {
    const int i = IndexOf(rKey);
    if (i < Count() && fKeys[i] == rKey)
      Delete(i);
  }

  // The value for the key, or a default-constructed (null) value.
  V Find(int32_t rKey) const {
    const int i = IndexOf(rKey);
    if (i < Count() && fKeys[i] == rKey)
      return fValues[i];
    return V{};
  }

  // Sorted: the index of an equal key, else the insertion position.
  // Unsorted: the last index with an equal key, else Count().
  int IndexOf(int32_t rKey) const {
    const int count = Count();
    if (!fSorted) {
      for (int i = count - 1; i >= 0; --i)
        if (fKeys[i] == rKey)
          return i;
      return count;
    }
    if (count == 0)
      return 0;
    int lo = 0, hi = count - 1;
    int mid = lo + (hi - lo) / 2;
    while (hi > lo) {
      mid = lo + (hi - lo) / 2;
      if (fKeys[mid] == rKey)
        return mid;
      if (rKey < fKeys[mid])
        hi = mid;
      else
        lo = mid + 1;
    }
    mid = lo;
    return rKey > fKeys[mid] ? mid + 1 : mid;
  }

  bool Contains(int32_t rKey) const {
    const int i = IndexOf(rKey);
    return i < Count() && fKeys[i] == rKey;
  }

  int32_t Keys(int rIndex) const { return rIndex >= 0 && rIndex < Count() ? fKeys[rIndex] : -1; }
  V &Values(int rIndex) { return fValues[rIndex]; }
  const V &Values(int rIndex) const { return fValues[rIndex]; }
  void SetValue(int rIndex, V rValue) { fValues[rIndex] = std::move(rValue); }

  int Count() const { return static_cast<int>(fKeys.size()); }
  void Clear() {
    if (fOnFree)
      for (auto &v : fValues)
        fOnFree(v);
    fKeys.clear();
    fValues.clear();
    fKeys.shrink_to_fit();
    fValues.shrink_to_fit();
    reserveInitial();
  }

  bool Sorted() const { return fSorted; }
  bool Duplicates() const { return fDuplicates; }
  void SetSorted(bool rSorted) { fSorted = rSorted; }
  void SetDuplicates(bool rDuplicates) { fDuplicates = rDuplicates; }
  void SetOnFree(tOnFreeF rOnFree) { fOnFree = std::move(rOnFree); }

private:
  void reserveInitial() {
    // Capacity 32, doubling when full (vector growth does the doubling).
    fKeys.reserve(32);
    fValues.reserve(32);
  }
  int store(int rIndex, int32_t rKey, V &&rValue) {
    fKeys.insert(fKeys.begin() + rIndex, rKey);
    fValues.insert(fValues.begin() + rIndex, std::move(rValue));
    return rIndex;
  }

  std::vector<int32_t> fKeys;
  std::vector<V> fValues;
  bool fSorted = true;
  bool fDuplicates = false;
  tOnFreeF fOnFree;
};
