/*
 * Tests the list containers that travel as one parameter block: an integer count under CO, then
 * each item as a nested bytes block under REC0, REC1 and so on. String and date-time items are
 * blocks holding one Data parameter, record items are their field-list block, and other item types
 * need their own SerializeItem and DeserializeItem. Deserialize empties the list first, then loads
 * entries in index order. It stops at the first entry that fails, keeping the items already loaded
 * and returning false. The helpers build such blocks by hand, so each load rule can be tried on
 * its own.
 */
#include "core/serialization/serializable_lists.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/serialization/geometry.h"
#include "core/tests/block_of.h"
#include "core/tests/live_counter.h"

namespace ostravix {
namespace {

// Copies the items in iteration order, so whole lists can be compared with one EXPECT_EQ.
std::vector<String> Strings(const TSerializableStringList& list) { return {list.begin(), list.end()}; }

// The bytes of one string item as the list writes it: a block with a single string parameter named
// Data.
TBytes DataBlock(std::string_view text) {
  return BlockOf([&](TCommParams& p) { p.CreateStringParam("Data", text); });
}

TEST(SerializableStringList, WritesCountThenItemsFromZeroInListOrder) {
  TSerializableStringList list;
  list.Add("b");
  list.Add("a");
  const TBytes expected = {
      1, 3, 0, 0, 0,
      2, 'C', 'O', 1, 4, 0, 0, 0, 2, 0, 0, 0,
      4, 'R', 'E', 'C', '0', 9, 16, 0, 0, 0,
      /**/ 1, 1, 0, 0, 0, 4, 'D', 'a', 't', 'a', 8, 1, 0, 0, 0, 'b',
      4, 'R', 'E', 'C', '1', 9, 16, 0, 0, 0,
      /**/ 1, 1, 0, 0, 0, 4, 'D', 'a', 't', 'a', 8, 1, 0, 0, 0, 'a',
  };
  EXPECT_EQ(list.Serialize(), expected);

  TSerializableStringList back;
  // The stale item shows that a load replaces the list's contents instead of appending to them.
  back.Add("stale");
  ASSERT_TRUE(back.Deserialize(expected));
  EXPECT_EQ(Strings(back), (std::vector<String>{"b", "a"}));
}

TEST(SerializableStringList, EmptyListWritesOnlyCount) {
  const TSerializableStringList empty;
  EXPECT_EQ(empty.Serialize(), BlockOf([](TCommParams& p) { p.CreateIntegerParam("CO", 0); }));
}

TEST(SerializableStringList, SortedListPlacesLoadedItemsIgnoringCase) {
  TSerializableStringList source;
  // The source list keeps insertion order, so the sorted list receives delta first and must place
  // each item as it loads.
  for (const char* s : {"delta", "Alpha", "charlie", "BRAVO"}) source.Add(s);
  TSerializableStringList sorted;
  sorted.SetSorted(true);
  ASSERT_TRUE(sorted.Deserialize(source.Serialize()));
  EXPECT_EQ(Strings(sorted), (std::vector<String>{"Alpha", "BRAVO", "charlie", "delta"}));
}

TEST(SerializableStringList, LoadResults) {
  struct Case {
    const char* name;
    TBytes data;
    bool ok;
    std::vector<String> items;
  };
  // Every case starts from a list holding stale, so the expected items also show that each load,
  // failed or not, clears it. Bytes that do not parse, and a CO that is absent, mistyped or
  // negative, all load as an empty list and succeed; only a bad entry within the count fails.
  const Case cases[] = {
      {"no CO is an empty list", BlockOf([](TCommParams& p) { p.CreateStringParam("X", "y"); }), true, {}},
      {"bytes that are no block", {0xFF, 0x00}, true, {}},
      {"mistyped CO reads as 0", BlockOf([](TCommParams& p) { p.CreateStringParam("CO", "2"); }), true, {}},
      {"missing entry stops the load",
       BlockOf([](TCommParams& p) {
         // REC1 is absent, so the load stops after REC0, and REC2 is never read.
         p.CreateIntegerParam("CO", 3);
         p.CreateBytesParam("REC0", DataBlock("a"));
         p.CreateBytesParam("REC2", DataBlock("c"));
       }),
       false, {"a"}},
      {"mistyped entry stops the load",
       BlockOf([](TCommParams& p) {
         p.CreateIntegerParam("CO", 2);
         p.CreateBytesParam("REC0", DataBlock("a"));
         // REC1 is a string, not a bytes block, so it fails as an entry.
         p.CreateStringParam("REC1", "b");
       }),
       false, {"a"}},
      {"entry without Data stops the load",
       BlockOf([](TCommParams& p) {
         p.CreateIntegerParam("CO", 2);
         // The first entry has no Data, so nothing loads, even though REC1 is valid.
         p.CreateBytesParam("REC0", BlockOf([](TCommParams& q) { q.CreateStringParam("Other", "x"); }));
         p.CreateBytesParam("REC1", DataBlock("b"));
       }),
       false, {}},
      {"entries beyond CO are ignored",
       BlockOf([](TCommParams& p) {
         // Only CO entries are read, so REC1 is ignored and the load succeeds.
         p.CreateIntegerParam("CO", 1);
         p.CreateBytesParam("REC0", DataBlock("a"));
         p.CreateBytesParam("REC1", DataBlock("b"));
       }),
       true, {"a"}},
      {"CO beyond the entries present keeps what loaded",
       BlockOf([](TCommParams& p) {
         p.CreateIntegerParam("CO", 3);
         p.CreateBytesParam("REC0", DataBlock("a"));
       }),
       false, {"a"}},
      {"negative CO is an empty list",
       BlockOf([](TCommParams& p) { p.CreateIntegerParam("CO", -1); }), true, {}},
      {"CO larger than any block could hold",
       BlockOf([](TCommParams& p) {
         // With CO at 0x7FFFFFFF and only REC0 present, the load fails at REC1, the first missing
         // index, and keeps a.
         p.CreateIntegerParam("CO", 0x7FFFFFFF);
         p.CreateBytesParam("REC0", DataBlock("a"));
       }),
       false, {"a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSerializableStringList list;
    list.Add("stale");
    EXPECT_EQ(list.Deserialize(c.data), c.ok);
    EXPECT_EQ(Strings(list), c.items);
  }
}

// With sorting on, the earlier value goes first, so REC0 holds 45000.25 even though it was added
// second. Each item block holds exactly one parameter, typed as a date-time.
TEST(SerializableDateTimeList, ItemsAreDateTimeDataInTimeOrder) {
  TSerializableDateTimeList list;
  list.SetSorted(true);
  list.Add(TDateTime(45000.75));
  list.Add(TDateTime(45000.25));

  TCommParams block;
  ASSERT_TRUE(block.Deserialize(list.Serialize()));
  TCommParams item;
  ASSERT_TRUE(item.Deserialize(block.ReadBytesParam("REC0")));
  ASSERT_EQ(item.GetCount(), 1);
  EXPECT_EQ(item.GetParam(0).GetParamType(), ptDateTime);
  EXPECT_EQ(item.ReadDateTimeParam("Data"), TDateTime(45000.25));

  TSerializableDateTimeList back;
  ASSERT_TRUE(back.Deserialize(list.Serialize()));
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back[0], TDateTime(45000.25));
  EXPECT_EQ(back[1], TDateTime(45000.75));

  // A Double is not a DateTime.
  const TBytes asDouble = BlockOf([](TCommParams& p) {
    // A Data parameter of double type fails the item, and the failed load leaves the list empty.
    p.CreateIntegerParam("CO", 1);
    p.CreateBytesParam("REC0", BlockOf([](TCommParams& q) { q.CreateDoubleParam("Data", 1.0); }));
  });
  EXPECT_FALSE(back.Deserialize(asDouble));
  EXPECT_EQ(back.Count(), 0);
}

// Record items are written by SerializeRecord, so each REC entry matches the record's own
// field-list block byte for byte.
TEST(SerializableRecordList, EachItemIsItsFieldListBlock) {
  TSerializableSimpleDataList<TPoint> list;
  list.Add({.X = 1, .Y = 2});
  list.Add({.X = -3, .Y = 4});
  TCommParams block;
  ASSERT_TRUE(block.Deserialize(list.Serialize()));
  EXPECT_EQ(block.ReadBytesParam("REC1"), SerializeRecord(TPoint{.X = -3, .Y = 4}));

  TSerializableSimpleDataList<TPoint> back;
  ASSERT_TRUE(back.Deserialize(list.Serialize()));
  EXPECT_EQ(std::vector<TPoint>(back.begin(), back.end()), std::vector<TPoint>(list.begin(), list.end()));

  // A record whose required field is missing fails and is not added.
  const TBytes noY = BlockOf([](TCommParams& p) {
    p.CreateIntegerParam("CO", 1);
    // Only X is present; Y is required, so the item is rejected and never added.
    p.CreateBytesParam("REC0", BlockOf([](TCommParams& q) { q.CreateIntegerParam("X", 5); }));
  });
  EXPECT_FALSE(back.Deserialize(noY));
  EXPECT_EQ(back.Count(), 0);
}

// For a plain int32_t, the default item codec writes an empty block and cannot load one back, so
// the round trip fails and leaves the list empty.
TEST(SerializableSimpleDataList, TypesWithoutFieldListNeedTheirOwnItemCodec) {
  TSerializableSimpleDataList<int32_t> list;
  list.Add(7);
  TCommParams block;
  ASSERT_TRUE(block.Deserialize(list.Serialize()));
  EXPECT_EQ(block.ReadIntegerParam("CO"), 1);
  EXPECT_TRUE(block.ReadBytesParam("REC0").empty());
  EXPECT_FALSE(list.Deserialize(list.Serialize()));
  EXPECT_EQ(list.Count(), 0);
}

// An owning list whose item codec allocates: an item that fails to load is released.
class TTrackedList : public TSerializableSimpleDataList<testing_support::Tracked*> {
public:
  // live is the counter the test reads to see how many items are not yet freed.
  explicit TTrackedList(int* live) : live_(live) {}
  // Calling Clear here lets it reach the FreeItem override; virtual dispatch from a base
  // destructor could not.
  ~TTrackedList() override { Clear(); }
  void FreeItem(testing_support::Tracked*& value) override {
    delete value;
    value = nullptr;
  }
  TBytes SerializeItem(testing_support::Tracked* const&) const override { return DataBlock("x"); }
  // The item is allocated before its bytes are checked, so a rejected item already exists, and the
  // list must release it through FreeItem.
  bool DeserializeItem(testing_support::Tracked*& value, std::span<const uint8_t> data) override {
    value = new testing_support::Tracked(live_);
    TCommParams block;
    return block.Deserialize(data.data(), data.size()) && block.ReadStringParam("Data", true) == "x";
  }

private:
  int* live_;
};

// REC1's Data is bad, so the load stops there. REC0 stays, the rejected item is freed and REC2 is
// never made, which leaves one live object until the list is destroyed.
TEST(SerializableSimpleDataList, ItemThatFailsToLoadIsFreed) {
  int live = 0;
  {
    TTrackedList list(&live);
    const TBytes data = BlockOf([](TCommParams& p) {
      p.CreateIntegerParam("CO", 3);
      p.CreateBytesParam("REC0", DataBlock("x"));
      p.CreateBytesParam("REC1", DataBlock("bad"));
      p.CreateBytesParam("REC2", DataBlock("x"));
    });
    EXPECT_FALSE(list.Deserialize(data));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(live, 1);
  }
  EXPECT_EQ(live, 0);
}

}  // namespace
}  // namespace ostravix
