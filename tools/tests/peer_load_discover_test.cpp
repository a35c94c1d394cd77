// The load verb against three real daemons, each in a network namespace of its own, joined
// by a bridge in a fourth namespace where the load runs: it hears every server's
// announcement, spreads its connections over them and gets an answer for every frame; then
// loads one of them with H.264 units.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/config/config.h"
#include "core/protocol/services_announcement_server.h"
#include "core/tests/private_network.h"
#include "platform/tests/loop_thread.h"
#include "platform/tests/temp_registry.h"
#include "server/tests/program_process.h"
#include "tools/peer/peer_run.h"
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

TEST(PeerLoadDiscover, SpreadsSessionsOverEveryServerHeardAndAccountsForEveryFrame) {
  TempRegistry registry;
  {
    TConfig announcement;
    announcement.Open(kServicesAnnouncementKey, true);
    announcement.WriteBoolean("Activate", true);
  }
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

}  // namespace
}  // namespace ostravix::peer
