#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "core/net/base_socket.h"
#include "core/tests/private_network.h"
#include "platform/tests/loop_thread.h"

using namespace ostravix;
using ostravix::testing_support::EnterPrivateNetwork;
using ostravix::testing_support::LoopThread;

namespace {

constexpr char kGroup[] = "239.255.86.50";
constexpr char kPort[] = "8650";

TEST(UDPMulticastThreadsTest, AGroupDatagramReachesTheListenerJoinedOnItsInterface) {
  LoopThread owner;
  // An empty string means the private network was entered; otherwise it holds the reason, which
  // the skip message shows.
  const std::string refused = owner.OnOwner([] { return EnterPrivateNetwork(); });
  if (!refused.empty()) GTEST_SKIP() << "multicast test skipped: " << refused;

  std::atomic<int> received{0};
  std::string payload;
  auto sockets = owner.OnOwner([&] {
    auto listener = std::make_unique<TUDPSocket>();
    listener->Addr = "127.0.0.1";  // the interface to hear
    listener->Port = kPort;
    listener->MultiCast = true;
    listener->MultiCastAddr = kGroup;
    listener->ReuseAddr = true;
    listener->ResolveByThread = false;
    listener->OnDataAvailable = [&](TBaseSocket* s, uint16_t) {
      char block[1500];
      SocketAddress from;
      int n;
      // Reads until ReceiveFrom returns a negative value, draining every queued datagram within
      // one callback.
      while ((n = static_cast<TUDPSocket*>(s)->ReceiveFrom(block, sizeof block, from)) >= 0) {
        payload.assign(block, size_t(n));
        received.fetch_add(1);
      }
    };
    listener->Listen();

    auto sender = std::make_unique<TUDPSocket>();
    sender->LocalAddr = "127.0.0.1";  // the interface to send from
    sender->Addr = kGroup;
    sender->Port = kPort;
    sender->MultiCast = true;
    sender->MultiCastAddr = kGroup;
    sender->ReuseAddr = true;
    sender->ResolveByThread = false;
    sender->Connect();
    return std::make_pair(std::move(listener), std::move(sender));
  });
  ASSERT_EQ(sockets.first->State(), ssListening);
  ASSERT_EQ(sockets.second->State(), ssConnected);

  // SendStr returns the number of bytes sent, 19 for the whole payload.
  EXPECT_EQ(owner.OnOwner([&] { return sockets.second->SendStr("QRVSVC announcement"); }), 19);
  const auto deadline = std::chrono::steady_clock::now() + testing_support::kPatience;
  while (received.load() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  // The checks and the teardown run on the owner thread, where payload is written and where the
  // sockets were made.
  owner.OnOwner([&] {
    EXPECT_EQ(received.load(), 1);
    EXPECT_EQ(payload, "QRVSVC announcement");
    sockets.first.reset();
    sockets.second.reset();
    return 0;
  });
}

}  // namespace
