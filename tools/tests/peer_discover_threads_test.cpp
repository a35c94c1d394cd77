// Ranking the servers heard: figures no server can give, and the side-by-side asking of
// every candidate within one answer timeout, against stand-in servers on loopback. The
// whole road from forged announcements to the load run's exit code is in
// peer_load_discover_test.cpp.
#include "tools/peer/peer_discover.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <vector>

#include "tools/tests/fake_analytics_server.h"

namespace ostravix::peer {
namespace {

TEST(PeerDiscoverTest, HealthFiguresNoServerGivesAreImpossible) {
  struct Case {
    const char* name;
    double load;
    int32_t cpu;
    int32_t connections;
    const char* why;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"idle", 0, 0, 1, ""},
      {"busy", 100, 100, 4096, ""},
      {"a negative load", -1, 5, 1, "an impossible load -1.000000"},
      {"a load over 100", 100.5, 5, 1, "an impossible load 100.500000"},
      {"a load that is no number", nan, 5, 1, "an impossible load nan"},
      {"a negative CPU usage", 5, -1, 1, "an impossible CPU usage -1"},
      {"a CPU usage over 100", 5, 101, 1, "an impossible CPU usage 101"},
      {"no connection, though the asker is one", 5, 5, 0, "an impossible connection count 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCommCommandOstravixHealth health;
    health.ServerHealth.AverageGlobalCPUUsage = c.load;
    health.ServerHealth.GlobalCPUUsage = c.cpu;
    health.ServerInfo.Usage.TotalConnections = c.connections;
    EXPECT_EQ(ImpossibleHealth(health), c.why);
  }
}

// A loopback port that accepts connections (the kernel's backlog does) and never says a word.
class SilentPort {
public:
  SilentPort() { fd_ = test::ListenOnLoopback(port_); }
  ~SilentPort() { close(fd_); }
  SilentPort(const SilentPort&) = delete;
  SilentPort& operator=(const SilentPort&) = delete;
  uint16_t Port() const { return port_; }

private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

// A loopback port nobody listens on.
uint16_t ClosedPort() {
  uint16_t port = 0;
  close(test::ListenOnLoopback(port));
  return port;
}

test::TFakeAnalyticsServer::TSettings Answering(double Load, int32_t Connections = 1) {
  test::TFakeAnalyticsServer::TSettings settings;
  settings.Health.AverageGlobalCPUUsage = Load;
  settings.TotalConnections = Connections;
  return settings;
}

TEST(PeerDiscoverTest, EveryServerIsAskedSideBySideAndOnlyPossibleAnswersAreRanked) {
  constexpr auto kTimeout = std::chrono::seconds(2);
  constexpr int kSilent = 6;
  std::vector<std::unique_ptr<SilentPort>> silent;
  std::vector<TDiscoveredServer> heard;
  for (int i = 0; i < kSilent; ++i) {
    silent.push_back(std::make_unique<SilentPort>());
    heard.push_back({"127.0.0.1", silent.back()->Port()});
  }
  test::TFakeAnalyticsServer busy(Answering(30)), lying(Answering(-1)), light(Answering(10)),
      alone(Answering(5, 0));
  for (const auto* fake : {&busy, &lying, &light, &alone}) heard.push_back({"127.0.0.1", fake->Port()});
  heard.push_back({"127.0.0.1", ClosedPort()});

  std::ostringstream err;
  const auto start = TPeerClock::now();
  const std::vector<TDiscoveredServer> ranked = RankByLoad(heard, kTimeout, err);
  const auto took = TPeerClock::now() - start;

  // Least loaded first, of those whose answers a server can give.
  ASSERT_EQ(ranked.size(), 2u) << err.str();
  EXPECT_EQ(ranked[0].Port, light.Port());
  EXPECT_EQ(ranked[0].Load, 10);
  EXPECT_EQ(ranked[1].Port, busy.Port());
  // The silent ports took one answer timeout together, not one each.
  EXPECT_LT(took, 2 * kTimeout) << "asked one after another";
  // Nine left out: the first eight named, with why, and the rest counted.
  const std::string text = err.str();
  EXPECT_NE(text.find(":" + std::to_string(lying.Port()) + " left out: an impossible load -1"), std::string::npos) << text;
  EXPECT_NE(text.find(":" + std::to_string(alone.Port()) + " left out: an impossible connection count 0"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("left out: no login challenge"), std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 9) << text;
  EXPECT_NE(text.find("1 more servers heard left out"), std::string::npos) << text;
}

TEST(PeerDiscoverTest, MoreServersThanAreAskedAtOnceStillTakeOneTimeout) {
  // An answering server, then twice as many silent ports as are asked at once: those not
  // reached before the bound are left out, and the search still ends at it.
  constexpr auto kTimeout = std::chrono::seconds(2);
  std::vector<std::unique_ptr<SilentPort>> silent;
  std::vector<TDiscoveredServer> heard;
  test::TFakeAnalyticsServer server(Answering(20));
  heard.push_back({"127.0.0.1", server.Port()});
  for (size_t i = 0; i < 2 * kProbesAtOnce; ++i) {
    silent.push_back(std::make_unique<SilentPort>());
    heard.push_back({"127.0.0.1", silent.back()->Port()});
  }
  std::ostringstream err;
  const auto start = TPeerClock::now();
  const std::vector<TDiscoveredServer> ranked = RankByLoad(heard, kTimeout, err);
  EXPECT_LT(TPeerClock::now() - start, 2 * kTimeout);
  ASSERT_EQ(ranked.size(), 1u) << err.str();
  EXPECT_EQ(ranked[0].Port, server.Port());
  EXPECT_NE(err.str().find("ostravix-peer: " + std::to_string(2 * kProbesAtOnce - kNamedLeftOut) +
                           " more servers heard left out"),
            std::string::npos)
      << err.str();
}

}  // namespace
}  // namespace ostravix::peer
