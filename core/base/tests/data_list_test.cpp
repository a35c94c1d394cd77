/*
 * Tests the sortable list: Add and Insert keep value order while the sorted flag is on and place
 * by index while it is off, and BinarySearch answers in four modes. It also covers how Sort copes
 * with ties and with an inconsistent comparison, which writes skip resorting, which calls raise
 * index errors, and when FreeItem runs. Each test builds its own list, so no state is shared
 * between tests.
 */
#include "core/base/data_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace ostravix;

namespace {

// Uses plain comparisons rather than a subtraction, so it gives -1, 0 or 1 for any pair of ints.
class IntList : public TSimpleDataList<int> {
public:
  int Compare(const int& a, const int& b) const override { return a < b ? -1 : (a > b ? 1 : 0); }
};

// Orders by Key only, so elements with equal keys are told apart by Tag.
struct Keyed {
  int Key;
  int Tag;
};
class KeyedList : public TSimpleDataList<Keyed> {
public:
  int Compare(const Keyed& a, const Keyed& b) const override { return a.Key - b.Key; }
};

std::vector<int> Values(const TSimpleDataList<int>& list) { return {list.begin(), list.end()}; }

// Trace: 3 goes in at 0; 1 sorts before 3, so it is also placed at 0; 2 falls between them at 1.
TEST(SimpleDataListTest, SortedAddPlacesByValueAndAnswersThePosition) {
  IntList list;
  list.SetSorted(true);
  EXPECT_EQ(list.Add(3), 0);
  EXPECT_EQ(list.Add(1), 0);
  EXPECT_EQ(list.Add(2), 1);
  EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 3}));

  // Index 5 is past Count (3), yet no error is raised, unlike the unsorted Insert in the
  // index-error test.
  list.Insert(5, 0);  // index ignored when sorted
  EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 2, 3}));
}

TEST(SimpleDataListTest, UnsortedAddAppendsAndInsertPlacesAtTheIndex) {
  IntList list;
  EXPECT_EQ(list.Add(3), 0);
  EXPECT_EQ(list.Add(1), 1);
  list.Insert(1, 7);
  list.Insert(3, 9);  // Count itself appends
  EXPECT_EQ(Values(list), (std::vector<int>{3, 7, 1, 9}));
}

// The base class's own comparison places each new item in the middle: with n items present it
// lands at (n-1)/2, for example index 2 when 5 are present.
TEST(SimpleDataListTest, BaseComparisonInsertsInTheMiddle) {
  TSimpleDataList<int> list;
  list.SetSorted(true);
  for (int count = 0; count < 9; ++count) {
    EXPECT_EQ(list.Add(100 + count), count == 0 ? 0 : (count - 1) / 2) << "count " << count;
  }
}

// Keys run from 0 to 9 over 300 adds, so each key repeats about 30 times, and Tag tells whether
// any element was lost or doubled.
TEST(SimpleDataListTest, SortedInsertWithManyDuplicatesKeepsOrderAndFindsThem) {
  KeyedList list;
  list.SetSorted(true);
  std::mt19937 rng(7);
  for (int tag = 0; tag < 300; ++tag) list.Add({static_cast<int>(rng() % 10), tag});

  ASSERT_EQ(list.Count(), 300);
  EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), [](const Keyed& a, const Keyed& b) { return a.Key < b.Key; }));
  std::vector<int> tags;
  for (const Keyed& k : list) tags.push_back(k.Tag);
  std::sort(tags.begin(), tags.end());
  for (int tag = 0; tag < 300; ++tag) ASSERT_EQ(tags[tag], tag);  // nothing lost or doubled

  const auto byKey = [](const Keyed& e, int key) { return e.Key - key; };
  for (int key = 0; key < 10; ++key) {
    const int first = list.BinarySearch(key, byKey, bsmNotSmaller);
    ASSERT_GE(first, 0);
    EXPECT_EQ(list[first].Key, key);
    if (first > 0) {
      EXPECT_LT(list[first - 1].Key, key);  // the first of the equal run
    }
    // Exact mode only promises some element with the key, not the first of the run.
    const int exact = list.BinarySearch(key, byKey, bsmExact);
    EXPECT_EQ(list[exact].Key, key);
  }
  EXPECT_EQ(list.BinarySearch(10, byKey, bsmExact), -1);
}

struct SearchCase {
  int value;
  int exact, notGreater, notSmaller, nearest;
};

