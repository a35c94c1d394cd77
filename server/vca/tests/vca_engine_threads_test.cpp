// The VCA engine's shared pieces under threads: the channel id pool, and counter values sent
// on the service thread while a worker hands pictures to the same channel.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "server/vca/tests/vca_test_support.h"

namespace ostravix {
namespace {

TEST(VCAChannelIdsThreadsTest, ConcurrentRequestsGetDistinctIds) {
  TAnalyticsEngineVCAIDList ids;
  constexpr int kThreads = 6, kEach = 40;
  std::vector<std::vector<int32_t>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) got[size_t(t)].push_back(ids.GetFreeID());
      for (int i = 0; i < kEach; i += 2) ids.Remove(got[size_t(t)][size_t(i)]);
    });
  }
  for (std::thread& t : threads) t.join();
  // An id given back may be handed out again, but never one still held: every id kept is
  // still there, once.
  EXPECT_EQ(ids.Count(), kThreads * kEach / 2);
  for (const auto& g : got) {
    for (size_t i = 1; i < g.size(); i += 2) EXPECT_GE(ids.Locate(g[i]), 0);
  }
}

class VCAEngineThreadsTest : public testing_support::VCAEngineTest {};

TEST_F(VCAEngineThreadsTest, CounterValuesMeetPicturesOnOneChannel) {
  auto config = testing_support::DefaultVCAConfig();
  TAnalyticsVCACounter counter;
  counter.SetDefaults();
  counter.ID = 2;
  config.Counters.Counters = {counter};
  TAnalyticsEngineVCA& engine = Initialized(config);
  int counterReports = 0;
  engine.OnCounters = [&](TAnalyticsEngine*, const TAnalyticsCounterList&) { ++counterReports; };

  std::thread worker([&] {
    auto picture = testing_support::Picture();
    TAnalyticsInputData input{picture.get()};
    for (int i = 0; i < 40; ++i) {
      EXPECT_EQ(engine.InputData(input), aeOK);
      clock.AdvanceSeconds(0.5);
    }
  });
  for (uint32_t v = 0; v < 200; ++v) engine.SetCounter(-1, v);
  worker.join();
  EXPECT_EQ(counterReports, 40 - 10);  // every picture after the learning ones
}

}  // namespace
}  // namespace ostravix
