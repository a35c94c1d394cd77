#include "server/engines/zone_limits.h"

#include <gtest/gtest.h>

#include <string>

namespace ostravix {
namespace {

template <class Config>
void ExpectLimits() {
  const String longest(kMaxZoneNameLength, 'x');
  String euros;  // as many characters, three bytes each
  for (size_t i = 0; i < kMaxZoneNameLength; ++i) euros += "\xE2\x82\xAC";
  const struct {
    int zones, points;  // each zone's points
    String firstName;
    std::string excess;
  } cases[] = {
      {256, 16, longest, ""},  // every limit reached, none passed
      {1, 4096, euros, ""},
      {0, 0, "", ""},
      {16, 257, "Door", "its zones hold 4112 points, more than 4096"},
      {1, 100000, "Door", "its zones hold 100000 points, more than 4096"},
      {257, 0, "Door", "its 257 zones are more than 256"},
      {2, 3, longest + "y", "the name of its zone 1 is longer than 255 characters"},
  };
  for (const auto& c : cases) {
    Config config;
    config.Data.Zones.Zones.resize(size_t(c.zones));
    for (int i = 0; i < c.zones; ++i) {
      auto& zone = config.Data.Zones.Zones[size_t(i)];
      zone.ID = i + 1;
      zone.Name = i == 0 ? c.firstName : "Zone";
      zone.Points.assign(size_t(c.points), TPoint{1, 2});
    }
    EXPECT_EQ(ZoneLimitsExcess(config), c.excess) << c.zones << " zones of " << c.points << " points";
  }
}

TEST(ZoneLimitsTest, BothEnginesZonesAreHeldToTheLimits) {
  ExpectLimits<TAnalyticsEngineConfigurationDataQuorvane>();
  ExpectLimits<TAnalyticsEngineConfigurationDataVCA>();
  EXPECT_EQ(ZoneLimitsExcess(TAnalyticsEngineConfigurationData()), "");
}

}  // namespace
}  // namespace ostravix
