#include "base/lists/IntegerList.h"
#include "base/lists/StringList.h"

#include <gtest/gtest.h>

TEST(IntegerList, SortedBinarySearchGivesInsertionPosition) {
  tIntegerListC<int> list;
  EXPECT_EQ(list.IndexOf(5), 0);
  for (int k : {50, 10, 30, 20, 40})
    list.Add(k, k * 2);
  ASSERT_EQ(list.Count(), 5);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(list.Keys(i), (i + 1) * 10);
  const struct {
    int key, index;
  } cases[] = {{5, 0}, {10, 0}, {15, 1}, {30, 2}, {45, 4}, {50, 4}, {55, 5}};
  for (auto c : cases)
    EXPECT_EQ(list.IndexOf(c.key), c.index) << c.key;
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
  list.Delete(7);
  EXPECT_EQ(freed, 0);
  list.Remove(2);
  EXPECT_EQ(freed, 1);
  list.SetValue(0, 9); // no OnFree
  EXPECT_EQ(freed, 1);
  list.Clear();
  EXPECT_EQ(freed, 3);
  EXPECT_EQ(list.Count(), 0);
}

TEST(StringList, TrimsOnAddFoldsAsciiCaseAndLooksUpUntrimmed) {
  tStringListC<int> list;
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
  EXPECT_EQ(list.Keys(0), "alpha_dissolve");
  EXPECT_EQ(list.Keys(1), "Shape_transition");
  EXPECT_EQ(list.Keys(2), "spin_transition");
  tStringListC<int> exact;
  exact.SetCaseSensitive(true);
  exact.Add("abc", 1);
  EXPECT_FALSE(exact.Contains("ABC"));
}
