// The bounds a received frame meets (its size, the parameters its blocks hold) against the
// largest commands a real client sends: a session configuration with as many zones as a
// configuration may hold, and a frame of video of several MiB.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include "core/protocol/command_mapping.h"
#include "core/serialization/param_budget.h"
#include "core/tests/scoped_command_registry.h"
#include "server/configuration/tests/configuration_test_data.h"
#include "server/network/tests/network_sessions_fixture.h"

namespace ostravix {
namespace {

using namespace testing_support;

// Every zone as full as a client makes one: each rule set, with its event actions, a
// polygon of 16 points and an object-class filter.
TPointArray Polygon(int32_t Seed) {
  TPointArray points;
  for (int32_t i = 0; i < 16; ++i) points.push_back({Seed % 640 + i * 3, (Seed * 7 + i * 11) % 480});
  return points;
}

std::unique_ptr<TAnalyticsEngineConfigurationData> LargestVCAConfiguration() {
  auto data = std::make_unique<TAnalyticsEngineConfigurationDataVCA>();
  data->Data = FullVCAConfiguration();
  TAnalyticsVCAZone zone = data->Data.Zones.Zones.at(0);
  data->Data.Zones.Zones.clear();
  for (int32_t id = 0; id < kMaxConfigurationEntries; ++id) {
    zone.ID = id;
    zone.Name = "Zona " + std::to_string(id);
    zone.Points = Polygon(id);
    data->Data.Zones.Zones.push_back(zone);
  }
  return data;
}

std::unique_ptr<TAnalyticsEngineConfigurationData> LargestQuorvaneConfiguration() {
  auto data = std::make_unique<TAnalyticsEngineConfigurationDataQuorvane>();
  data->Data = FullQuorvaneConfiguration();
  data->Data.Zones.Zones.clear();
  for (int32_t id = 0; id < kMaxConfigurationEntries; ++id) {
    data->Data.Zones.Zones.push_back(QuorvaneZone(id, Polygon(id)));
  }
  return data;
}

struct LargestCase {
  const char* name;
  std::unique_ptr<TAnalyticsEngineConfigurationData> (*make)();
};

const LargestCase kLargest[] = {
    {"VCA", LargestVCAConfiguration},
    {"QRVAnalytics", LargestQuorvaneConfiguration},
};

// What the command reads as it is received: its frame decoded and its command made, under
// one budget, as the connection does.
TEST(ReceivedFrameBounds, TheLargestSessionConfigurationsReadWellWithinTheParameterBound) {
  ScopedCommandRegistry registry;
  RegisterAnalyticsNetworkCommands();
  for (const LargestCase& c : kLargest) {
    SCOPED_TRACE(c.name);
    const auto sent = c.make();
    TCommCommandAnalyticsCreateSession create("Cam1", *sent);
    const TBytes frame = EncodeCommandFrame(create);
    TParamBudget budget(std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max());
    String name;
    TCommParams params;
    ASSERT_EQ(DecodeCommandFrameBorrowed(frame.data(), frame.size(), name, params), int64_t(frame.size()));
    const auto received = CreateCommandFromName(name, params);
    const auto* loaded = dynamic_cast<TCommCommandAnalyticsCreateSession*>(received.get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->DataLoaded());
    EXPECT_EQ(loaded->Data->Serialize(), sent->Serialize());
    std::printf("largest %s configuration: %zu bytes, %lld parameters read (bound %lld), the largest block %lld "
                "(bound %lld)\n",
                c.name, frame.size(), (long long)budget.Used(), (long long)kDefaultMaxCommandFrameParams,
                (long long)budget.LargestBlock(), (long long)kDefaultMaxCommandBlockParams);
    EXPECT_LE(budget.Used() * 3, kDefaultMaxCommandFrameParams) << "less than three times the largest command";
    EXPECT_LE(budget.LargestBlock() * 4, kDefaultMaxCommandBlockParams) << "less than four times its largest block";
  }
}

using ReceivedFrameBoundsTest = NetworkSessionsFixture;

TEST_F(ReceivedFrameBoundsTest, TheLargestCommandsAreServedAndAFrameOverTheBoundOnlyClosesItsOwnConnection) {
  auto peer = LoggedIn(aalControl);
  // Read in full and answered: more zones than one session may hold are refused by the
  // zone limits, not taken for a malformed frame.
  EXPECT_EQ(Ask(*peer, Create("Cam1", *LargestQuorvaneConfiguration())), "Cam1 crcErrorCreatingConfigData seOK");
  EXPECT_EQ(Ask(*peer, Create("Cam2", *LargestVCAConfiguration())), "Cam2 crcErrorCreatingConfigData seOK");
  EXPECT_EQ(Ask(*peer, InputFrame("Nowhere", 12 << 20)), "Nowhere sidErrorSessionNotFound seOK");

  auto other = LoggedIn(aalControl);
  TCommParams tiny;
  for (int64_t i = 0; i <= kDefaultMaxCommandBlockParams; ++i) tiny.CreateStringParam("", "");
  const TBytes over = EncodeCommandFrame(CommandNameOf<TCommCommandAnalyticsDeleteSession>(), &tiny);
  other->Send(std::string(over.begin(), over.end()));
  ASSERT_TRUE(PumpUntil([&] { return other->closed; }));
  EXPECT_EQ(other->frames.size(), 2u) << "the frame over the bound was answered";
  EXPECT_EQ(Ask(*peer, InputFrame("Nowhere", 10)), "Nowhere sidErrorSessionNotFound seOK");
}

}  // namespace
}  // namespace ostravix
