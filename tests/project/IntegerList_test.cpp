/*
 * Checks the integer-keyed and string-keyed lists through their public calls: where a key lands,
 * what a duplicate does, which removals reach the OnFree callback, and whether bulk and single
 * operations agree. Fixed tables cover the small cases. For AddAll and the positional calls, the
 * tests run the same steps on a second holder, either a list filled by single Adds or a plain
 * vector, and compare the contents at the end. Helpers in the unnamed namespace set the mode, read
 * a list back as pairs and label a failing round.
 */
#include "base/lists/IntegerList.h"
#include "base/lists/StringList.h"

#include <QStringList>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

TEST(IntegerList, SortedBinarySearchGivesInsertionPosition) {
  // No mode is set, so this also pins the default: a new list sorts by key and an empty one gives
  // 0 as the insertion position.
  tIntegerListC<int> list;
  EXPECT_EQ(list.IndexOf(5), 0);
  for (int k : {50, 10, 30, 20, 40})
    list.Add(k, k * 2);
  ASSERT_EQ(list.Count(), 5);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(list.Keys(i), (i + 1) * 10);
  // IndexOf gives the first position whose key is not below the one asked for, listed or not: 15
  // falls between 10 and 20 and gives 1, while 55 is past the end and gives 5, the count. A caller
  // must compare the key at that position before treating it as a hit.
  const struct {
    int key, index;
  } cases[] = {{5, 0}, {10, 0}, {15, 1}, {30, 2}, {45, 4}, {50, 4}, {55, 5}};
  for (auto c : cases)
    EXPECT_EQ(list.IndexOf(c.key), c.index) << c.key;
  // Positions outside the list answer -1 instead of failing. A list can also hold -1 as a real
  // key, so the answer alone does not prove that a position is empty.
  EXPECT_EQ(list.Keys(-1), -1);
  EXPECT_EQ(list.Keys(5), -1);
}

TEST(IntegerList, DuplicatesRefusedReturnMinusOne) {
  tIntegerListC<int> list;
  list.Add(1, 1);
  EXPECT_EQ(list.Add(1, 2), -1);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Find(1), 1);
}

TEST(IntegerList, UnsortedIndexOfFindsLastRepeatedKey) {
  tIntegerListC<int> list;
  list.SetSorted(false);
  list.SetDuplicates(true);
  list.Add(7, 1);
  list.Add(3, 2);
  list.Add(7, 3);
  // An unsorted list gives the highest index of a repeated key, 2 and not 0, and the count, 3, for
  // a missing one. The two results stay distinct because 3 is never a valid position here.
  EXPECT_EQ(list.IndexOf(7), 2);
  EXPECT_EQ(list.IndexOf(99), 3);
}

TEST(IntegerList, DeleteAndClearCallOnFree) {
  int freed = 0;
  tIntegerListC<int> list;
  list.SetOnFree([&](int &) { ++freed; });
  list.Add(1, 1);
  list.Add(2, 2);
  list.Add(3, 3);
  // Delete takes a position and Remove takes a key: position 7 does not exist, so nothing is
  // freed, while key 2 is found and its value is handed to the callback.
  list.Delete(7);
  EXPECT_EQ(freed, 0);
  list.Remove(2);
  EXPECT_EQ(freed, 1);
  list.SetValue(0, 9); // no OnFree
  EXPECT_EQ(freed, 1);
  // Two entries are left, keys 1 and 3, so Clear raises the count from 1 to 3. The value that
  // SetValue overwrote is not among them.
  list.Clear();
  EXPECT_EQ(freed, 3);
  EXPECT_EQ(list.Count(), 0);
}

TEST(StringList, TrimsOnAddFoldsAsciiCaseAndLooksUpUntrimmed) {
  tStringListC<int> list;
  // With duplicates off, a string list answers a repeated key with the index of the existing
  // entry, where the integer list answers -1. A caller cannot detect a refusal here by testing for
  // a negative result.
  list.SetDuplicates(false);
  EXPECT_EQ(list.Add("  beta\t", 2), 0);
  list.Add("Alpha", 1);
  list.Add("gamma", 3);
  EXPECT_EQ(list.Keys(0), "Alpha");
  EXPECT_EQ(list.Keys(1), "beta");
  EXPECT_EQ(list.Add("BETA", 9), 1); // existing index, nothing added
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Find("ALPHA"), 1);
  EXPECT_FALSE(list.Contains(" beta"));
  // Only a-z fold: an accented letter does not match its capital.
  list.Add(QString::fromUtf8("é"), 4);
  EXPECT_FALSE(list.Contains(QString::fromUtf8("É")));
}

