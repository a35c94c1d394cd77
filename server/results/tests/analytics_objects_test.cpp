/*
 * Tests how TAnalyticsObject and TAnalyticsObjectsList write and load their blocks. BlockLayout
 * shows the names and kinds of the parameters that Serialize writes, and Deserialize must load
 * them back to the same bytes. Legacy Calibrated* and Classification* parameters turn into
 * properties that go after the ones read from "Properties". Other tests cover which missing or
 * malformed parameters make a load fail and what a failed load leaves in the object, and check
 * that Assign copies deeply. BlockOf turns a lambda that fills a TCommParams into block bytes.
 */
#include "server/results/analytics_objects.h"

#include <gtest/gtest.h>

#include "core/serialization/point_array.h"
#include "core/serialization/record_serialization.h"
#include "core/tests/block_of.h"
#include "server/tests/block_layout.h"

namespace ostravix {
namespace {

// Every field is set away from its default: a colour that is not -1, Alarmed true, three trail
// points and two properties. A round trip that dropped any one of them would then show up.
TAnalyticsObject SampleObject(int32_t id) {
  TAnalyticsObject object;
  object.ID = id;
  object.Position = {10, 20, 60, 120};
  object.CustomColor = 0x00FF00;
  object.Alarmed = true;
  object.Trail = {{1, 2}, {3, 4}, {5, 6}};
  object.Properties.Add(std::make_unique<TAnalyticsObjectPropertySpeed>(42, asMetric));
  object.Properties.Add(std::make_unique<TAnalyticsObjectPropertyClassification>(1, "Person"));
  return object;
}

// The default colour -1 means "no custom colour"; the legacy test depends on it when a block has
// no "CustomColor".
TEST(AnalyticsObject, ANewObjectHasNoColourAndNoProperties) {
  const TAnalyticsObject object;
  EXPECT_EQ(object.CustomColor, -1);
  EXPECT_FALSE(object.Alarmed);
  EXPECT_EQ(object.Properties.Count(), 0);
}

TEST(AnalyticsObject, BlockLayoutAndRoundTrip) {
  const TAnalyticsObject object = SampleObject(7);
  // Parameters are listed in the order they are written; Position, Trail and Properties are nested
  // blocks, so they appear as Bytes.
  const TBytes bytes = object.Serialize();
  EXPECT_EQ(BlockLayout(bytes),
            "ID:Integer Position:Bytes CustomColor:Integer Alarmed:Boolean Trail:Bytes Properties:Bytes");
  TCommParams block;
  ASSERT_TRUE(block.Deserialize(bytes));
  // The nested blocks: the rectangle's record block, the point array counted from 1.
  EXPECT_EQ(block.ReadBytesParam("Position"), SerializeRecord(object.Position));
  EXPECT_EQ(BlockLayout(block.ReadBytesParam("Trail")), "CO:Integer PT1:Bytes PT2:Bytes PT3:Bytes");
  // The "Properties" parameter holds exactly what the list's own Serialize writes.
  EXPECT_EQ(block.ReadBytesParam("Properties"), object.Properties.Serialize());

  TAnalyticsObject back;
  ASSERT_TRUE(back.Deserialize(bytes));
  EXPECT_EQ(back.ID, 7);
  EXPECT_EQ(back.Position, object.Position);
  EXPECT_EQ(back.CustomColor, 0x00FF00);
  EXPECT_TRUE(back.Alarmed);
  EXPECT_EQ(back.Trail, object.Trail);
  // The field checks above leave out Properties, so writing the loaded object again and getting
  // the same bytes is what covers them.
  EXPECT_EQ(back.Serialize(), bytes);
}

TBytes RectBytes() { return SerializeRecord(TRect{1, 2, 3, 4}); }

// This block has only the legacy speed text and no "Properties", so the loaded object ends up with
// a single Speed property.
TEST(AnalyticsObject, LegacyPropertiesAreAddedAfterTheProperties) {
  TAnalyticsObject object;
  ASSERT_TRUE(object.Deserialize(BlockOf([](TCommParams& p) {
    p.CreateIntegerParam("ID", 1);
    p.CreateBytesParam("Position", RectBytes());
    p.CreateStringParam("CalibratedSpeed", "12 km/h");
  })));
  ASSERT_EQ(object.Properties.Count(), 1);
  auto* speed = dynamic_cast<TAnalyticsObjectPropertySpeed*>(object.Properties[0]);
  ASSERT_NE(speed, nullptr);
  // The text is kept as the property's Value, and the numeric Speed stays 0.
  EXPECT_EQ(speed->Value, "12 km/h");
  EXPECT_EQ(speed->Speed, 0);
  EXPECT_EQ(object.CustomColor, -1);  // no "CustomColor"

  TAnalyticsObjectPropertyList properties;
  properties.Add(std::make_unique<TAnalyticsObjectPropertyAge>());
  TAnalyticsObject all;
  ASSERT_TRUE(all.Deserialize(BlockOf([&](TCommParams& p) {
    p.CreateIntegerParam("ID", 2);
    p.CreateBytesParam("Position", RectBytes());
    p.CreateBytesParam("Properties", properties.Serialize());
    p.CreateStringParam("CalibratedHeight", "1,8 m");
    p.CreateStringParam("CalibratedArea", "2 m\u00B2");
    p.CreateStringParam("CalibratedSpeed", "3 mph");
    p.CreateIntegerParam("ClassificationStatus", 5);
    p.CreateStringParam("ClassificationName", "Car");
  })));
  ASSERT_EQ(all.Properties.Count(), 5);
  // The item read from "Properties" (Age) comes first. The legacy ones follow in a fixed order:
  // speed, area, height, classification. That is not the order they were written in (height, area,
  // speed).
  const TAnalyticsObjectPropertyType order[] = {aopAge, aopSpeed, aopArea, aopHeight, aopClassification};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(all.Properties[i]->PropertyType(), order[i]) << i;
  EXPECT_EQ(all.Properties[2]->Value, "2 m\u00B2");
  // The loop above has already checked that index 4 is aopClassification, so this downcast matches
  // the object's type.
  const auto& classification = static_cast<const TAnalyticsObjectPropertyClassification&>(*all.Properties[4]);
  EXPECT_EQ(classification.ObjClassID, 5);
  EXPECT_EQ(classification.ObjClassName, "Car");
  // For a legacy classification, the property's Value is the class name.
  EXPECT_EQ(classification.Value, "Car");
}

// With only the status, or only the name, no classification property is added; both must be
// present.
TEST(AnalyticsObject, ClassificationNeedsBothLegacyValues) {
  for (bool withStatus : {false, true}) {
    TAnalyticsObject object;
    ASSERT_TRUE(object.Deserialize(BlockOf([&](TCommParams& p) {
      p.CreateIntegerParam("ID", 1);
      p.CreateBytesParam("Position", RectBytes());
      if (withStatus) {
        p.CreateIntegerParam("ClassificationStatus", 2);
      } else {
        p.CreateStringParam("ClassificationName", "Car");
      }
    })));
    EXPECT_EQ(object.Properties.Count(), 0) << withStatus;
  }
}

TEST(AnalyticsObject, AMalformedPositionStopsTheLoadButNotTheLegacyProperties) {
  TAnalyticsObject object;
  // The pre-set trail shows whether "Trail" was read at all.
  object.Trail = {{9, 9}};
  // Position does not parse, so the load returns false. ID, Alarmed and CustomColor keep what was
  // read before it, and Trail and Properties are never read. The legacy speed is still added.
  EXPECT_FALSE(object.Deserialize(BlockOf([](TCommParams& p) {
    p.CreateIntegerParam("ID", 4);
    p.CreateBooleanParam("Alarmed", true);
    p.CreateIntegerParam("CustomColor", 255);
    p.CreateBytesParam("Position", TBytes{1, 2, 3});
    p.CreateBytesParam("Trail", SerializePointArray({{1, 1}, {2, 2}}));
    TAnalyticsObjectPropertyList properties;
    properties.Add(std::make_unique<TAnalyticsObjectPropertyAge>());
    p.CreateBytesParam("Properties", properties.Serialize());
    p.CreateStringParam("CalibratedSpeed", "12 km/h");
  })));
  EXPECT_EQ(object.ID, 4);
  EXPECT_TRUE(object.Alarmed);
  EXPECT_EQ(object.CustomColor, 255);
  EXPECT_EQ(object.Trail, (TPointArray{{9, 9}}));  // not read
  ASSERT_EQ(object.Properties.Count(), 1);          // "Properties" unread, the legacy one added
  EXPECT_EQ(object.Properties[0]->PropertyType(), aopSpeed);
}

TEST(AnalyticsObject, LoadFailures) {
  struct Case {
    const char* name;
    TBytes block;
  };
  // Each of these blocks makes Deserialize return false: ID missing, Position missing, a bad
  // trail, or a bad property list.
  const Case cases[] = {
      {"no ID", BlockOf([](TCommParams& p) { p.CreateBytesParam("Position", RectBytes()); })},
      {"no Position", BlockOf([](TCommParams& p) { p.CreateIntegerParam("ID", 1); })},
      {"bad Trail", BlockOf([](TCommParams& p) {
         p.CreateIntegerParam("ID", 1);
         p.CreateBytesParam("Position", RectBytes());
         // CO announces one point, but no PT1 follows.
         p.CreateBytesParam("Trail", BlockOf([](TCommParams& t) { t.CreateIntegerParam("CO", 1); }));
       })},
      {"bad Properties", BlockOf([](TCommParams& p) {
         p.CreateIntegerParam("ID", 1);
         p.CreateBytesParam("Position", RectBytes());
         p.CreateBytesParam("Properties", BlockOf([](TCommParams& l) {
                              l.CreateIntegerParam("CO", 1);
                              l.CreateBytesParam("REC0", BlockOf([](TCommParams& i) {
                                                   // The list's only item carries PropertyType 9, and
                                                   // loading the list fails on it.
                                                   i.CreateIntegerParam("PropertyType", 9);
                                                 }));
                            }));
       })},
  };
  for (const Case& c : cases) {
    TAnalyticsObject object;
    EXPECT_FALSE(object.Deserialize(c.block)) << c.name;
  }
}

// The list's block is Width, Height, the count CO, and then REC0, REC1 and so on. Each item wraps
// the object's bytes in a "Data" parameter.
TEST(AnalyticsObjectsList, BlockHoldsSizeThenItemsWrappedInData) {
  TAnalyticsObjectsList list;
  list.Width = 320;
  list.Height = 240;
  list.Add(std::make_unique<TAnalyticsObject>(SampleObject(3)));
  list.Add(std::make_unique<TAnalyticsObject>(SampleObject(1)));
  const TBytes bytes = list.Serialize();
  EXPECT_EQ(BlockLayout(bytes), "Width:Integer Height:Integer CO:Integer REC0:Bytes REC1:Bytes");
  TCommParams block;
  ASSERT_TRUE(block.Deserialize(bytes));
  const TBytes item = block.ReadBytesParam("REC1");
  EXPECT_EQ(BlockLayout(item), "Data:Bytes");
  TCommParams itemBlock;
  ASSERT_TRUE(itemBlock.Deserialize(item));
  // Items are written in the order they were added, so REC1 holds the second object, the one with
  // ID 1.
  EXPECT_EQ(itemBlock.ReadBytesParam("Data"), SampleObject(1).Serialize());

  TAnalyticsObjectsList back;
  ASSERT_TRUE(back.Deserialize(bytes));
  EXPECT_EQ(back.Width, 320);
  EXPECT_EQ(back.Height, 240);
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back.Serialize(), bytes);

