/*
 * Checks counters and zones: their block layout, round trips and required entries, the exact bytes
 * of an empty zone list, and that list Assign copies both the items and the picture size. The
 * expected layouts are strings of name:type pairs in block order.
 */
#include <gtest/gtest.h>

#include "core/serialization/point_array.h"
#include "core/serialization/record_serialization.h"
#include "core/tests/block_of.h"
#include "server/results/analytics_counters.h"
#include "server/results/analytics_zones.h"
#include "server/tests/block_layout.h"

namespace ostravix {
namespace {

// The sample gives every field a value other than its default, so the round trip shows each field
// surviving.
TAnalyticsCounter SampleCounter() {
  TAnalyticsCounter counter;
  counter.ID = 5;
  counter.Name = "Entrada";
  counter.Value = 17;
  counter.Position = {0, 0, 40, 20};
  counter.Color = 0x0000FF;
  return counter;
}

TAnalyticsZone SampleZone() {
  TAnalyticsZone zone;
  zone.ID = 2;
  zone.Name = "Portão";
  zone.Color = kAnalyticsNoColor;
  zone.ZoneStyle = azsPolygon;
  zone.Position = {{0, 0}, {100, 0}, {50, 80}};
  return zone;
}

TEST(AnalyticsCounter, BlockLayoutAndRoundTrip) {
  const TAnalyticsCounter counter = SampleCounter();
  const TBytes bytes = counter.Serialize();
  EXPECT_EQ(BlockLayout(bytes), "ID:Integer Name:String Value:Integer Position:Bytes Color:Integer");
  TCommParams block;
  ASSERT_TRUE(block.Deserialize(bytes));
  EXPECT_EQ(block.ReadBytesParam("Position"), SerializeRecord(counter.Position));
  TAnalyticsCounter back;
  ASSERT_TRUE(back.Deserialize(bytes));
  // Serializing the loaded counter again must give the same bytes, which checks both the values
  // and the entry order.
  EXPECT_EQ(back.Serialize(), bytes);
}

TEST(AnalyticsCounter, RequiredValuesAndTheRectangleDecideTheLoad) {
  const TBytes rect = SerializeRecord(TRect{1, 2, 3, 4});
  // Each entry is written only when its flag is set, so one case can drop exactly one entry.
  // Position is written before Color here, unlike the saved order.
  const auto block = [&](bool id, bool name, bool value, bool color, bool position) {
    return BlockOf([&](TCommParams& p) {
      if (id) p.CreateIntegerParam("ID", 1);
      if (name) p.CreateStringParam("Name", "n");
      if (value) p.CreateIntegerParam("Value", 2);
      if (position) p.CreateBytesParam("Position", rect);
      if (color) p.CreateIntegerParam("Color", 3);
    });
  };
  struct Case {
    const char* name;
    TBytes block;
    bool loads;
  };
  // Only Name may be missing. Dropping any other entry, the rectangle included, makes the load
  // fail.
  const Case cases[] = {
      {"all", block(true, true, true, true, true), true},
      {"no Name", block(true, false, true, true, true), true},
      {"no ID", block(false, true, true, true, true), false},
      {"no Value", block(true, true, false, true, true), false},
      {"no Color", block(true, true, true, false, true), false},
      {"no Position", block(true, true, true, true, false), false},
  };
  for (const Case& c : cases) {
    TAnalyticsCounter counter;
    EXPECT_EQ(counter.Deserialize(c.block), c.loads) << c.name;
  }
}

TEST(AnalyticsZone, BlockLayoutAndRoundTrip) {
  const TAnalyticsZone zone = SampleZone();
  const TBytes bytes = zone.Serialize();
  EXPECT_EQ(BlockLayout(bytes), "ID:Integer Name:String Color:Integer ZoneStyle:Integer Position:Bytes");
  TCommParams block;
  ASSERT_TRUE(block.Deserialize(bytes));
  // 2 is azsPolygon's ordinal: azsNotDefined is 0, azsTripwire 1 and azsPolygon 2.
  EXPECT_EQ(block.ReadIntegerParam("ZoneStyle"), 2);
  EXPECT_EQ(block.ReadIntegerParam("Color"), 0x1FFFFFFF);
  // The points counted from 1, not the configuration zones' "PTX0"/"PTY0".
  EXPECT_EQ(BlockLayout(block.ReadBytesParam("Position")), "CO:Integer PT1:Bytes PT2:Bytes PT3:Bytes");

  TAnalyticsZone back;
  ASSERT_TRUE(back.Deserialize(bytes));
  EXPECT_EQ(back.Name, "Portão");
  EXPECT_EQ(back.ZoneStyle, azsPolygon);
  EXPECT_EQ(back.Position, zone.Position);
}

TEST(AnalyticsZone, RequiredValuesAndThePointsDecideTheLoad) {
  // Name is never written, so every case also shows that Name is optional. Position is always
  // written, with the given bytes.
  const auto without = [](std::string_view missing, TBytes position) {
    return BlockOf([&](TCommParams& p) {
      if (missing != "ID") p.CreateIntegerParam("ID", 1);
      if (missing != "Color") p.CreateIntegerParam("Color", 3);
      if (missing != "ZoneStyle") p.CreateIntegerParam("ZoneStyle", 1);
      p.CreateBytesParam("Position", position);
    });
  };
  const TBytes points = SerializePointArray({{1, 1}});
  // A point block that claims 2 points but holds no PT entries, so the points cannot load.
  const TBytes pointMissing = BlockOf([](TCommParams& p) { p.CreateIntegerParam("CO", 2); });
  TAnalyticsZone zone;
  EXPECT_TRUE(zone.Deserialize(without("", points)));
  EXPECT_EQ(zone.Name, "");
  for (const char* missing : {"ID", "Color", "ZoneStyle"}) {
    EXPECT_FALSE(zone.Deserialize(without(missing, points))) << missing;
  }
  EXPECT_FALSE(zone.Deserialize(without("", pointMissing)));
}

TEST(AnalyticsZoneList, AnEmptyListIsItsSizeAndACountOfZeroByteForByte) {
  TAnalyticsZoneList list;
  list.Width = 320;
  list.Height = 240;
  // The bytes are laid out as the comments mark. Each entry is a name-length byte, the name, then
  // the bytes shown; 320 is 0x0140, stored low byte first as 0x40 0x01. The sizes are 5 + 15
  // (Width) + 16 (Height) + 12 (CO) = 48.
  const TBytes expected = {
      0x01, 0x03, 0x00, 0x00, 0x00,                                              // version, 3 entries
      0x05, 'W', 'i', 'd', 't', 'h', 0x01, 0x04, 0x00, 0x00, 0x00, 0x40, 0x01, 0x00, 0x00,  // 320
      0x06, 'H', 'e', 'i', 'g', 'h', 't', 0x01, 0x04, 0x00, 0x00, 0x00, 0xF0, 0x00, 0x00, 0x00,  // 240
      0x02, 'C', 'O', 0x01, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  ASSERT_EQ(expected.size(), 48u);
  EXPECT_EQ(list.Serialize(), expected);

  TAnalyticsZoneList back;
  // The list already holds a zone, so a count of 0 after the load shows that loading replaces the
  // earlier items.
  back.Add(std::make_unique<TAnalyticsZone>(SampleZone()));
  ASSERT_TRUE(back.Deserialize(expected));
  EXPECT_EQ(back.Count(), 0);
  EXPECT_EQ(back.Width, 320);
  EXPECT_EQ(back.Height, 240);
}

TEST(AnalyticsCounterAndZoneLists, AssignCopiesItemsAndSize) {
  TAnalyticsZoneList zones;
  zones.Width = 352;
  zones.Height = 288;
  zones.Add(std::make_unique<TAnalyticsZone>(SampleZone()));
  TAnalyticsZoneList zonesCopy;
  zonesCopy.Assign(zones);
  // The source's points are cleared after the copy; the copy still having 3 points shows it holds
  // its own zone.
  zones[0]->Position.clear();
  ASSERT_EQ(zonesCopy.Count(), 1);
  EXPECT_EQ(zonesCopy[0]->Position.size(), 3u);
  EXPECT_EQ(zonesCopy.Width, 352);
  EXPECT_EQ(zonesCopy.Height, 288);

  TAnalyticsCounterList counters;
  counters.Width = 320;
  counters.Add(std::make_unique<TAnalyticsCounter>(SampleCounter()));
  TAnalyticsCounterList countersCopy;
  countersCopy.Assign(counters);
  // Changing the source's value after Assign must leave the copy's value at 17.
  counters[0]->Value = 0;
  ASSERT_EQ(countersCopy.Count(), 1);
  EXPECT_EQ(countersCopy[0]->Value, 17);
  EXPECT_EQ(countersCopy.Width, 320);
  // Value is put back to 17 before the source is serialized, so equal bytes show the copy matches
  // in items, Width and the unset Height.
  EXPECT_EQ(countersCopy.Serialize(), [&] {
    counters[0]->Value = 17;
    return counters.Serialize();
  }());
}

}  // namespace
}  // namespace ostravix
