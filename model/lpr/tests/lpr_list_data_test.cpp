/*
 * Tests the wire layout of a named plate list and of a list of such lists. A list uses the keys
 * NA, DE and CR for name, description and colour, plus LP and MA for plates and masks. The list of
 * lists uses CO and RECn. Plates and masks are written only when asked for, each as a nested block
 * of Count and ItemN strings. A missing colour fails the load after the texts are read, while
 * damaged plate or mask blocks load as empty arrays. The list of lists remembers whether Serialize
 * was last asked for plates and masks.
 */
#include "model/lpr/lpr_list_data.h"

#include <gtest/gtest.h>

#include "model/tests/wire_block.h"
#include "model/tests/wire_bytes.h"

namespace ostravix {
namespace {

TSerializableStringArray Strings(TStringArray strings) { return {std::move(strings)}; }

TLPRListData VIPList() {
  TLPRListData list;
  list.Name = "VIP";
  list.LicensePlates = Strings({"ABC1D23", "XYZ9A87"});
  list.Masks = Strings({"AB*"});
  return list;
}

// Uses the layout of a nested string array: a Count integer, then strings Item0 up to
// Item(Count-1).
TBytes StringArrayBlock(std::initializer_list<const char*> items) {
  WireBlock b;
  b.Integer("Count", static_cast<int32_t>(items.size()));
  int i = 0;
  for (const char* item : items) b.String("Item" + std::to_string(i++), item);
  return b.Build();
}

// Without plates and masks only NA, DE and CR are written. The colour is the default, which the
// next test writes as CR 0x00FF00.
TEST(LPRListDataTest, WithoutPlatesAndMasksIsNameDescriptionAndGreen) {
  const TBytes bytes = VIPList().Serialize(false);
  EXPECT_EQ(bytes.size(), 36u);
  EXPECT_EQ(bytes, WireBytes(R"(01 03 00 00 00 02 "NA" 08 03 00 00 00 "VIP" 02 "DE" 08 00 00 00 00)"
                             R"( 02 "CR" 01 04 00 00 00 00 FF 00 00)"));
  // Plates, masks and colour 7 are set before the load. Comparing with a list holding only the
  // name shows that Deserialize resets every field the block lacks.
  TLPRListData read = VIPList();
  read.Color = 7;
  EXPECT_TRUE(read.Deserialize(bytes));
  TLPRListData expected;
  expected.Name = "VIP";
  EXPECT_EQ(read, expected);
}

TEST(LPRListDataTest, WithPlatesAndMasksTheTwoArraysFollow) {
  const TBytes bytes = VIPList().Serialize(true);
  EXPECT_EQ(bytes, WireBlock()
                       .String("NA", "VIP")
                       .String("DE", "")
                       .Integer("CR", 0x00FF00)
                       .Bytes("LP", StringArrayBlock({"ABC1D23", "XYZ9A87"}))
                       .Bytes("MA", StringArrayBlock({"AB*"}))
                       .Build());
  TLPRListData read;
  EXPECT_TRUE(read.Deserialize(bytes));
  EXPECT_EQ(read, VIPList());
}

// The block carries LP but no CR. LP stays empty, so reading stops at the missing colour before
// the arrays.
TEST(LPRListDataTest, WithoutColorFailsWithTheTextsRead) {
  TLPRListData read = VIPList();
  EXPECT_FALSE(read.Deserialize(
      WireBlock().String("NA", "Blocked").String("DE", "stolen").Bytes("LP", StringArrayBlock({"X"})).Build()));
  EXPECT_EQ(read.Name, "Blocked");
  EXPECT_EQ(read.Description, "stolen");
  EXPECT_EQ(read.Color, TLPRListData::kDefaultColor);
  EXPECT_TRUE(read.LicensePlates.Strings.empty());
}

// LP is two bytes that do not form a block, and MA is a string rather than bytes. Both load as
// empty arrays and Deserialize still succeeds. NA and DE are also absent here, and the load still
// succeeds.
TEST(LPRListDataTest, DamagedPlatesOrMasksStillLoad) {
  TLPRListData read;
  EXPECT_TRUE(read.Deserialize(
      WireBlock().Integer("CR", 5).Bytes("LP", {9, 9}).String("MA", "not a block").Build()));
  EXPECT_EQ(read.Color, 5);
  EXPECT_TRUE(read.LicensePlates.Strings.empty());
  EXPECT_TRUE(read.Masks.Strings.empty());
}

// Serialize without an argument uses the stored choice, and Serialize(bool) stores a new one.
// SerializeWith writes with a given choice without storing it.
TEST(LPRListDataListTest, ItemsCarryPlatesOnlyAfterTheListWasWrittenAskingForThem) {
  TLPRListDataList lists;
  lists.Add(VIPList());
  EXPECT_FALSE(lists.WithPlatesAndMasks());
  const TBytes plain = WireBlock().Integer("CO", 1).Bytes("REC0", VIPList().Serialize(false)).Build();
  const TBytes full = WireBlock().Integer("CO", 1).Bytes("REC0", VIPList().Serialize(true)).Build();
  EXPECT_EQ(lists.Serialize(), plain);
  EXPECT_EQ(lists.Serialize(true), full);
  EXPECT_TRUE(lists.WithPlatesAndMasks());
  EXPECT_EQ(lists.Serialize(), full);  // the choice is kept
  EXPECT_EQ(lists.SerializeWith(false), plain);
  EXPECT_TRUE(lists.WithPlatesAndMasks());  // and not changed by SerializeWith
  EXPECT_EQ(lists.Serialize(false), plain);

  TLPRListDataList read;
  // Items loaded from a block written without plates have empty plate and mask arrays.
  EXPECT_TRUE(read.Deserialize(plain));
  ASSERT_EQ(read.Count(), 1);
  EXPECT_EQ(read.Items(0).Name, "VIP");
  EXPECT_TRUE(read.Items(0).LicensePlates.Strings.empty());
  EXPECT_TRUE(read.Items(0).Masks.Strings.empty());
}

}  // namespace
}  // namespace ostravix