// No sorted flag is set, but the values are added in ascending order, which is all BinarySearch
// needs. The table shows that an equidistant value, such as 15 or 25, picks the larger neighbour
// as nearest, and that 20 returns the first of its run (index 1) even when not greater.
TEST(SimpleDataListTest, BinarySearchModes) {
  IntList list;
  for (int v : {10, 20, 20, 30}) list.Add(v);
  const SearchCase cases[] = {
      {5, -1, -1, 0, 0},  {10, 0, 0, 0, 0},  {15, -1, 0, 1, 1},
      {20, 1, 1, 1, 1},   {25, -1, 2, 3, 3}, {30, 3, 3, 3, 3},
      {35, -1, 3, -1, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(list.BinarySearch(c.value, bsmExact), c.exact);
    EXPECT_EQ(list.BinarySearch(c.value, bsmNotGreater), c.notGreater);
    EXPECT_EQ(list.BinarySearch(c.value, bsmNotSmaller), c.notSmaller);
    EXPECT_EQ(list.BinarySearch(c.value, bsmNearest), c.nearest);
  }
  IntList empty;
  for (auto mode : {bsmExact, bsmNotGreater, bsmNotSmaller, bsmNearest}) EXPECT_EQ(empty.BinarySearch(1, mode), -1);
}

// Every length from 0 to 59 is sorted, each with many ties, and compared with std::sort.
TEST(SimpleDataListTest, SortMatchesAStandardSortForEverySize) {
  std::mt19937 rng(3);
  for (int n = 0; n < 60; ++n) {
    IntList list;
    std::vector<int> expected;
    for (int i = 0; i < n; ++i) {
      const int v = static_cast<int>(rng() % 8);  // plenty of equal values
      list.Add(v);
      expected.push_back(v);
    }
    list.Sort();
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(Values(list), expected) << "n " << n;
  }
}

// The comparison answers at random, so Sort must still stay inside the list and only permute:
// sorting the result again must give back 0..199. The generator is mutable because Compare is
// const.
TEST(SimpleDataListTest, SortSurvivesAComparisonThatIsNoOrder) {
  class Erratic : public TSimpleDataList<int> {
  public:
    int Compare(const int&, const int&) const override { return static_cast<int>(rng_() % 3) - 1; }
    mutable std::mt19937 rng_{11};
  };
  Erratic list;
  for (int i = 0; i < 200; ++i) list.Add(i);
  list.Sort();  // ASan watches the scans
  std::vector<int> values(list.begin(), list.end());
  std::sort(values.begin(), values.end());
  for (int i = 0; i < 200; ++i) ASSERT_EQ(values[i], i);
}

// Trace: SetSorted(true) turns 5,3,4 into 3,4,5; writing 9 at 0 gives 9,4,5; exchanging 1 and 2
// gives 9,5,4, and neither step sorts again.
TEST(SimpleDataListTest, SetSortedSortsAtOnceButWritesAndExchangeDoNotResort) {
  IntList list;
  for (int v : {5, 3, 4}) list.Add(v);
  list.SetSorted(true);
  EXPECT_EQ(Values(list), (std::vector<int>{3, 4, 5}));
  list[0] = 9;
  list.Exchange(1, 2);
  EXPECT_EQ(Values(list), (std::vector<int>{9, 5, 4}));
}

// A failed call must leave the list unchanged, which is checked by the count of 1 at the end. The
// catch of EListError also shows that the index error derives from it.
TEST(SimpleDataListTest, IndexErrorsNameTheIndex) {
  IntList list;
  list.Add(1);
  EXPECT_THROW(list.Items(1), EListIndexError);
  EXPECT_THROW(list[-1], EListIndexError);
  EXPECT_THROW(list.Delete(3), EListIndexError);
  EXPECT_THROW(list.Exchange(0, 1), EListIndexError);
  EXPECT_THROW(list.Insert(2, 0), EListIndexError);
  try {
    list.Delete(5);
    FAIL();
  } catch (const EListError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (5)");
  }
  EXPECT_EQ(list.Count(), 1);
}

// Assign drops the target's own 42 and re-adds the source's items through Add, so the sorted
// target orders them while the source keeps its own order. Assigning a list to itself keeps its
// items, and assigning null empties it.
TEST(SimpleDataListTest, AssignReaddsSoASortedTargetResorts) {
  IntList source;
  for (int v : {3, 1, 2}) source.Add(v);
  IntList target;
  target.Add(42);
  target.SetSorted(true);
  target.Assign(source);
  EXPECT_EQ(Values(target), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Values(source), (std::vector<int>{3, 1, 2}));
  target.Assign(&target);
  EXPECT_EQ(target.Count(), 3);
  target.Assign(nullptr);
  EXPECT_TRUE(target.empty());
}

// The destructor calls Clear itself because the base class destructor can no longer reach this
// override. Trace: Delete frees "b", Extract hands "a" back without freeing it, Clear frees "c"
// and "d", and "e" is freed on destruction.
TEST(SimpleDataListTest, FreeItemSeesEveryDroppedValueButNotExtractedOnes) {
  class Recording : public TSimpleDataList<std::string> {
  public:
    ~Recording() override { Clear(); }
    void FreeItem(std::string& value) override { freed->push_back(value); }
    std::vector<std::string>* freed;
  };
  std::vector<std::string> freed;
  {
    Recording list;
    list.freed = &freed;
    for (const char* s : {"a", "b", "c", "d"}) list.Add(s);
    list.Delete(1);
    EXPECT_EQ(list.Extract(0), "a");
    list.Clear();
    list.Add("e");
  }
  EXPECT_EQ(freed, (std::vector<std::string>{"b", "c", "d", "e"}));
}

TEST(SimpleDataListTest, IndexOfMatchIsTheFirstMatch) {
  IntList list;
  for (int v : {4, 7, 7, 9}) list.Add(v);
  // The predicate receives the element first and the searched value second, and the scan stops at
  // the first true answer: 9 at index 3 is the first element greater than 8.
  EXPECT_EQ(list.IndexOfMatch(7, [](int e, int v) { return e == v; }), 1);
  EXPECT_EQ(list.IndexOfMatch(8, [](int e, int v) { return e > v; }), 3);
  EXPECT_EQ(list.IndexOfMatch(10, [](int e, int v) { return e == v; }), -1);
}

}  // namespace
