#include "server/network/ostravix_network_interface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <memory>
#include <thread>
#include <vector>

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

// A stop with several connections' fed sessions: every session stops taking turns before
// the stop waits for the turns running, so that waiting for one connection's turns lets
// no other connection's start (their answers would go nowhere).
TEST_F(NetworkInterfaceThreadsTest, AStopStartsNoTurnOfAnyConnectionAndWaitsOnlyForTheTurnsRunning) {
  TWorkerThreadsScheduler& scheduler = *SessionScheduler();
  const int running = scheduler.ThreadCount();
  // As many sessions on each connection as the scheduler has threads: while the held turns
  // run, sessions of both wait.
  std::vector<std::unique_ptr<TestPeer>> peers;
  std::string frames[2];
  for (int c = 0; c < 2; ++c) {
    peers.push_back(LoggedIn(aalControl));
    for (int i = 0; i < running; ++i) {
      const String name = std::to_string(c) + "/" + std::to_string(i);
      ASSERT_EQ(Ask(*peers.back(), Create(name, TAnalyticsEngineConfigurationDataQuorvane())), name + " crcOK seOK");
      frames[c] += InputFrame(name, 100);
    }
  }
  for (int i = 0; i < running; ++i) script_.QueueEngine({aeOK, false, true});
  peers[0]->Send(frames[0]);
  peers[1]->Send(frames[1]);
  // Every thread in a held turn, and the other sessions' frames in.
  ASSERT_TRUE(PumpUntil(
      [&] { return script_.Pictures().size() == size_t(running) && scheduler.WaitingWorkers() == running; }));
  ASSERT_TRUE(script_.WaitUntilHolding(running));

  std::thread releaser([&] {
    const auto deadline = std::chrono::steady_clock::now() + test::kPatience;
    while (scheduler.WaitingWorkers() > 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (int i = 0; i < running; ++i) script_.Release();
  });
  server_->StopNetworkInterface();
  releaser.join();
  EXPECT_EQ(script_.Decoded().size(), size_t(running)) << "turns started after the stop began";
}

}  // namespace
}  // namespace ostravix
