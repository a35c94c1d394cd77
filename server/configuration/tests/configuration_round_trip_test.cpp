// Full configurations of both engines survive a round trip, and the records that break the
// plain pattern write in their own order.
#include <gtest/gtest.h>

#include "core/serialization/comm_params.h"
#include "server/configuration/tests/configuration_test_data.h"
#include "server/configuration/tests/key_listing.h"

namespace ostravix {
namespace {

// Reads bytes back into a fresh record, which must equal original and write the same bytes.
template <class R>
void ExpectRoundTrip(const R& original) {
  // Non-empty bytes rule out a record that writes nothing and so would read back trivially.
  const TBytes bytes = original.Serialize();
  ASSERT_FALSE(bytes.empty());
  R loaded;
  ASSERT_TRUE(loaded.Deserialize(bytes));
  EXPECT_TRUE(loaded == original);
  // Re-serializing must give identical bytes, which pins key order as well as values.
  EXPECT_EQ(loaded.Serialize(), bytes);
}

TEST(ConfigurationRoundTripTest, FullVCAConfiguration) {
  const TAnalyticsConfigurationDataVCA data = FullVCAConfiguration();
  // Four classes rather than the three defaults, so the round trip proves that a non-default class
  // list survives.
  ASSERT_EQ(data.ClassObjects.ClassObjects.size(), 4u);
  ExpectRoundTrip(data);

  // Every rule but the counting line carries its own event actions on the wire.
  TCommParams zone;
  ASSERT_TRUE(zone.Deserialize(data.Zones.Zones[0].Serialize()));
  TCommParams rules;
  ASSERT_TRUE(rules.Deserialize(zone.ReadBytesParam("RLS")));
  int withActions = 0;
  // Walks every rule entry of the first zone by its name. Entries that carry EAC are numbered in
  // writing order, and each must hold the matching message.
  for (int i = 0; i < rules.GetCount(); ++i) {
    TCommParams rule;
    ASSERT_TRUE(rule.Deserialize(rules.ReadBytesParam(rules.GetParam(i).Name)));
    if (rule.ParamExists("EAC")) {
      ++withActions;
      TEventActions actions;
      ASSERT_TRUE(actions.Deserialize(rule.ReadBytesParam("EAC")));
      EXPECT_EQ(actions, MessageActions("rule " + std::to_string(withActions)));
    }
  }
  // Twelve of the thirteen rule entries listed in the Rules defaults carry EAC; the counting
  // line's listing has none.
  EXPECT_EQ(withActions, 12);
}

TEST(ConfigurationRoundTripTest, FullQuorvaneConfiguration) { ExpectRoundTrip(FullQuorvaneConfiguration()); }

TEST(ConfigurationRoundTripTest, ZonesWriteThePointCountEarlyAndThePointsLate) {
  const TAnalyticsConfigurationDataVCA vca = FullVCAConfiguration();
  // CO sits among the header keys, while the PTXn and PTYn pairs come after XWR and YHR, just
  // before RLS.
  EXPECT_EQ(KeyListing(vca.Zones.Zones[0].Serialize()),
            "ID:Integer=7 NAM:String=\"Entrada principal\" CLR:Integer=6 CO:Integer=3 ZTP:Integer=1 ZSL:Integer=1 "
            "XWR:Integer=640 YHR:Integer=480 PTX0:Integer=10 PTY0:Integer=20 PTX1:Integer=300 PTY1:Integer=-5 "
            "PTX2:Integer=150 PTY2:Integer=200 RLS:Bytes COB:Bytes");

  const TAnalyticsConfigurationDataQuorvane quorvane = FullQuorvaneConfiguration();
  EXPECT_EQ(KeyListing(quorvane.Zones.Zones[1].Serialize()),
            "ID:Integer=2 NAM:String=\"Zona 2\" CLR:Integer=1 CO:Integer=3 XWR:Integer=704 YHR:Integer=576 "
            "PTX0:Integer=5 PTY0:Integer=6 PTX1:Integer=7 PTY1:Integer=8 PTX2:Integer=9 PTY2:Integer=1 RLS:Bytes");
}

TEST(ConfigurationRoundTripTest, ArraysWriteTheirCountThenOneEntryPerElementFromZero) {
  const TAnalyticsConfigurationDataVCA vca = FullVCAConfiguration();
  // The class object writes LO first, then the CO count, then one ID entry per element.
  EXPECT_EQ(KeyListing(vca.Zones.Zones[0].ClassObject.Serialize()),
            "LO:Integer=1 CO:Integer=3 ID0:Integer=0 ID1:Integer=2 ID2:Integer=3");
  EXPECT_EQ(KeyListing(vca.Counters.Counters[0].SubCountersInstant.Serialize()),
            "CO:Integer=3 SUB0:Bytes SUB1:Bytes SUB2:Bytes");
  EXPECT_EQ(KeyListing(vca.Counters.Counters[0].SubCountersInstant.SubCounters[1].Serialize()),
            "ZID:Integer=8 RTP:Integer=7");
  EXPECT_EQ(KeyListing(vca.Counters.Serialize()), "CO:Integer=1 CT0:Bytes");
  EXPECT_EQ(KeyListing(vca.ClassObjects.Serialize()), "CO:Integer=4 CL0:Bytes CL1:Bytes CL2:Bytes CL3:Bytes");
  EXPECT_EQ(KeyListing(FullQuorvaneConfiguration().Zones.Serialize()), "CO:Integer=2 ZN0:Bytes ZN1:Bytes");
}

}  // namespace
}  // namespace ostravix
