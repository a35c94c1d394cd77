/*
 * Checks ZoneLimitsExcess, which answers an empty string for a configuration within the session
 * limits and otherwise names the first limit it exceeds. The checks cover built configurations of
 * both engine types, the largest accepted configurations and one step over each of their limits,
 * lists refused during the read, and the fuzz seeds sent through a create-session command.
 */
#include "server/engines/zone_limits.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/tests/fuzz_frame_budget.h"
#include "server/commands/analytics_payload_commands.h"
#include "server/tests/largest_configuration.h"
#include "server/tests/zone_limit_records.h"

namespace ostravix {
namespace {

using namespace testing_support;

// Runs the same cases for both engine classes, since both hold their zones at Data.Zones.Zones.
template <class Config>
void ExpectZoneLimits() {
  // A name of exactly the maximum length must still pass.
  const String longest(kMaxZoneNameLength, 'x');
  const auto n = [](int64_t v) { return std::to_string(v); };
  const struct {
    int64_t zones, points;  // each zone's points
    String firstName;
    std::string excess;
  } cases[] = {
      {kMaxSessionZones, kMaxSessionZonePoints / kMaxSessionZones, longest, ""},  // every limit reached
      {1, kMaxConfigurationEntries, LongestText(kMaxZoneNameLength), ""},
      {0, 0, "", ""},
      {16, kMaxSessionZonePoints / 16 + 1, "Door",
       "its zones hold " + n(kMaxSessionZonePoints + 16) + " points, more than " + n(kMaxSessionZonePoints)},
      {1, 100000, "Door", "its zone 1 holds 100000 points, more than " + n(kMaxConfigurationEntries)},
      {kMaxSessionZones + 1, 0, "Door",
       "its " + n(kMaxSessionZones + 1) + " zones are more than " + n(kMaxSessionZones)},
      {2, 3, longest + "y", "the name of its zone 1 is longer than 255 characters"},
  };
  // Each case gives every zone the same number of points, and the first zone the case's name.
  for (const auto& c : cases) {
    Config config;
    config.Data.Zones.Zones.resize(size_t(c.zones));
    for (int64_t i = 0; i < c.zones; ++i) {
      auto& zone = config.Data.Zones.Zones[size_t(i)];
      zone.ID = int32_t(i + 1);
      zone.Name = i == 0 ? c.firstName : "Zone";
      // For 16 zones of kMaxSessionZonePoints / 16 + 1 points, the total is kMaxSessionZonePoints
      // + 16, one point per zone over the limit.
      zone.Points.assign(size_t(c.points), TPoint{1, 2});
    }
    EXPECT_EQ(ZoneLimitsExcess(config), c.excess) << c.zones << " zones of " << c.points << " points";
  }
}

TEST(ZoneLimitsTest, BothEnginesZonesAreHeldToTheLimits) {
  ExpectZoneLimits<TAnalyticsEngineConfigurationDataQuorvane>();
  ExpectZoneLimits<TAnalyticsEngineConfigurationDataVCA>();
  // A base configuration has no zones and answers empty.
  EXPECT_EQ(ZoneLimitsExcess(TAnalyticsEngineConfigurationData()), "");
}

// Each limit from the largest configuration accepted: reached it passes, one step over it
// is named.
TEST(ZoneLimitsTest, TheLargestConfigurationsPassAndOneStepOverEachLimitIsNamed) {
  const auto quorvane = LargestQuorvaneConfiguration();
  const auto vca = LargestVCAConfiguration();
  EXPECT_EQ(ZoneLimitsExcess(*quorvane), "");
  EXPECT_EQ(ZoneLimitsExcess(*vca), "");
  for (const OverLimit& over : OverLimits()) {
    SCOPED_TRACE(over.name);
    // Some over-limit cases apply only to VCA and leave their Quorvane change unset; VCA is always
    // checked.
    if (over.quorvane) {
      TAnalyticsEngineConfigurationDataQuorvane changed;
      // Assign copies the record, so the change below leaves the largest configuration intact for
      // the next case.
      changed.Assign(*quorvane);
      over.quorvane(changed.Data);
      EXPECT_EQ(ZoneLimitsExcess(changed), over.excess);
    }
    TAnalyticsEngineConfigurationDataVCA changed;
    changed.Assign(*vca);
    over.vca(changed.Data);
    EXPECT_EQ(ZoneLimitsExcess(changed), over.excess);
  }
}

// A list longer than a configuration's lists may be is refused by the read, which leaves
// the list empty: the limits refuse what the read noted.
TEST(ZoneLimitsTest, AListTheReadRefusedForItsSizeIsBeyondTheLimits) {
  // At the bound the list loads; one entry over it is refused during the read.
  for (const int64_t points : {int64_t(kMaxConfigurationEntries), int64_t(kMaxConfigurationEntries) + 1}) {
    TAnalyticsEngineConfigurationDataVCA sent;
    sent.Data.Zones.Zones.resize(1);
    sent.Data.Zones.Zones[0].Points.assign(size_t(points), TPoint{3, 4});
    TAnalyticsEngineConfigurationDataVCA read;
    // Round trip: serialize, then load into a fresh object.
    const bool loaded = read.Deserialize(sent.Serialize());
    const bool over = points > kMaxConfigurationEntries;
    // The refused list makes the load fail, yet the limits still name it through what the read
    // noted.
    EXPECT_EQ(loaded, !over) << points;
    EXPECT_EQ(ZoneLimitsExcess(read), over ? "it holds a list of " + std::to_string(points) + " entries, more than " +
                                                 std::to_string(kMaxConfigurationEntries)
                                           : "")
        << points;
  }
  // A count that the block does not back is damage, not size: the read fails, nothing is
  // noted.
  TCommParams zone;
  // The count claims one entry over the bound while the block holds no entries at all.
  zone.CreateIntegerParam("CO", kMaxConfigurationEntries + 1);
  TCommParams zones;
  zones.CreateIntegerParam("CO", 1);
  zones.CreateBytesParam("ZN0", zone.Serialize());
  TCommParams data;
  data.CreateBytesParam("ZNS", zones.Serialize());
  TCommParams block;
  block.CreateBytesParam("Data", data.Serialize());
  TAnalyticsEngineConfigurationDataQuorvane read;
  EXPECT_FALSE(read.LoadParams(block));
  // Nothing is noted, because this failure comes from damage rather than size.
  EXPECT_EQ(read.OversizedRead(), "");
}

// The fuzz targets' seeds for the limits: each, sent in a create-session and read under the
// frame's budgets as the server reads it, passes those and is refused by the limit it is
// named for (not by another, nor by the read).
template <class Engine>
void ExpectEachRefusedByItsLimit(const std::map<std::string, std::string>& Refusals) {
  // The map of named records must match the expected refusals one for one.
  const auto records = ZoneLimitRecords<decltype(Engine::Data)>();
  EXPECT_EQ(records.size(), Refusals.size());
  for (const auto& [name, record] : records) {
    SCOPED_TRACE(name);
    Engine configuration;
    configuration.Data = record;
    TCommCommandAnalyticsCreateSession sent("Cam1", configuration);
    TCommCommandAnalyticsCreateSession received;
    // The budget starts before the read, so Exceeded covers everything read after it.
    const TFuzzFrameBudget budget;
    TCommParams block;
    // Converts to bytes and back, so the command is read the way the server receives it.
    const TBytes bytes = sent.GetParams().ToBytes();
    ASSERT_TRUE(block.Deserialize(bytes));
    const bool loaded = received.LoadParams(block);
    EXPECT_FALSE(budget.Exceeded());
    EXPECT_EQ(loaded, name != "list_one_too_long") << "only a list over its bound does not read";
    // Data is present even when the load failed, so the limits can still be asked.
    ASSERT_NE(received.Data, nullptr);
    EXPECT_EQ(ZoneLimitsExcess(*received.Data), Refusals.at(name));
  }
}

TEST(ZoneLimitsTest, EachSeedOfTheFuzzTargetsIsRefusedByTheLimitItIsNamedFor) {
  std::map<std::string, std::string> refusals = {
      {"one_zone_too_many", "its 257 zones are more than 256"},
      {"one_point_too_many", "its zones hold 16385 points, more than 16384"},
      {"name_one_too_long", "the name of its zone 1 is longer than 255 characters"},
      {"list_one_too_long", "it holds a list of 4097 entries, more than 4096"},
  };
  ExpectEachRefusedByItsLimit<TAnalyticsEngineConfigurationDataQuorvane>(refusals);
  // VCA adds its counter and object-class limits on top of the zone limits both engines share.
  refusals.insert({
      {"one_class_filter_too_many", "its zones' class filters hold 4097 classes, more than 4096"},
      {"one_counter_too_many", "its 65 counters are more than 64"},
      {"description_one_too_long", "the description of its counter 1 is longer than 255 characters"},
      {"one_sub_counter_too_many", "its counters hold 1025 sub-counters, more than 1024"},
      {"one_object_class_too_many", "its 65 object classes are more than 64"},
      {"class_name_one_too_long", "the name of its object class 2 is longer than 255 characters"},
  });
  ExpectEachRefusedByItsLimit<TAnalyticsEngineConfigurationDataVCA>(refusals);
}

}  // namespace
}  // namespace ostravix
