#include <gtest/gtest.h>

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

}  // namespace
