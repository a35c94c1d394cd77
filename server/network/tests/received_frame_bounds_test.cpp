// The bounds a received frame meets (its size, the parameters its blocks hold) against the
// largest commands a real client sends: the largest session configurations that one
// session's limits accept (zone_limits.h), and a frame of video of several MiB.
#include <gtest/gtest.h>

#include <time.h>

#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include "core/protocol/command_mapping.h"
#include "core/serialization/param_budget.h"
#include "core/tests/scoped_command_registry.h"
#include "server/network/tests/network_sessions_fixture.h"
#include "server/tests/largest_configuration.h"

namespace ostravix {
namespace {

using namespace testing_support;

// One zone holding as many points as a list may: the largest block an accepted
// configuration reads.
template <class Config>
std::unique_ptr<TAnalyticsEngineConfigurationData> WidestZone() {
  auto config = std::make_unique<Config>();
  config->Data.Zones.Zones.resize(1);
  auto& zone = config->Data.Zones.Zones[0];
  zone.Name = LongestText(kMaxZoneNameLength);
  zone.XWidthRef = 640;
  zone.YHeightRef = 480;
  for (int32_t i = 0; i < kMaxConfigurationEntries; ++i) zone.Points.push_back({i % 640, i * 7 % 480});
  return config;
}

struct LargestCase {
  const char* name;
  std::unique_ptr<TAnalyticsEngineConfigurationData> (*make)();
};

const LargestCase kLargest[] = {
    {"VCA", []() -> std::unique_ptr<TAnalyticsEngineConfigurationData> { return LargestVCAConfiguration(); }},
    {"QRVAnalytics", []() -> std::unique_ptr<TAnalyticsEngineConfigurationData> { return LargestQuorvaneConfiguration(); }},
    {"VCA, one widest zone", WidestZone<TAnalyticsEngineConfigurationDataVCA>},
    {"QRVAnalytics, one widest zone", WidestZone<TAnalyticsEngineConfigurationDataQuorvane>},
};

// What a create-session reads as it is received: its frame decoded and its command made,
// under one budget, as the connection does.
struct Received {
  size_t bytes = 0;
  int64_t parameters = 0, largestBlock = 0;
  std::unique_ptr<TCommCommand> command;
};

Received Receive(const TAnalyticsEngineConfigurationData& Sent) {
  TCommCommandAnalyticsCreateSession create("Cam1", Sent);
  const TBytes frame = EncodeCommandFrame(create);
  TParamBudget budget(std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max());
  String name;
  TCommParams params;
  EXPECT_EQ(DecodeCommandFrameBorrowed(frame.data(), frame.size(), name, params), int64_t(frame.size()));
  Received received{frame.size(), 0, 0, CreateCommandFromName(name, params)};
  received.parameters = budget.Used();
  received.largestBlock = budget.LargestBlock();
  return received;
}

// The budget is sized from these configurations with a margin (so that what a client
// may send is read and answered, not taken for a malformed frame) and bounds what any
// frame costs the service thread, so it must stay near them.
TEST(ReceivedFrameBounds, TheLargestConfigurationsTheLimitsAcceptReadWithinTheBudgetAndSizeIt) {
  ScopedCommandRegistry registry;
  RegisterAnalyticsNetworkCommands();
  int64_t mostParameters = 0, largestBlock = 0;
  for (const LargestCase& c : kLargest) {
    SCOPED_TRACE(c.name);
    const auto sent = c.make();
    const Received received = Receive(*sent);
    const auto* loaded = dynamic_cast<TCommCommandAnalyticsCreateSession*>(received.command.get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->DataLoaded());
    EXPECT_EQ(loaded->Data->Serialize(), sent->Serialize());
    EXPECT_EQ(ZoneLimitsExcess(*loaded->Data), "");
    std::printf("largest %s configuration: %zu bytes, %lld parameters read (bound %lld), the largest block %lld "
                "(bound %lld)\n",
                c.name, received.bytes, (long long)received.parameters, (long long)kDefaultMaxCommandFrameParams,
                (long long)received.largestBlock, (long long)kDefaultMaxCommandBlockParams);
    mostParameters = std::max(mostParameters, received.parameters);
    largestBlock = std::max(largestBlock, received.largestBlock);
  }
  EXPECT_LE(mostParameters * 3 / 2, kDefaultMaxCommandFrameParams) << "at least 1.5 times the largest command";
  EXPECT_LE(kDefaultMaxCommandFrameParams, mostParameters * 3) << "at most 3 times the largest command";
  EXPECT_LE(largestBlock * 3, kDefaultMaxCommandBlockParams) << "at least 3 times its largest block";
  EXPECT_LE(kDefaultMaxCommandBlockParams, largestBlock * 8) << "at most 8 times its largest block";
}

// Takes any VCA configuration, as the scripted engine takes the QRVAnalytics one.
class AcceptingVCAEngine final : public TAnalyticsEngine {
public:
  AcceptingVCAEngine() : TAnalyticsEngine(atVCA) {}
  TAnalyticsEngineError Initialize(const TAnalyticsEngineConfigurationData* Data) override {
    Configuration()->Assign(*Data);
    SetInitialized();
    return aeOK;
  }
  TAnalyticsEngineError InputData(TAnalyticsInputData&) override { return aeOK; }
  void SetCounter(int32_t, uint32_t) override {}
};

double ThreadCpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

using ReceivedFrameBoundsTest = NetworkSessionsFixture;

TEST_F(ReceivedFrameBoundsTest, TheLargestConfigurationsAreAcceptedAndOneStepOverAnyLimitIsRefused) {
  ScopedEngineFactory accepting{atVCA, []() -> std::unique_ptr<TAnalyticsEngine> { return std::make_unique<AcceptingVCAEngine>(); }};
  auto peer = LoggedIn(aalControl);
  for (const LargestCase& c : kLargest) {
    SCOPED_TRACE(c.name);
    const std::string frame = Create(c.name, *c.make());
    // The service thread's work with the peer's on the same thread: an upper bound, printed.
    const double start = ThreadCpuMilliseconds();
    EXPECT_EQ(Ask(*peer, frame), std::string(c.name) + " crcOK seOK");
    std::printf("largest %s create-session: %zu bytes, answered in %.1f ms of the test thread\n", c.name,
                frame.size(), ThreadCpuMilliseconds() - start);
  }
  // Each limit is held by the same check (zone_limits_test.cpp); here, through the
  // connection, one of both engines, one of the VCA engine alone and a list the read
  // refused.
  const auto vca = LargestVCAConfiguration();
  const auto quorvane = LargestQuorvaneConfiguration();
  size_t refused = 0;
  for (const OverLimit& over : OverLimits()) {
    const std::string name = over.name;
    if (name != "a point more" && name != "a counter more" && name != "a zone of more points than a list holds") {
      continue;
    }
    SCOPED_TRACE(name);
    TAnalyticsEngineConfigurationDataVCA changed;
    changed.Assign(*vca);
    over.vca(changed.Data);
    EXPECT_EQ(Ask(*peer, Create("Over", changed)), "Over crcErrorCreatingConfigData seOK");
    ++refused;
    if (!over.quorvane) continue;
    TAnalyticsEngineConfigurationDataQuorvane changedQuorvane;
    changedQuorvane.Assign(*quorvane);
    over.quorvane(changedQuorvane.Data);
    EXPECT_EQ(Ask(*peer, Create("Over", changedQuorvane)), "Over crcErrorCreatingConfigData seOK");
  }
  EXPECT_EQ(refused, 3u);
}

TEST_F(ReceivedFrameBoundsTest, ALargeFrameIsServedAndAFrameOverTheBoundOnlyClosesItsOwnConnection) {
  auto peer = LoggedIn(aalControl);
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
