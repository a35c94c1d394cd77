// The colour table, the result zones made of configured zones and the counter look-up.
#include <gtest/gtest.h>

#include "server/configuration/tests/configuration_test_data.h"

namespace ostravix {
namespace {

// Table-driven: each named colour maps to a packed integer with red in the lowest byte. Every
// ordinal outside the named colours, here 8 and 255, gives the same value as caNone.
TEST(AnalyticsColorToColorTest, MapsEachColourWithRedInTheLowByte) {
  const struct {
    int ordinal;
    int32_t color;
  } cases[] = {
      {caRed, 255},          {caGreen, 32768},     {caBlue, 16711680},         {caYellow, 65535},
      {caFuchsia, 16711935}, {caAqua, 16776960},   {caOrange, 33023},          {caNone, 536870911},
      {8, 536870911},        {255, 536870911},
  };
  for (const auto& c : cases) {
    // Labels a failure with its ordinal, since every case shares one loop body.
    SCOPED_TRACE(c.ordinal);
    EXPECT_EQ(AnalyticsColorToColor(static_cast<TAnalyticsColor>(c.ordinal)), c.color);
  }
}

TEST(SaveToAnalyticsZoneTest, VCAZoneGivesItsOwnStyle) {
  const TAnalyticsVCAZone configured = FullVCAConfiguration().Zones.Zones[0];
  TAnalyticsZone zone;
  zone.Name = "old";
  // SaveToAnalyticsZone writes into the zone it is given and returns that same pointer,
  // overwriting the Name set beforehand.
  EXPECT_EQ(configured.SaveToAnalyticsZone(&zone), &zone);
  EXPECT_EQ(zone.ID, 7);
  EXPECT_EQ(zone.Name, "Entrada principal");
  EXPECT_EQ(zone.Color, 16776960);
  EXPECT_EQ(zone.ZoneStyle, azsTripwire);
  EXPECT_EQ(zone.Position, configured.Points);
}

TEST(SaveToAnalyticsZoneTest, QuorvaneZoneIsAlwaysAPolygon) {
  const TAnalyticsQuorvaneZone configured = FullQuorvaneConfiguration().Zones.Zones[1];
  TAnalyticsZone zone;
  // The style is set to tripwire first, so the test proves the Quorvane zone overwrites the style
  // instead of leaving it.
  zone.ZoneStyle = azsTripwire;
  EXPECT_EQ(configured.SaveToAnalyticsZone(&zone), &zone);
  EXPECT_EQ(zone.ID, 2);
  EXPECT_EQ(zone.Name, "Zona 2");
  EXPECT_EQ(zone.Color, 255);
  EXPECT_EQ(zone.ZoneStyle, azsPolygon);
  EXPECT_EQ(zone.Position, configured.Points);
}

TEST(SaveToAnalyticsZoneTest, NothingGivesNothing) {
  EXPECT_EQ(TAnalyticsVCAZone{}.SaveToAnalyticsZone(nullptr), nullptr);
  EXPECT_EQ(TAnalyticsQuorvaneZone{}.SaveToAnalyticsZone(nullptr), nullptr);
}

TEST(VCACountersLocateTest, FindsTheFirstCounterOfAnID) {
  TAnalyticsVCACounters counters;
  // ID 4 appears twice, so Locate must return the earliest index, 0, not 2.
  for (int32_t id : {4, 9, 4}) {
    TAnalyticsVCACounter counter;
    counter.SetDefaults();
    counter.ID = id;
    counters.Counters.push_back(counter);
  }
  EXPECT_EQ(counters.Locate(4), 0);
  EXPECT_EQ(counters.Locate(9), 1);
  EXPECT_EQ(counters.Locate(5), -1);
  // An empty list gives -1 for any ID.
  EXPECT_EQ(TAnalyticsVCACounters{}.Locate(-1), -1);
}

}  // namespace
}  // namespace ostravix