TEST(StringList, CaseSensitiveAndUnderscoreOrder) {
  // "_" sorts between upper- and lower-case letters, so folding decides the
  // order of names like "Shape_transition" and "spin_transition".
  tStringListC<int> list;
  list.Add("spin_transition", 2);
  list.Add("alpha_dissolve", 0);
  list.Add("Shape_transition", 1);
  // By raw character codes "S" (83) comes before "a" (97), and Shape_transition would stand first.
  // Folded, it falls between the other two, because "h" precedes "p" in the second letter.
  EXPECT_EQ(list.Keys(0), "alpha_dissolve");
  EXPECT_EQ(list.Keys(1), "Shape_transition");
  EXPECT_EQ(list.Keys(2), "spin_transition");
  tStringListC<int> exact;
  exact.SetCaseSensitive(true);
  exact.Add("abc", 1);
  EXPECT_FALSE(exact.Contains("ABC"));
}

namespace {
using tEntries = std::vector<tIntegerListC<int>::tEntryR>;
using tPairs = std::vector<std::pair<int32_t, int>>;

struct tListModeR {
  bool fSorted, fDuplicates;
};
// The four combinations of the two switches; the first matches the behaviour of a list whose mode
// was never set.
constexpr tListModeR kModes[] = {{true, false}, {true, true}, {false, false}, {false, true}};

void SetMode(tIntegerListC<int> &rList, tListModeR rMode) {
  rList.SetSorted(rMode.fSorted);
  rList.SetDuplicates(rMode.fDuplicates);
}

// Reads the list back by position, so two lists are equal only if the same entries stand in the
// same order. Standard pairs let the test library compare and print them.
tPairs Contents(const tIntegerListC<int> &rList) {
  tPairs entries;
  for (int i = 0; i < rList.Count(); ++i)
    entries.emplace_back(rList.Keys(i), rList.Values(i));
  return entries;
}

std::string Describe(tListModeR rMode, const char *rBatch) {
  return std::string(rMode.fSorted ? "sorted" : "unsorted") +
         (rMode.fDuplicates ? ", duplicates, " : ", no duplicates, ") + rBatch;
}
} // namespace

// AddAll must leave exactly what one Add per entry leaves, and hand back
// exactly the values those Adds refused; values are unique so that any
// misplaced or swapped entry shows.
TEST(IntegerList, AddAllLeavesWhatSuccessiveAddsLeave) {
  // The fixed seed repeats the same keys on each run. The cast to a signed type comes before the
  // subtraction, so keys run from -100 to 599 instead of wrapping, and 3000 draws from 700 values
  // are bound to repeat.
  std::mt19937 random(7);
  tEntries shuffled;
  for (int v = 0; v < 3000; ++v)
    shuffled.push_back({int32_t(random() % 700) - 100, 10000 + v});
  tEntries distinct;
  for (int v = 0; v < 3000; ++v)
    distinct.push_back({3 * v + 1, 20000 + v}); // none shares a key with the list
  std::shuffle(distinct.begin(), distinct.end(), random);
  const struct {
    const char *fName;
    tEntries fBatch;
  } batches[] = {
      {"empty", {}},
      {"ascending with a repeat and listed keys",
       {{-5, 1}, {0, 2}, {3, 3}, {3, 4}, {30, 5}, {99, 6}}},
      {"descending with listed keys", {{99, 1}, {60, 2}, {30, 3}, {12, 4}, {6, 5}, {-1, 6}}},
      {"one key many times", {{7, 1}, {7, 2}, {7, 3}, {7, 4}}},
      {"shuffled with repeats", shuffled},
      {"shuffled, all keys new", distinct},
  };
  // These keys are multiples of 3, while the distinct batch uses 3 * v + 1, so the two can never
  // meet. They are added out of order, which leaves 0, 12, 30, 60 in a sorted list and 30, 0, 60,
  // 12 in an unsorted one.
  const tEntries listed = {{30, 900}, {0, 901}, {60, 902}, {12, 903}};
  for (const tListModeR mode : kModes)
    for (const auto &batch : batches) {
      SCOPED_TRACE(Describe(mode, batch.fName));
      tIntegerListC<int> expected, actual;
      int freed = 0;
      for (auto *list : {&expected, &actual}) {
        // The mode is set before the first Add, so the listed entries are themselves placed and
        // filtered under it.
        SetMode(*list, mode);
        list->SetOnFree([&](int &) { ++freed; });
        for (const auto &[key, value] : listed)
          list->Add(key, value);
      }
      // A negative result from Add marks a refusal. Both lists of refused values are sorted before
      // they are compared, so the order in which AddAll returns them is left open.
      std::vector<int> expectedRefused;
      for (const auto &[key, value] : batch.fBatch)
        if (expected.Add(key, value) < 0)
          expectedRefused.push_back(value);
      std::vector<int> refused = actual.AddAll(batch.fBatch);
      EXPECT_EQ(Contents(actual), Contents(expected));
      std::sort(refused.begin(), refused.end());
      std::sort(expectedRefused.begin(), expectedRefused.end());
      EXPECT_EQ(refused, expectedRefused);
      EXPECT_EQ(freed, 0); // refused values stay the caller's
    }
}

