// The load verb against three real daemons, each in a network namespace of its own, joined
// by a bridge in a fourth namespace where the load runs: it hears every server's
// announcement, spreads its connections over them and gets an answer for every frame; then
// loads one of them with H.264 units. And against forged announcements beside one daemon:
// they neither hide it nor win the run.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/config/config.h"
#include "core/protocol/announced_services.h"
#include "core/protocol/services_announcement_server.h"
#include "core/tests/group_sender.h"
#include "core/tests/numbered_name.h"
#include "core/tests/private_network.h"
#include "platform/tests/loop_thread.h"
#include "platform/tests/temp_registry.h"
#include "server/tests/program_process.h"
#include "server/service/ostravix.h"
#include "tools/peer/peer_discover.h"
#include "tools/peer/peer_run.h"
#include "tools/tests/fake_analytics_server.h"
#include "tools/tests/peer_test_h264.h"
#include "tools/tests/peer_test_media.h"

namespace ostravix::peer {
namespace {

using namespace testing_support;

constexpr int kServers = 3;
const std::string kBridge = "ldbr0";

// The first failure of the steps, or "" when all passed.
std::string FirstFailure(std::initializer_list<std::function<std::string()>> Steps) {
  for (const auto& step : Steps) {
    if (std::string failed = step(); !failed.empty()) return failed;
  }
  return "";
}

// The daemons of the test's registry announce themselves.
void SwitchAnnouncementOn() {
  TConfig announcement;
  announcement.Open(kServicesAnnouncementKey, true);
  announcement.WriteBoolean("Activate", true);
}

TEST(PeerLoadDiscover, SpreadsSessionsOverEveryServerHeardAndAccountsForEveryFrame) {
  TempRegistry registry;
  SwitchAnnouncementOn();
  test::TTempFolder frames("ostravix_load_discover");
  for (int i = 0; i < 4; ++i) test::WriteFile(frames / ("f" + std::to_string(i) + ".jpg"), test::MakeJpeg(320, 240, i));

  LoopThread hub;
  std::array<LoopThread, kServers> hosts;
  std::array<std::unique_ptr<Daemon>, kServers> daemons;
  std::string refused = hub.OnOwner([] {
    return FirstFailure({[] { return EnterPrivateNetwork(); },
                         [] { return RunIp("link add " + kBridge + " type bridge mcast_snooping 0"); },
                         [] { return ConfigureLink(kBridge, "10.213.0.1"); }});
  });
  for (int i = 0; i < kServers && refused.empty(); ++i) {
    const std::string hostSide = "ldv" + std::to_string(i);
    const std::string folder = registry.Dir() + "/daemon" + std::to_string(i);
    std::filesystem::create_directories(folder);
    refused = FirstFailure({
        [&] { return hosts[i].OnOwner([] { return EnterPrivateNetwork(); }); },
        [&] {
          const pid_t tid = hosts[i].OnOwner([] { return gettid(); });
          return hub.OnOwner([&] {
            return FirstFailure({[&] { return LinkToPeerNetwork(tid, hostSide, "eth0"); },
                                 [&] { return RunIp("link set " + hostSide + " master " + kBridge + " up"); }});
          });
        },
        [&] {
          return hosts[i].OnOwner([&] {
            const std::string failed = ConfigureLink("eth0", "10.213.0." + std::to_string(11 + i));
            if (failed.empty()) daemons[i] = std::make_unique<Daemon>(folder);
            return failed;
          });
        },
    });
  }
  if (!refused.empty()) GTEST_SKIP() << "the discovery test needs network namespaces and veth links: " << refused;
  for (auto& daemon : daemons) {
    ASSERT_TRUE(daemon->Started());
    ASSERT_EQ(daemon->Notification(), "READY=1") << daemon->Errors();
  }

  // Announcements go out every 5 s, so 8 s hears each server at least once, with room for
  // a busy machine.
  std::ostringstream out, err;
  int code = -1;
  hub.OnOwner([&] {
    std::thread([&] {
      code = PeerMain({"load", "--discover", "8", "--connections", "3", "--sessions", "2", "--fps", "5", "--seconds",
                       "2", "--folder", frames.Path().string()},
                      nullptr, out, err);
    }).join();
    return 0;
  });
  ASSERT_EQ(code, 0) << err.str() << out.str();
  const nlohmann::json summary = nlohmann::json::parse(out.str());
  ASSERT_EQ(summary["servers"].size(), size_t(kServers)) << out.str();
  // A sanitizer daemon that a busy machine holds back replaces a waiting frame with the
  // next one and never answers it; every frame is accounted for all the same, each server
  // answered, and no answer failed.
  for (const auto& server : summary["servers"]) {
    EXPECT_EQ(server["connections"], 1) << server;
    EXPECT_EQ(server["sessions"], 2) << server;
    EXPECT_GT(server["frames_answered"].get<uint64_t>(), 0u) << server;
    EXPECT_LE(server["frames_answered"].get<uint64_t>(), server["frames_sent"].get<uint64_t>()) << server;
  }
  EXPECT_GT(summary["frames_sent"].get<uint64_t>(), 0u);
  EXPECT_EQ(summary["frames_answered"].get<uint64_t>() + summary["frames_unanswered"].get<uint64_t>(),
            summary["frames_sent"].get<uint64_t>())
      << out.str();
  EXPECT_EQ(summary["frames_failed"], 0) << out.str();
  EXPECT_EQ(summary["answers"]["sidOK"], summary["frames_answered"]) << out.str();

  // H.264 units from libx264 into the first server, sampled from /proc over a window
  // after a warm-up: every unit is answered sidOK.
  test::TTempFolder units("ostravix_load_discover_h264");
  ASSERT_EQ(test::MakeH264Folder(units, 10, 5).size(), 10u) << "libx264 is missing";
  std::ostringstream h264Out, h264Err;
  hub.OnOwner([&] {
    std::thread([&] {
      code = PeerMain({"load", "--host", "10.213.0.11", "--port", std::to_string(summary["servers"][0]["port"].get<int>()),
                       "--sessions", "3", "--fps", "10", "--seconds", "1.5", "--warmup", "0.5", "--server-pid",
                       std::to_string(daemons[0]->Pid()), "--folder", units.Path().string()},
                      nullptr, h264Out, h264Err);
    }).join();
    return 0;
  });
  ASSERT_EQ(code, 0) << h264Err.str() << h264Out.str();
  const nlohmann::json h264 = nlohmann::json::parse(h264Out.str());
  EXPECT_GT(h264["frames_sent"].get<uint64_t>(), 0u) << h264Out.str();
  EXPECT_GT(h264["answers"].value("sidOK", 0u), 0u) << h264Out.str();
  // A replaced unit leaves the next ones without their reference, and those are answered as
  // errors; only a run where nothing was replaced must be answered sidOK throughout.
  if (h264["frames_unanswered"] == 0) {
    EXPECT_EQ(h264["answers"]["sidOK"], h264["frames_sent"]) << h264Out.str();
  }
  const nlohmann::json& measured = h264["measured"];
  EXPECT_LE(measured["frames_sent"].get<uint64_t>(), h264["frames_sent"].get<uint64_t>()) << h264Out.str();
  EXPECT_TRUE(measured.contains("server_cpu_seconds")) << h264Out.str();
  EXPECT_EQ(h264["server_process"]["readable"], true) << h264Out.str();
  for (auto& daemon : daemons) EXPECT_EQ(daemon->Stop(SIGTERM), 0) << daemon->Errors();
}

// One analytics service on Port, as a server announces itself.
TBytes Announcement(uint16_t Port) {
  TAnnouncedServicesList one;
  one.Add("Quorvane Analytics", kAnalyticsServiceName, {}, 0, Port);
  return BuildAnnouncementDatagram(kAnnouncementMessage, one);
}

// Forged announcements, sent from loopback sources of their own every 50 ms: one sender
// announcing 1,275 analytics services in five datagrams (its first ports accept and never
// answer), a server that logs in and claims a load of -1, and a service on port 0.
class Forgers {
public:
  Forgers() {
    test::TFakeAnalyticsServer::TSettings liar;
    liar.Health.AverageGlobalCPUUsage = -1;
    liar.Connections = 4;  // enough for a load run, were it chosen
    liar.Address = 0x7F000003;  // 127.0.0.3
    liar_ = std::make_unique<test::TFakeAnalyticsServer>(liar);
    for (int i = 0; i < 8; ++i) silent_.push_back(test::ListenOnLoopback(silentPorts_.emplace_back(), 0x7F000002));
    for (int d = 0; d < 5; ++d) {
      TAnnouncedServicesList flood;
      for (int i = 0; i < 255; ++i) {
        const int n = d * 255 + i;
        flood.Add(NumberedName("Fake ", n), kAnalyticsServiceName, {}, 0,
                  n < int(silentPorts_.size()) ? silentPorts_[size_t(n)] : uint16_t(30000 + n));
      }
      sent_.push_back({"127.0.0.2", BuildAnnouncementDatagram(kAnnouncementMessage, flood)});
    }
    sent_.push_back({"127.0.0.3", Announcement(liar_->Port())});
    sent_.push_back({"127.0.0.4", Announcement(0)});
    thread_ = std::thread([this] {
      std::map<std::string, std::unique_ptr<testing_support::GroupSender>> senders;
      for (const auto& [from, datagram] : sent_) senders.try_emplace(from, std::make_unique<testing_support::GroupSender>(from));
      while (!stop_) {
        for (const auto& [from, datagram] : sent_) senders[from]->Send(datagram);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
  }
  ~Forgers() {
    stop_ = true;
    thread_.join();
    for (const int fd : silent_) close(fd);
  }
  Forgers(const Forgers&) = delete;
  Forgers& operator=(const Forgers&) = delete;

  const test::TFakeAnalyticsServer& Liar() const { return *liar_; }

private:
  std::unique_ptr<test::TFakeAnalyticsServer> liar_;
  std::vector<uint16_t> silentPorts_;
  std::vector<int> silent_;
  std::vector<std::pair<std::string, TBytes>> sent_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(PeerLoadDiscover, ForgedAnnouncementsNeitherHideTheServerNorWinTheRun) {
  TempRegistry registry;
  SwitchAnnouncementOn();
  test::TTempFolder frames("ostravix_load_forged");
  for (int i = 0; i < 2; ++i) test::WriteFile(frames / ("f" + std::to_string(i) + ".jpg"), test::MakeJpeg(320, 240, i));

  LoopThread network;
  const std::string refused = network.OnOwner([] { return EnterPrivateNetwork(); });
  if (!refused.empty()) GTEST_SKIP() << "the discovery test needs a network namespace: " << refused;
  std::unique_ptr<Daemon> daemon;
  std::unique_ptr<Forgers> forgers;
  network.OnOwner([&] {
    daemon = std::make_unique<Daemon>(registry.Dir());
    forgers = std::make_unique<Forgers>();
    return 0;
  });
  ASSERT_TRUE(daemon->Started());
  ASSERT_EQ(daemon->Notification(), "READY=1") << daemon->Errors();

  // The load run in the same network: every frame goes to the daemon, the only server heard
  // that logs in and gives a possible load.
  const auto load = [&](const char* Discover, std::ostringstream& Out, std::ostringstream& Err) {
    int code = -1;
    network.OnOwner([&] {
      std::thread([&] {
        code = PeerMain({"load", "--discover", Discover, "--answer-timeout", "3", "--sessions", "1", "--fps", "5",
                         "--seconds", "1", "--folder", frames.Path().string()},
                        nullptr, Out, Err);
      }).join();
      return 0;
    });
    return code;
  };
  std::ostringstream out, err;
  ASSERT_EQ(load("8", out, err), kPeerExitOk) << err.str() << out.str();
  const nlohmann::json summary = nlohmann::json::parse(out.str());
  ASSERT_EQ(summary["servers"].size(), 1u) << out.str();
  EXPECT_EQ(summary["servers"][0]["host"], "127.0.0.1") << out.str();
  EXPECT_EQ(summary["servers"][0]["port"], kDefaultOstravixTCPPort) << out.str();
  EXPECT_GT(summary["frames_answered"].get<uint64_t>(), 0u) << out.str();
  EXPECT_NE(err.str().find("127.0.0.3:" + std::to_string(forgers->Liar().Port()) + " left out: an impossible load -1"),
            std::string::npos)
      << err.str();
  EXPECT_EQ(err.str().find("127.0.0.4"), std::string::npos) << "port 0 was asked: " << err.str();

  // Without the daemon, nothing heard is a server: the run fails before any frame.
  EXPECT_EQ(daemon->Stop(SIGTERM), 0) << daemon->Errors();
  std::ostringstream aloneOut, aloneErr;
  EXPECT_EQ(load("2", aloneOut, aloneErr), kPeerExitFailed) << aloneErr.str() << aloneOut.str();
  EXPECT_NE(aloneErr.str().find("logged in and gave a possible load"), std::string::npos) << aloneErr.str();
  EXPECT_EQ(nlohmann::json::parse(aloneOut.str())["frames_sent"], 0) << aloneOut.str();
  network.OnOwner([&] {
    forgers.reset();
    return 0;
  });
}

// More senders than are asked at once, each from a loopback address of its own and
// announcing a port there that accepts and never answers, every 250 ms from before the
// daemon's first announcement is heard.
class SilentSenders {
public:
  static constexpr int kSenders = 40;

  SilentSenders() {
    for (int i = 0; i < kSenders; ++i) {
      const uint32_t address = 0x7F00000A + uint32_t(i);  // 127.0.0.10 on
      uint16_t port = 0;
      listeners_.push_back(test::ListenOnLoopback(port, address));
      const std::string from = "127.0.0." + std::to_string(10 + i);
      senders_.push_back({std::make_unique<testing_support::GroupSender>(from), Announcement(port)});
    }
    thread_ = std::thread([this] {
      while (!stop_) {
        for (const auto& [sender, datagram] : senders_) sender->Send(datagram);
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
      }
    });
  }
  ~SilentSenders() {
    stop_ = true;
    thread_.join();
    for (const int fd : listeners_) close(fd);
  }
  SilentSenders(const SilentSenders&) = delete;
  SilentSenders& operator=(const SilentSenders&) = delete;

private:
  std::vector<int> listeners_;
  std::vector<std::pair<std::unique_ptr<testing_support::GroupSender>, TBytes>> senders_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Each server asked gets 2 s of its own: the 32 asked first, all silent, give their
// places back after those 2 s, and the daemon heard after 40 of them is still asked and
// used within the 6 s the whole search has.
TEST(PeerLoadDiscover, ServersThatNeverAnswerHeardFirstDoNotHideTheDaemon) {
  static_assert(SilentSenders::kSenders > int(kProbesAtOnce));
  TempRegistry registry;
  SwitchAnnouncementOn();
  test::TTempFolder frames("ostravix_load_silent");
  test::WriteFile(frames / "f0.jpg", test::MakeJpeg(320, 240, 0));

  LoopThread network;
  const std::string refused = network.OnOwner([] { return EnterPrivateNetwork(); });
  if (!refused.empty()) GTEST_SKIP() << "the discovery test needs a network namespace: " << refused;
  std::unique_ptr<SilentSenders> silent;
  std::unique_ptr<Daemon> daemon;
  network.OnOwner([&] {
    silent = std::make_unique<SilentSenders>();
    daemon = std::make_unique<Daemon>(registry.Dir());
    return 0;
  });
  ASSERT_TRUE(daemon->Started());
  ASSERT_EQ(daemon->Notification(), "READY=1") << daemon->Errors();

  std::ostringstream out, err;
  int code = -1;
  network.OnOwner([&] {
    std::thread([&] {
      code = PeerMain({"load", "--discover", "8", "--answer-timeout", "6", "--fps", "5", "--seconds", "1", "--folder",
                       frames.Path().string()},
                      nullptr, out, err);
    }).join();
    return 0;
  });
  ASSERT_EQ(code, kPeerExitOk) << err.str() << out.str();
  const nlohmann::json summary = nlohmann::json::parse(out.str());
  ASSERT_EQ(summary["servers"].size(), 1u) << out.str();
  EXPECT_EQ(summary["servers"][0]["host"], "127.0.0.1") << out.str();
  EXPECT_GT(summary["frames_answered"].get<uint64_t>(), 0u) << out.str();
  EXPECT_NE(err.str().find("127.0.0.10:"), std::string::npos) << "the silent senders were not heard: " << err.str();
  EXPECT_NE(err.str().find("left out: no login challenge from the server"), std::string::npos) << err.str();
  EXPECT_EQ(daemon->Stop(SIGTERM), 0) << daemon->Errors();
  network.OnOwner([&] {
    silent.reset();
    return 0;
  });
}

}  // namespace
}  // namespace ostravix::peer
