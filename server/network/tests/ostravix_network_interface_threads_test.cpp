#include "server/network/ostravix_network_interface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "server/network/tests/network_sessions_fixture.h"

namespace ostravix {
namespace {

using namespace testing_support;

using NetworkInterfaceThreadsTest = NetworkSessionsFixture;

TEST_F(NetworkInterfaceThreadsTest, TwoSessionsStreamOnOneConnectionWhilePingsGoOut) {
  auto peer = LoggedIn(aalControl);
  EXPECT_EQ(Ask(*peer, Create("A", TAnalyticsEngineConfigurationDataQuorvane())), "A crcOK seOK");
  EXPECT_EQ(Ask(*peer, Create("B", TAnalyticsEngineConfigurationDataQuorvane())), "B crcOK seOK");
  constexpr int kRounds = 40;
  // Every turn reports objects, counters, zones and an event before its answer: large
  // frames from two workers at once.
  for (int i = 0; i < 2 * kRounds; ++i) script_.QueueEngine({aeOK, false, false, true});
  int answers = 0;
  for (int round = 0; round < kRounds; ++round) {
    peer->Send(InputFrame("A", 2000) + InputFrame("B", 2000));
    for (int p = 0; p < 3; ++p) Interface().KeepAlive();
    ASSERT_TRUE(PumpUntil([&] {
      int n = 0;
      for (const ReceivedFrame& f : peer->frames) n += f.Name == "TCommCommandAnalyticsSessionInputDataResponse";
      return n >= answers + 2;
    }));
    answers += 2;
  }
  ASSERT_TRUE(PumpUntil([&] { return peer->pings == 3 * kRounds; }));
  // Each frame decoded (TestPeer fails the test on bytes that are not a frame), and every
  // answer is sidOK for one of the two names.
  for (const ReceivedFrame& f : peer->frames) {
    if (f.Name != "TCommCommandAnalyticsSessionInputDataResponse") continue;
    EXPECT_EQ(f.Text("ResponseCode"), "sidOK");
    EXPECT_TRUE(f.Text("Name") == "A" || f.Text("Name") == "B");
  }
  EXPECT_FALSE(peer->closed);
}

TEST_F(NetworkInterfaceThreadsTest, TheInterfaceMayGoWhileAnEngineHoldsATurn) {
  auto peer = LoggedIn(aalControl);
  EXPECT_EQ(Ask(*peer, Create("A", TAnalyticsEngineConfigurationDataQuorvane())), "A crcOK seOK");
  script_.QueueEngine({aeOK, false, true, true});
  peer->Send(InputFrame("A", 100));
  ASSERT_TRUE(PumpUntil([&] { return script_.Pictures().size() == 1; }));
  ASSERT_TRUE(script_.WaitUntilHeld());
  // The release comes while the destruction waits for the turn; the turn's results go to
  // a socket that is still there.
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    script_.Release();
  });
  server_->StopNetworkInterface();
  releaser.join();
  EXPECT_EQ(server_->NetworkInterface(), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return peer->closed; }));
}

}  // namespace
}  // namespace ostravix
