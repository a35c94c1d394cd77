/*
 * Checks that TUDPSocket multicast works end to end inside a private network namespace. A
 * LoopThread enters the namespace and creates a listener joined to a group on the loopback and a
 * sender connected to that group. The test thread sends one datagram through the owner and waits
 * up to 10 s for the listener's callback to count it. Checks, and the sockets' destruction, then
 * happen back on the owner thread.
 */
#include <gtest/gtest.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "core/base_socket.h"
#include "platform/tests/loop_thread.h"

using namespace ostravix;
using ostravix::testing_support::LoopThread;

namespace {

constexpr char kGroup[] = "239.255.86.50";
constexpr char kPort[] = "8650";

// Moves the calling thread into a network namespace of its own, whose loopback interface
// is up and carries multicast; nothing it sends can reach a real network. Empty on
// success, else why not.
std::string EnterPrivateNetwork() {
  if (unshare(CLONE_NEWNET) != 0) return std::string("cannot make a network namespace: ") + std::strerror(errno);
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  const bool ok = ioctl(fd, SIOCGIFFLAGS, &request) == 0 &&
                  (request.ifr_flags |= IFF_UP | IFF_MULTICAST, ioctl(fd, SIOCSIFFLAGS, &request) == 0);
  close(fd);
  return ok ? "" : std::string("cannot bring up loopback multicast: ") + std::strerror(errno);
}

TEST(UDPMulticastThreadsTest, AGroupDatagramReachesTheListenerJoinedOnItsInterface) {
  LoopThread owner;
  // Where making a namespace is not permitted, the test is skipped rather than failed.
  const std::string refused = owner.OnOwner([] { return EnterPrivateNetwork(); });
  if (!refused.empty()) GTEST_SKIP() << "multicast test skipped: " << refused;

  std::atomic<int> received{0};
  std::string payload;
  // Both sockets are made on the owner thread, so they live in its namespace and their callbacks
  // run there.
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
      // Loops until ReceiveFrom answers below 0, so every datagram queued at one notification is
      // counted.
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

  // 19 is the length of "QRVSVC announcement": 6 letters, a space and 12 letters.
  EXPECT_EQ(owner.OnOwner([&] { return sockets.second->SendStr("QRVSVC announcement"); }), 19);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (received.load() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  owner.OnOwner([&] {
    // payload is read on the owner thread that wrote it. The sockets are reset there before owner
    // goes out of scope.
    EXPECT_EQ(received.load(), 1);
    EXPECT_EQ(payload, "QRVSVC announcement");
    sockets.first.reset();
    sockets.second.reset();
    return 0;
  });
}

}  // namespace
