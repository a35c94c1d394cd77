/*
 * Tests TStringIndexedObjectDictionary, a map from ASCII-case-insensitive strings to object
 * pointers. Built with true, it owns its values and deletes them on Remove, replacement, Clear and
 * destruction; Extract hands a value back without freeing it.
 */
#include "core/base/object_dictionary.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/tests/live_counter.h"

using namespace ostravix;

namespace {

using testing_support::Tracked;

TEST(StringIndexedObjectDictionaryTest, KeysIgnoreAsciiCase) {
  TStringIndexedObjectDictionary<int> dict(false);
  int a = 1;
  int b = 2;
  dict.Add("Axis Q1755", &a);
  EXPECT_TRUE(dict.ContainsKey("AXIS q1755"));
  EXPECT_EQ(dict["axis Q1755"], &a);
  try {
    dict.Add("AXIS Q1755", &b);
    FAIL();
  } catch (const EDuplicateItem& e) {
    EXPECT_STREQ(e.what(), "Duplicates not allowed");
  }
  int* found = nullptr;
  EXPECT_FALSE(dict.TryGetValue("Axis", found));
  EXPECT_THROW(dict.Items("Axis"), EItemNotFound);
  // Iteration gives the key as it was first added, not in the case of later lookups.
  EXPECT_EQ(dict.begin()->first, "Axis Q1755");
}

TEST(StringIndexedObjectDictionaryTest, OwningDictionaryFreesWhatItDrops) {
  int live = 0;
  {
    TStringIndexedObjectDictionary<Tracked> dict(true);
    dict.Add("a", new Tracked(&live));
    dict.Add("b", new Tracked(&live));
    dict.Add("c", new Tracked(&live));
    Tracked* same = new Tracked(&live);
    dict.Add("d", same);
    EXPECT_EQ(live, 4);

    EXPECT_TRUE(dict.Remove("A"));
    EXPECT_FALSE(dict.Remove("A"));
    EXPECT_EQ(live, 3);

    // Live stays 3: one new object was added and the old b value freed.
    dict.AddOrSetValue("B", new Tracked(&live));  // replaces and frees the old value
    EXPECT_EQ(live, 3);
    // Setting the value it already holds must not free it, or the map would keep a dangling
    // pointer.
    dict.AddOrSetValue("d", same);  // the same object again is kept
    EXPECT_EQ(live, 3);

    std::unique_ptr<Tracked> taken(dict.Extract("c"));
    EXPECT_EQ(dict.Count(), 2);
    dict.Clear();
    // Clear freed the two objects left in the map; only the extracted c, held by taken, is still
    // alive.
    EXPECT_EQ(live, 1);
    dict.Add("e", new Tracked(&live));
  }
  EXPECT_EQ(live, 0);
}

TEST(StringIndexedObjectDictionaryTest, NonOwningDictionaryNeverFrees) {
  int live = 0;
  Tracked x(&live);
  {
    TStringIndexedObjectDictionary<Tracked> dict(false);
    dict.Add("x", &x);
    dict.AddOrSetValue("x", &x);
    dict.Remove("x");
    dict.Add("y", &x);
  }
  EXPECT_EQ(live, 1);
}

}  // namespace
