/*
 * Tests the datagram socket on loopback: the buffer sizes it asks for, datagrams sent and
 * answered, traffic counting, and calls made with no raw socket. Listener wraps a socket bound to
 * a port the kernel chose and stores each datagram it receives together with its sender. The tests
 * run the socket loop on the test thread through PumpUntil and DrainLoop.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/net/base_socket.h"
#include "core/net/trafego.h"
#include "platform/tests/socket_test_support.h"
#include "platform/tick_clock.h"

using namespace ostravix;
using ostravix::testing_support::DrainLoop;
using ostravix::testing_support::PumpUntil;

namespace {

// Reads one kernel limit under /proc/sys/net/core, giving 0 if the file cannot be read.
int KernelMaximum(const char* file) {
  std::ifstream in(std::string("/proc/sys/net/core/") + file);
  int value = 0;
  in >> value;
  return value;
}

// A datagram socket listening on a loopback port the kernel chose.
struct Listener {
  Listener() {
    socket.Addr = "127.0.0.1";
    // Assigned from a string: GCC 12 at -O3 warns (-Wrestrict) of an overlap that cannot
    // happen when it inlines the assignment of a one-letter literal here.
    socket.Port = std::string("0");
    // Captures this, so a Listener must stay at the same address while it listens and must not be
    // copied or moved.
    socket.OnDataAvailable = [this](TBaseSocket*, uint16_t) {
      char block[65536];
      SocketAddress from;
      int n;
      while ((n = socket.ReceiveFrom(block, sizeof block, from)) >= 0) {
        datagrams.emplace_back(block, size_t(n));
        senders.push_back(from.Host() + ":" + std::to_string(from.Port()));
      }
    };
    socket.Listen();
  }
  // Reads the port back from the raw socket, because Port still holds "0" while the kernel picked
  // the real one.
  std::string Port() const { return socket.RawSocket()->GetXPort(); }
  TUDPSocket socket;
  std::vector<std::string> datagrams;
  std::vector<std::string> senders;
};

TEST(UDPSocketTest, ListeningAsksForLargeBuffersWhichTheKernelCaps) {
  Listener listener;
  ASSERT_EQ(listener.socket.State(), ssListening);
  const TRawSocket& raw = *listener.socket.RawSocket();
  // The kernel caps buffer requests at rmem_max and wmem_max, so the test expects at least the
  // smaller of the request and the cap.
  EXPECT_GE(raw.RcvBufSize(), std::min(TUDPSocket::kReceiveBufferSize, KernelMaximum("rmem_max")));
  EXPECT_GE(raw.SndBufSize(), std::min(TUDPSocket::kSendBufferSize, KernelMaximum("wmem_max")));
  DrainLoop();
}

TEST(UDPSocketTest, DatagramsGoBothWaysAndCountAsTraffic) {
  // Skipped if the counters already exist, because this test creates and frees them itself and
  // measures them against its own clock.
  if (TrafegoCounters()) GTEST_SKIP() << "the process-wide counters are in use";
  FakeTickClock clock(1000);
  ScopedTickClock installed(clock);
  CreateTrafegoCounters();
  {
    Listener listener;
    TUDPSocket sender;
    sender.Addr = "127.0.0.1";
    sender.Port = listener.Port();
    sender.ResolveByThread = false;
    std::vector<std::string> answers;
    sender.OnDataAvailable = [&](TBaseSocket* s, uint16_t) {
      char block[100];
      int n;
      while ((n = s->Receive(block, sizeof block)) >= 0) answers.emplace_back(block, size_t(n));
    };
    sender.Connect();
    ASSERT_EQ(sender.State(), ssConnected);
    EXPECT_GE(sender.RawSocket()->SndBufSize(), std::min(TUDPSocket::kSendBufferSize, KernelMaximum("wmem_max")));
    EXPECT_EQ(sender.SendStr("first"), 5);
    EXPECT_EQ(sender.SendStr("second!"), 7);
    ASSERT_TRUE(PumpUntil([&] { return listener.datagrams.size() == 2; }));
    EXPECT_EQ(listener.datagrams, (std::vector<std::string>{"first", "second!"}));
    // The listener saw the sender as loopback plus the port the kernel chose for the sender.
    EXPECT_EQ(listener.senders[0], "127.0.0.1:" + sender.RawSocket()->GetXPort());

    // The listener answers the sender's address.
    SocketAddress back;
    ASSERT_TRUE(ParseNumericAddress("127.0.0.1", uint16_t(std::stoi(sender.RawSocket()->GetXPort())), AF_INET, back));
    EXPECT_EQ(listener.socket.SendTo(back, "ok", 2), 2);
    ASSERT_TRUE(PumpUntil([&] { return answers.size() == 1; }));
    EXPECT_EQ(answers[0], "ok");
  }
  // 5 + 7 + 2 bytes went out and came in over 2 s.
  clock.Advance(2000);
  // 14 bytes over 2000 ms give 14 * 1000 / 2000 = 7 per second in each direction.
  EXPECT_EQ(TrafegoCounters()->GetOutputTraffic(), 7);
  EXPECT_EQ(TrafegoCounters()->GetInputTraffic(), 7);
  FreeTrafegoCounters();
  DrainLoop();
}

TEST(UDPSocketTest, NothingIsSentOrReadWithoutARawSocket) {
  TUDPSocket socket;
  char block[4];
  SocketAddress from;
  // With no raw socket, a read returns 0 while a send returns -1.
  EXPECT_EQ(socket.ReceiveFrom(block, sizeof block, from), 0);
  EXPECT_EQ(socket.SendTo(from, "x", 1), -1);
  EXPECT_EQ(socket.Proto, "udp");
}

}  // namespace
