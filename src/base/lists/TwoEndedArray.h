#pragma once
// A contiguous array with spare room at both ends: adding or deleting at
// either end costs O(1) amortized, and elsewhere the shorter side shifts
// (a block move, as in a vector). The keyed lists keep their entries here so
// that keys arriving in descending order, and queues taken from the front,
// stay linear.
//
// Slots of the front room hold default-constructed (or moved-from and then
// reset) elements, so T must be default-constructible.

#include <algorithm>
#include <utility>
#include <vector>

template <class T> class tTwoEndedArrayC {
public:
  using iterator = typename std::vector<T>::iterator;
  using const_iterator = typename std::vector<T>::const_iterator;

  iterator begin() { return fStore.begin() + fHead; }
  iterator end() { return fStore.end(); }
  const_iterator begin() const { return fStore.begin() + fHead; }
  const_iterator end() const { return fStore.end(); }
  int Size() const { return static_cast<int>(fStore.size() - fHead); }
  T &operator[](int rIndex) { return fStore[fHead + rIndex]; }
  const T &operator[](int rIndex) const { return fStore[fHead + rIndex]; }
  T &Back() { return fStore.back(); }

  void PushBack(T &&rItem) { fStore.push_back(std::move(rItem)); }

  void Insert(int rIndex, T &&rItem) {
    if (rIndex >= Size() / 2) {
      fStore.insert(begin() + rIndex, std::move(rItem));
      return;
    }
    if (fHead == 0) {
      // Room as large as the array, so the next Size() front inserts are
      // free of this copy.
      const std::size_t room = std::max<std::size_t>(fStore.size(), 16);
      fStore.insert(fStore.begin(), room, T{});
      fHead = room;
    }
    std::move(begin(), begin() + rIndex, begin() - 1);
    --fHead;
    (*this)[rIndex] = std::move(rItem);
  }

  void Erase(int rIndex) {
    if (rIndex >= Size() / 2) {
      fStore.erase(begin() + rIndex);
      return;
    }
    std::move_backward(begin(), begin() + rIndex, begin() + rIndex + 1);
    fStore[fHead] = T{}; // the slot leaves the array: let go of what it held
    ++fHead;
    // A queue taken from the front would otherwise keep all it ever held;
    // waiting for twice the live count pays for the copy.
    if (fHead > 2 * (fStore.size() - fHead) + 16) {
      fStore.erase(fStore.begin(), begin());
      fHead = 0;
    }
  }

  // Erases the elements from rFrom to the end.
  void EraseFrom(iterator rFrom) { fStore.erase(rFrom, fStore.end()); }

  // Empties the array and gives its memory back.
  void Release() {
    fStore = std::vector<T>();
    fHead = 0;
  }

private:
  std::vector<T> fStore;
  std::size_t fHead = 0; // slots before it are the front room
};