TEST(IntegerList, AddAllSortsMergesAndKeepsTheFirstOfEqualKeys) {
  const struct {
    const char *fName;
    tListModeR fMode;
    tEntries fBatch;
    tPairs fWant;
    std::vector<int> fRefused;
  } cases[] = {
      // The listed 5 wins over the new ones; the first new 3 over the later.
      {"sorted, no duplicates",
       {true, false},
       {{3, 1}, {5, 2}, {1, 3}, {3, 4}, {9, 5}},
       {{1, 3}, {3, 1}, {5, 50}, {9, 5}},
       {2, 4}},
      {"sorted, duplicates, all new",
       {true, true},
       {{9, 1}, {1, 2}, {3, 3}},
       {{1, 2}, {3, 3}, {5, 50}, {9, 1}},
       {}},
      {"unsorted, no duplicates",
       {false, false},
       {{3, 1}, {5, 2}, {1, 3}, {3, 4}},
       {{5, 50}, {3, 1}, {1, 3}},
       {2, 4}},
      {"unsorted, duplicates", {false, true}, {{3, 1}, {5, 2}}, {{5, 50}, {3, 1}, {5, 2}}, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fName);
    tIntegerListC<int> list;
    SetMode(list, c.fMode);
    list.Add(5, 50);
    // The list starts with key 5 alone. In the first case 2 is refused because 5 is listed and 4
    // because the batch already brought a 3. The result is sorted below, so fRefused must be
    // written in ascending order.
    std::vector<int> refused = list.AddAll(c.fBatch);
    EXPECT_EQ(Contents(list), c.fWant);
    std::sort(refused.begin(), refused.end());
    EXPECT_EQ(refused, c.fRefused);
  }
}

// Insert may put a sorted list out of order; later Adds still go where the
// binary search sends them, and so must AddAll's.
TEST(IntegerList, AddAllAfterInsertBrokeTheOrderStillMatchesAdd) {
  tIntegerListC<int> expected, actual;
  for (auto *list : {&expected, &actual}) {
    for (int k : {10, 20, 30, 40})
      list->Add(k, k);
    // The keys now read 35, 10, 20, 30, 40. A search that assumes ascending order may miss the 35
    // at the front, so the test does not spell out a result and only asks that both ways of adding
    // agree.
    list->Insert(0, 35, 35);
  }
  const tEntries batch = {{25, 1}, {5, 2}, {45, 3}, {35, 4}, {36, 5}};
  for (const auto &[key, value] : batch)
    expected.Add(key, value);
  actual.AddAll(batch);
  EXPECT_EQ(Contents(actual), Contents(expected));
}

TEST(IntegerList, DeleteIfFreesEachMatchInOrderAndKeepsTheRest) {
  const struct {
    const char *fName;
    std::function<bool(int)> fPred;
    std::vector<int> fFreed, fKeptKeys;
  } cases[] = {
      {"none", [](int) { return false; }, {}, {1, 2, 3, 4, 5}},
      {"odd values", [](int v) { return v % 2 == 1; }, {1, 3, 5}, {2, 4}},
      {"first and last", [](int v) { return v == 1 || v == 5; }, {1, 5}, {2, 3, 4}},
      {"all", [](int) { return true; }, {1, 2, 3, 4, 5}, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fName);
    std::vector<int> freed;
    tIntegerListC<int> list;
    list.SetOnFree([&](int &rValue) { freed.push_back(rValue); });
    // Keys are ten times the values and arrive unordered, but the list sorts them, so the expected
    // freed values follow list position, 1 to 5, and not the order of the Adds.
    for (int k : {5, 3, 1, 4, 2})
      list.Add(k * 10, k);
    EXPECT_EQ(list.DeleteIf(c.fPred), int(c.fFreed.size()));
    EXPECT_EQ(freed, c.fFreed);
    std::vector<int> keptKeys;
    for (int i = 0; i < list.Count(); ++i) {
      keptKeys.push_back(list.Keys(i) / 10);
      EXPECT_EQ(list.Values(i), keptKeys.back());
    }
    EXPECT_EQ(keptKeys, c.fKeptKeys);
    // A lookup by key must still work after the gaps are closed: key 20 is present exactly when
    // the predicate spared the value 2.
    EXPECT_TRUE(list.Contains(20) == !c.fPred(2));
  }
}

