// The server object's announcement over real multicast, inside a network namespace the
// test makes (loopback only), on a service thread of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "core/tests/private_network.h"
#include "platform/tests/loop_thread.h"
#include "server/service/ostravix.h"
#include "server/tests/service_test_support.h"

namespace ostravix {
namespace {

using namespace testing_support;

// Runs the predicate on the service thread every 5 ms until it holds, giving false once kPatience
// has passed. The listener and the server are read only on that thread, through OnOwner.
bool WaitOn(LoopThread& owner, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!owner.OnOwner(done)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(OstravixAnnouncementThreadsTest, ANewNetworkNameIsHeardAtOnce) {
  LoopThread service;
  // Enters the loopback-only namespace on the service thread, so sockets made there later belong
  // to it. A non-empty result is the reason it failed, and the test is then skipped.
  const std::string refused = service.OnOwner([] { return EnterPrivateNetwork(); });
  if (!refused.empty()) GTEST_SKIP() << "multicast test skipped: " << refused;
  ServerObjectScope scope;
  {
    TConfig announcement;
    announcement.Open(kServicesAnnouncementKey, true);
    announcement.WriteBoolean("Activate", true);
  }
  TOstravixOptions options;
  options.AnnouncementAddresses = {"127.0.0.1"};

  std::unique_ptr<TServicesAnnouncementClient> listener;
  std::unique_ptr<TOstravix> server;
  // The listener and the server are created on the service thread so that their sockets live in
  // the namespace entered above. The listener is started before the server is created.
  service.OnOwner([&] {
    listener = std::make_unique<TServicesAnnouncementClient>(std::vector<String>{"127.0.0.1"});
    listener->StartListening();
    server = std::make_unique<TOstravix>(options);
    return 0;
  });
  // The names heard come back as one string, with a comma after each name.
  const auto heard = [&] { return listener->GetNetworkNames(kAnalyticsServiceName); };
  EXPECT_TRUE(WaitOn(service, [&] { return heard() == "Quorvane Analytics,"; })) << service.OnOwner(heard);

  const TSetConfigResult result = service.OnOwner([&] {
    TOstravixConfig wanted = server->Config();
    wanted.General.Network = "Site B";
    return server->SetConfig(wanted);
  });
  EXPECT_EQ(result, TSetConfigResult::Applied);
  // The earlier name stays heard until it expires.
  EXPECT_TRUE(WaitOn(service, [&] { return heard() == "Quorvane Analytics,Site B,"; })) << service.OnOwner(heard);

  // Both objects are destroyed on their owning thread, server first, before the LoopThread goes
  // away.
  service.OnOwner([&] {
    server.reset();
    listener.reset();
    return 0;
  });
}

}  // namespace
}  // namespace ostravix
