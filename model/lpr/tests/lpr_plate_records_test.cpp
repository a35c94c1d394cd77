/*
 * Checks how LPR plate records, plate imports and category groups are written to parameter blocks
 * and read back. Each `Serialize` result is compared with a block built key by key through
 * `WireBlock`, and those blocks are read back. The helpers build one sample plate with its
 * expected block, plus categories whose advanced values differ from the load defaults. The failure
 * tests fix how far a partial read gets: keys read before the failing one keep their new values,
 * while later parts such as lists or categories keep the old ones.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/lpr/lpr_plate_categories.h"
#include "model/lpr/lpr_plate_data.h"
#include "model/tests/wire_block.h"

namespace ostravix {
namespace {

// The start and end dates are distinct values, so swapping them on the wire would fail the
// comparisons.
TLPRPlateData SamplePlate() { return {"ABC1D23", "Ana", "visitor", true, TDateTime(45000), TDateTime(45100.5)}; }

// Builds the expected plate block in field order; passing false drops `ExpirationStartDate` and
// gives a block the plate cannot load.
TBytes PlateBlock(bool withStartDate = true) {
  const TLPRPlateData p = SamplePlate();
  WireBlock b;
  b.String("LicensePlate", p.LicensePlate).String("Owner", p.Owner).String("Remarks", p.Remarks);
  // `ActivateExpiration` travels as the string "True", as the layout's String type says, not as a
  // Boolean key.
  b.String("ActivateExpiration", "True");
  if (withStartDate) b.Double("ExpirationStartDate", p.ExpirationStartDate.Value);
  return b.Double("ExpirationEndDate", p.ExpirationEndDate.Value).Build();
}

TLPRPlateCategoryData Category(const char* id, bool extract = false) {
  // `Value` is "value of " plus the ID, and the advanced position 3 and count 4 differ from the
  // load defaults of 1 and 1, so a default left in place shows up as a mismatch.
  return {id, std::string("value of ") + id, {extract, 3, 4}};
}

// The three advanced fields go under keys with the "Advanced" prefix, in the order the category
// writes them.
TBytes CategoryBlock(const TLPRPlateCategoryData& c) {
  return WireBlock()
      .String("ID", c.ID)
      .String("Value", c.Value)
      .Boolean("AdvancedActivatePlateCodeExtraction", c.Advanced.ActivatePlateCodeExtraction)
      .Integer("AdvancedPlateCodeStartPos", c.Advanced.PlateCodeStartPos)
      .Integer("AdvancedPlateCodeCharCount", c.Advanced.PlateCodeCharCount)
      .Build();
}

TEST(LPRPlateDataTest, TravelsByFieldListWithDatesAsDoubles) {
  EXPECT_EQ(FieldWireLayout<TLPRPlateData>(),
            "LicensePlate:String Owner:String Remarks:String ActivateExpiration:String ExpirationStartDate:Double "
            "ExpirationEndDate:Double");
  EXPECT_EQ(SamplePlate().Serialize(), PlateBlock());
  EXPECT_EQ(FieldWireLayout<TSetLPRCategoryToPlateData>(),
            "RecordCode:Integer LicensePlateID:String CategoryText:String GroupName:String GroupDescription:String");
}

// The import nests the whole plate block and the lists block as two Bytes values.
TEST(LPRPlateImportTest, WritesThePlateBlockThenTheListsAndReadsBack) {
  const TLPRPlateImportFromFileData sent{SamplePlate(), {{"VIP", "Staff"}}};
  EXPECT_EQ(sent.Serialize(),
            WireBlock().Bytes("PlateData", PlateBlock()).Bytes("Lists", sent.Lists.Serialize()).Build());
  TLPRPlateImportFromFileData read;
  EXPECT_TRUE(read.Deserialize(sent.Serialize()));
  EXPECT_EQ(read, sent);
}

// The plate fails on the missing start date after `Owner` is read, so `Owner` is "Ana" while
// `Lists` keeps its earlier "old".
TEST(LPRPlateImportTest, APlateWithoutItsStartDateFailsAndTheListsAreNotRead) {
  TLPRPlateImportFromFileData read;
  read.Lists.Strings = {"old"};
  const TBytes lists = TSerializableStringArray{{"VIP"}}.Serialize();
  EXPECT_FALSE(read.Deserialize(WireBlock().Bytes("PlateData", PlateBlock(false)).Bytes("Lists", lists).Build()));
  EXPECT_EQ(read.PlateData.Owner, "Ana");
  EXPECT_EQ(read.Lists.Strings, TStringArray{"old"});

  // Without a `Lists` key the import fails, and a single byte is not a block at all.
  EXPECT_FALSE(read.Deserialize(WireBlock().Bytes("PlateData", PlateBlock()).Build()));  // no lists: no block
  EXPECT_FALSE(read.Deserialize(TBytes{1}));
}

TEST(LPRPlateImportTest, ListsUseTheRecordsOwnCodec) {
  TLPRPlateImportFromFileList list;
  list.Add({SamplePlate(), {{"VIP"}}});
  // The list writes its count under "CO" and each record, numbered from zero, as a nested block.
  EXPECT_EQ(list.Serialize(), WireBlock().Integer("CO", 1).Bytes("REC0", list.Items(0).Serialize()).Build());
  TLPRPlateImportFromFileList read;
  EXPECT_TRUE(read.Deserialize(list.Serialize()));
  ASSERT_EQ(read.Count(), 1);
  EXPECT_EQ(read.Items(0), list.Items(0));
}

TEST(LPRPlateCategoryTest, CategoryWritesItsAdvancedKeysUnderThePrefix) {
  const TLPRPlateCategoryData c = Category("S", true);
  EXPECT_EQ(c.Serialize(), CategoryBlock(c));
  TLPRPlateCategoryData read;
  EXPECT_TRUE(read.Deserialize(CategoryBlock(c)));
  EXPECT_EQ(read, c);
}

TEST(LPRPlateCategoryTest, CategoryNeedsIDAndValueAndDefaultsTheRest) {
  // Starts from true, 3 and 4 so the test proves absent advanced keys reset to false, 1 and 1
  // rather than keeping earlier values.
  TLPRPlateCategoryData read = Category("old", true);
  EXPECT_TRUE(read.Deserialize(WireBlock().String("ID", "A").String("Value", "B").Build()));
  EXPECT_EQ(read, (TLPRPlateCategoryData{"A", "B", {false, 1, 1}}));

  read = Category("old");
  // `Value` stored as an Integer fails the read, yet the `ID` read just before it is kept.
  EXPECT_FALSE(read.Deserialize(WireBlock().String("ID", "A").Integer("Value", 1).Build()));
  EXPECT_EQ(read.ID, "A");
  EXPECT_FALSE(read.Deserialize(TBytes{}));
}

TEST(LPRPlateCategoryTest, GroupWritesCountAndCategoriesFromZero) {
  const TLPRPlateCategoryGroupData group{"Access", "who may enter", {Category("S"), Category("V", true)}};
  // Category keys are numbered from zero and follow `CategoryCount`.
  EXPECT_EQ(group.Serialize(), WireBlock()
                                   .String("Name", "Access")
                                   .String("Description", "who may enter")
                                   .Integer("CategoryCount", 2)
                                   .Bytes("Category0", CategoryBlock(Category("S")))
                                   .Bytes("Category1", CategoryBlock(Category("V", true)))
                                   .Build());
  TLPRPlateCategoryGroupData read;
  EXPECT_TRUE(read.Deserialize(group.Serialize()));
  EXPECT_EQ(read, group);
}

TEST(LPRPlateCategoryTest, GroupAnswersTrueWithMissingOrFailingCategoriesLeftAsRead) {
  // The three old categories show that the count resizes the list to 2 and that the slot without a
  // `Category1` key is reset, not kept.
  TLPRPlateCategoryGroupData read{"old", "old", {Category("X"), Category("Y"), Category("Z")}};
  EXPECT_TRUE(read.Deserialize(WireBlock()
                                   .String("Name", "Access")
                                   .String("Description", "")
                                   .Integer("CategoryCount", 2)
                                   .Bytes("Category0", CategoryBlock(Category("S")))
                                   .Build()));
  ASSERT_EQ(read.Categories.size(), 2u);
  EXPECT_EQ(read.Categories[0], Category("S"));
  EXPECT_EQ(read.Categories[1], TLPRPlateCategoryData{});

  // A category block holding only an `ID` fails its own read, but the group still answers true and
  // keeps that ID.
  EXPECT_TRUE(read.Deserialize(WireBlock()
                                   .String("Name", "Access")
                                   .String("Description", "")
                                   .Integer("CategoryCount", 1)
                                   .Bytes("Category0", WireBlock().String("ID", "only the id").Build())
                                   .Build()));
  ASSERT_EQ(read.Categories.size(), 1u);
  EXPECT_EQ(read.Categories[0].ID, "only the id");
}

TEST(LPRPlateCategoryTest, GroupRefusesACountOutsideTheBlockBeforeSizing) {
  // A count of 4 exceeds the three keys this block holds, whereas the test above accepts 2 with
  // four keys; each refused count leaves the old single category in place.
  for (int32_t count : {-1, 4, 2000000000}) {
    SCOPED_TRACE(count);
    TLPRPlateCategoryGroupData read{"old", "old", {Category("X")}};
    EXPECT_FALSE(read.Deserialize(
        WireBlock().String("Name", "Access").String("Description", "d").Integer("CategoryCount", count).Build()));
    EXPECT_EQ(read.Name, "Access");
    ASSERT_EQ(read.Categories.size(), 1u);
    EXPECT_EQ(read.Categories[0], Category("X"));
  }
}

TEST(LPRPlateCategoryTest, GroupNeedsNameAndDescription) {
  TLPRPlateCategoryGroupData read;
  // A missing `Description` fails after `Name` has been read.
  EXPECT_FALSE(read.Deserialize(WireBlock().String("Name", "Access").Integer("CategoryCount", 0).Build()));
  EXPECT_EQ(read.Name, "Access");
  EXPECT_FALSE(read.Deserialize(TBytes{1, 0}));
}

}  // namespace
}  // namespace ostravix