TEST(StringList, DeleteRemoveInsertAndClearAtEitherEnd) {
  QStringList freed;
  tStringListC<QString> list;
  list.SetOnFree([&](QString &rValue) { freed << rValue; });
  for (const char *name : {"d", "c", "b", "a"}) // each lands at the front
    list.Add(name, QString(name).toUpper());
  EXPECT_EQ(list.Keys(0), "a");
  EXPECT_EQ(list.Keys(3), "d");
  // After the two deletions only "b" and "c" remain. The inserts then give z, b, c, 0, which is
  // out of order on purpose, since Insert follows the position and not the key.
  list.Delete(0);
  list.Delete(list.Count() - 1);
  list.Delete(list.Count()); // out of range: nothing
  EXPECT_EQ(freed, QStringList({"A", "D"}));
  EXPECT_EQ(list.Insert(-3, "z", "Z"), 0); // clamped, order not enforced
  EXPECT_EQ(list.Insert(99, "0", "N"), 3);
  EXPECT_EQ(list.Keys(0), "z");
  EXPECT_EQ(list.Keys(3), "0");
  list.Remove("B");
  EXPECT_EQ(freed.last(), "B");
  EXPECT_EQ(list.Find("c"), "C");
  list.Clear();
  // The callback receives the values, not the keys, and Clear goes from front to back: Z, C, N
  // after the three freed earlier.
  EXPECT_EQ(freed, QStringList({"A", "D", "B", "Z", "C", "N"}));
  EXPECT_EQ(list.Count(), 0);
}

// Inserts and deletes at the front, the back and in between, long enough for
// the storage to grow room at the front and to give it back, checked entry
// by entry against a plain vector.
TEST(IntegerList, IndexOperationsAtEitherEndMatchAVector) {
  // The weights share out a random pick. For "anywhere" the total is 4: pick 0 inserts near the
  // front, 1 inserts near the back, 2 deletes near the front and 3 deletes near the back.
  const struct {
    const char *fName;
    int fInsertFront, fInsertBack, fDeleteFront, fDeleteBack; // weights
  } patterns[] = {
      {"queue: in at the back, out at the front", 0, 1, 1, 0},
      {"stack at the front", 1, 0, 1, 0},
      {"grows at the front, shrinks at the back", 3, 0, 0, 2},
      {"anywhere", 1, 1, 1, 1},
  };
  for (const auto &p : patterns) {
    SCOPED_TRACE(p.fName);
    std::mt19937 random(3);
    std::vector<int> model, freed, modelFreed;
    tIntegerListC<int> list;
    list.SetSorted(false);
    list.SetDuplicates(true);
    list.SetOnFree([&](int &rValue) { freed.push_back(rValue); });
    const int total = p.fInsertFront + p.fInsertBack + p.fDeleteFront + p.fDeleteBack;
    for (int step = 0; step < 20000; ++step) {
      const int n = int(model.size());
      // Up to four entries in from an end, so entries on both sides shift.
      const int near = n == 0 ? 0 : int(random() % std::min(n, 5));
      const int pick = int(random() % total);
      const int inserts = p.fInsertFront + p.fInsertBack;
      // The first 300 steps only insert, alternating between the ends, so the later deletions
      // start from a filled list. If a deletion is picked while the list is empty, the step does
      // nothing.
      if (step < 300 || pick < inserts) { // a start, then by weight
        const bool front = step < 300 ? step % 2 == 0 : pick < p.fInsertFront;
        // An insertion may go one past the last entry, so near 0 at the back means n, an append. A
        // deletion needs an existing entry and counts from n - 1.
        const int at = front ? near : n - near;
        // The step number serves as both key and value, so each entry is unique and a key shifted
        // without its value would show.
        list.Insert(at, step, step);
        model.insert(model.begin() + at, step);
      } else if (n > 0) {
        const int at = pick - inserts < p.fDeleteFront ? near : n - 1 - near;
        list.Delete(at);
        modelFreed.push_back(model[at]);
        model.erase(model.begin() + at);
      }
    }
    // Stops the test on a wrong count, because the loop below indexes the vector by the list's
    // count.
    ASSERT_EQ(list.Count(), int(model.size()));
    for (int i = 0; i < list.Count(); ++i) {
      ASSERT_EQ(list.Keys(i), model[i]) << i;
      ASSERT_EQ(list.Values(i), model[i]) << i;
    }
    EXPECT_EQ(freed, modelFreed);
  }
}