  // Sorting orders the items by ID: they were added as 3 then 1, and read back as 1 then 3.
  back.SetSorted(true);
  EXPECT_EQ(back[0]->ID, 1);
  EXPECT_EQ(back[1]->ID, 3);
}

// Even with CO 0 and no items, a block without Width or Height fails to load.
TEST(AnalyticsObjectsList, SizeIsRequiredAndItemsLoadWhateverTheirBlockSays) {
  for (const char* missing : {"Width", "Height"}) {
    TAnalyticsObjectsList list;
    EXPECT_FALSE(list.Deserialize(BlockOf([&](TCommParams& p) {
      if (std::string_view(missing) != "Width") p.CreateIntegerParam("Width", 320);
      if (std::string_view(missing) != "Height") p.CreateIntegerParam("Height", 240);
      p.CreateIntegerParam("CO", 0);
    }))) << missing;
  }

  // An item whose own block fails still joins the list; one whose wrapper does not parse
  // ends the load.
  const TBytes badObject = BlockOf([](TCommParams& p) { p.CreateIntegerParam("ID", 8); });
  TAnalyticsObjectsList list;
  EXPECT_FALSE(list.Deserialize(BlockOf([&](TCommParams& p) {
    p.CreateIntegerParam("Width", 320);
    p.CreateIntegerParam("Height", 240);
    p.CreateIntegerParam("CO", 2);
    // REC0's object has no Position, so its own load fails. It still joins the list, carrying ID
    // 8.
    p.CreateBytesParam("REC0", BlockOf([&](TCommParams& i) { i.CreateBytesParam("Data", badObject); }));
    // A single 0xFF byte is not a block, so the load ends here.
    p.CreateBytesParam("REC1", TBytes{0xFF});
  })));
  // Only REC0's object is in the list; the failed REC1 adds nothing.
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0]->ID, 8);
}

// Assign replaces what the copy held before (the object with ID 9 is gone). Deep changes to source
// afterwards (its trail, a property's Value, a cleared property list, a deleted item, its size)
// leave the copy's bytes unchanged, so no object or property is shared.
TEST(AnalyticsObjectsList, AssignMakesAnIndependentDeepCopy) {
  TAnalyticsObjectsList source;
  source.Width = 640;
  source.Height = 480;
  source.Add(std::make_unique<TAnalyticsObject>(SampleObject(1)));
  source.Add(std::make_unique<TAnalyticsObject>(SampleObject(2)));
  const TBytes before = source.Serialize();

  TAnalyticsObjectsList copy;
  copy.Add(std::make_unique<TAnalyticsObject>(SampleObject(9)));
  copy.Assign(source);
  EXPECT_EQ(copy.Width, 640);
  EXPECT_EQ(copy.Height, 480);
  EXPECT_EQ(copy.Serialize(), before);

  source[0]->Trail.push_back({100, 100});
  source[0]->Properties[0]->Value = "changed";
  source[1]->Properties.Clear();
  source.Delete(0);
  source.Width = 1;
  EXPECT_EQ(copy.Serialize(), before);
}

}  // namespace
}  // namespace ostravix
