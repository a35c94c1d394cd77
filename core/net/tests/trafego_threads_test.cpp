#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/net/trafego.h"
#include "platform/tick_clock.h"

using namespace ostravix;

namespace {

TEST(TrafegoThreadsTest, SocketsOfManyThreadsCountIntoOnePair) {
  FakeTickClock clock(0);
  ScopedTickClock installed(clock);
  TTrafego counters;
  std::vector<std::thread> sockets;
  for (int t = 0; t < 4; ++t) {
    sockets.emplace_back([&] {
      for (int i = 0; i < 5000; ++i) {
        counters.IncInputTraffic(3);
        counters.IncOutputTraffic(1);
        if (i % 100 == 0) counters.GetInputTraffic();
      }
    });
  }
  for (auto& s : sockets) s.join();
  clock.Advance(2000);
  EXPECT_EQ(counters.GetInputTraffic(), 4 * 5000 * 3 / 2);
  EXPECT_EQ(counters.GetOutputTraffic(), 4 * 5000 / 2);
}

TEST(TrafegoThreadsTest, SocketsCountingWhileTheProcessCountersAreFreed) {
  // Sockets count from their own threads at any moment, also while the finalization frees
  // the counters: a count lands in the counters or is dropped, never in freed memory.
  ASSERT_EQ(TrafegoCounters(), nullptr);
  std::atomic<bool> stop{false};
  std::vector<std::thread> sockets;
  for (int t = 0; t < 4; ++t) {
    sockets.emplace_back([&] {
      while (!stop.load()) {
        CountInputTraffic(10);
        CountOutputTraffic(1);
      }
    });
  }
  for (int round = 0; round < 300; ++round) {
    CreateTrafegoCounters();
    std::this_thread::yield();
    FreeTrafegoCounters();
  }
  stop = true;
  for (auto& s : sockets) s.join();
  EXPECT_EQ(TrafegoCounters(), nullptr);
}

}  // namespace
