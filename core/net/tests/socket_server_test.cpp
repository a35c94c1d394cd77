/*
 * Tests how TSocketServer listens, accepts and sets up sockets, and how TBaseSocket deals with
 * socket pools, all on this thread's message loop. EchoServer records accepted sockets and
 * disconnects, and its accepted sockets echo their data. ConnectedClient returns a TTCPSocket that
 * it has connected by pumping until the connect event arrives. Tests that change process-wide
 * state put it back at the end: the Nagle setting, or the tick clock and traffic counters.
 * RecordingPool logs the calls a pooled socket makes, so their order can be checked.
 */
#include "core/net/socket_server.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <memory>
#include <string>
#include <vector>

#include "core/net/base_socket.h"
#include "core/config/tcpip_config.h"
#include "core/net/trafego.h"
#include "platform/socket_address.h"
#include "platform/tests/socket_test_support.h"
#include "platform/tick_clock.h"

using namespace ostravix;
using ostravix::testing_support::DrainLoop;
using ostravix::testing_support::PumpUntil;

namespace {

// A failing getsockopt leaves value at 0, which reads as false.
bool HasNoDelay(const AsyncSocket& socket) {
  int value = 0;
  socklen_t length = sizeof value;
  getsockopt(socket.Handle(), IPPROTO_TCP, TCP_NODELAY, &value, &length);
  return value != 0;
}

// A server whose accepted sockets echo what they receive.
class EchoServer {
public:
  // Accepted sockets echo in blocks of up to 64 KiB, reading until Receive returns 0 or less.
  EchoServer() {
    server.OnClientConnect = [this](AsyncSocketServer*, AsyncSocket* c, uint16_t) {
      accepted.push_back(c);
      c->OnDataAvailable = [](DataSocket* s, uint16_t) {
        char block[65536];
        int n;
        while ((n = s->Receive(block, sizeof block)) > 0) s->Send(block, n);
      };
    };
    server.OnClientDisconnect = [this](AsyncSocketServer*, AsyncSocket*, uint16_t) { ++disconnects; };
  }
  // The destructor body runs before the members are destroyed, so queued events still find the
  // server and the vector in place.
  ~EchoServer() { DrainLoop(); }

  TSocketServer server;
  std::vector<AsyncSocket*> accepted;
  int disconnects = 0;
};

// A TTCPSocket that connects without a lookup thread.
std::unique_ptr<TTCPSocket> ConnectedClient(const std::string& addr, uint16_t port) {
  // With ResolveByThread false, the connect takes no lookup thread, so the tests need not wait for
  // lookups.
  auto client = std::make_unique<TTCPSocket>();
  client->Addr = addr;
  client->Port = std::to_string(port);
  client->ResolveByThread = false;
  bool connected = false;
  // connected is a local captured by reference; the handler is cleared before returning so that it
  // cannot write to it after this function ends.
  client->OnSessionConnected = [&](TBaseSocket*, uint16_t e) { connected = e == 0; };
  client->Connect();
  EXPECT_TRUE(PumpUntil([&] { return connected; }));
  client->OnSessionConnected = nullptr;
  return client;
}

TEST(SocketServerTest, ListensOnBothFamiliesAndOnTheTlsPortOnlyWhenGiven) {
  EchoServer echo;
  echo.server.Port = 0;
  echo.server.StartListen();
  const int families = IPv6Available() ? 2 : 1;
  ASSERT_EQ(echo.server.ListenerCount(), families);
  EXPECT_EQ(echo.server.ListenerEndpoint(0).Addr, "0.0.0.0");
  EXPECT_FALSE(echo.server.ListenerEndpoint(0).Tls);
  if (families == 2) {
    EXPECT_EQ(echo.server.ListenerEndpoint(1).Addr, "::");
  }

  // Each family's listener is reached on its own port, read from ListenerPort.
  auto v4 = ConnectedClient("127.0.0.1", echo.server.ListenerPort(0));
  ASSERT_TRUE(PumpUntil([&] { return echo.accepted.size() == 1; }));
  if (families == 2) {
    auto v6 = ConnectedClient("::1", echo.server.ListenerPort(1));
    ASSERT_TRUE(PumpUntil([&] { return echo.accepted.size() == 2; }));
    EXPECT_EQ(echo.accepted[1]->GetPeerAddr(), "::1");
  }
  echo.server.Close();
}

// After the server's side has closed three connections, a new StartListen on the same port must
// bind despite their TIME_WAIT entries and must keep that port.
TEST(SocketServerTest, ListensAgainOnTheSamePortRightAfterItsConnectionsClosed) {
  EchoServer echo;
  echo.server.StartListen();
  const uint16_t port = echo.server.ListenerPort(0);
  std::vector<std::unique_ptr<TTCPSocket>> clients;
  for (int i = 0; i < 3; ++i) clients.push_back(ConnectedClient("127.0.0.1", port));
  ASSERT_TRUE(PumpUntil([&] { return echo.accepted.size() == 3; }));
  // The server closes first, so its side of each connection lingers in TIME_WAIT.
  for (AsyncSocket* c : echo.accepted) c->Close();
  // The disconnect events are awaited first, so every connection has really ended before the
  // listener closes.
  ASSERT_TRUE(PumpUntil([&] { return echo.disconnects == 3; }));
  echo.server.Close();
  EXPECT_FALSE(echo.server.Listening());

  echo.server.Port = port;
  ASSERT_NO_THROW(echo.server.StartListen());
  EXPECT_EQ(echo.server.ListenerPort(0), port);
  auto again = ConnectedClient("127.0.0.1", port);
  ASSERT_TRUE(PumpUntil([&] { return echo.accepted.size() == 4; }));
}

// Both the accepted socket and the client get TCP_NODELAY exactly when UseNagleAlgorithm is off;
// each setting runs with a fresh server, and the saved value is restored after the loop.
TEST(SocketServerTest, AcceptedSocketsGetNoDelayUnlessTheNagleSettingIsOn) {
  const bool saved = TCPIPConfig().UseNagleAlgorithm;
  for (bool nagle : {false, true}) {
    TCPIPConfig().UseNagleAlgorithm = nagle;
    EchoServer echo;
    echo.server.StartListen();
    auto client = ConnectedClient("127.0.0.1", echo.server.ListenerPort(0));
    ASSERT_TRUE(PumpUntil([&] { return echo.accepted.size() == 1; }));
    EXPECT_EQ(HasNoDelay(*echo.accepted[0]), !nagle);
    EXPECT_EQ(HasNoDelay(*client->RawSocket()), !nagle);
    client.reset();
  }
  TCPIPConfig().UseNagleAlgorithm = saved;
}

// The ClientClass factory makes each accepted socket: it is called once for the one connection,
// and what the server hands out is the factory's type.
TEST(SocketServerTest, TheClientClassMakesTheAcceptedSockets) {
  struct MyClient : TServerSocketClient {};
  EchoServer echo;
  int made = 0;
  echo.server.ClientClass = [&] {
    ++made;
    return std::make_unique<MyClient>();
  };
  echo.server.StartListen();
  auto client = ConnectedClient("127.0.0.1", echo.server.ListenerPort(0));
  ASSERT_TRUE(PumpUntil([&] { return echo.accepted.size() == 1; }));
  EXPECT_EQ(made, 1);
  EXPECT_NE(dynamic_cast<MyClient*>(echo.accepted[0]), nullptr);
}

// The test is skipped when counters already exist, since it makes, reads and frees the
// process-wide ones.
TEST(SocketServerTest, TrafficCountersMatchTheBytesEchoed) {
  if (TrafegoCounters()) GTEST_SKIP() << "the process-wide counters are in use";
  // The fake clock starts at 1000 and is installed before the counters are made; the Advance(2000)
  // below provides the 2 s over which the rates are read.
  FakeTickClock clock(1000);
  ScopedTickClock installed(clock);
  CreateTrafegoCounters();
  {
    EchoServer echo;
    echo.server.StartListen();
    auto client = ConnectedClient("127.0.0.1", echo.server.ListenerPort(0));
    TBuffer received;
    client->OnDataAvailable = [&](TBaseSocket* s, uint16_t) { static_cast<TTCPSocket*>(s)->Receive(&received); };
    const std::string payload(123457, 'e');
    ASSERT_EQ(client->SendStr(payload), int(payload.size()));
    ASSERT_TRUE(PumpUntil([&] { return received.GetSize() == int(payload.size()); }));
    // The client is freed and the server drained at the end of the scope, so every byte has been
    // counted before the clock moves.
    client.reset();
  }
  // Both ends count: the server reads and writes the payload once, the client too. Over
  // 2 s that is the payload's size per second each way.
  clock.Advance(2000);
  EXPECT_EQ(TrafegoCounters()->GetInputTraffic(), 123457);
  EXPECT_EQ(TrafegoCounters()->GetOutputTraffic(), 123457);
  // The counters are freed so that later tests find none.
  FreeTrafegoCounters();
}

// The kernel receive buffer is set to 1 MiB so all 150000 bytes can wait there; a single Receive
// into a TBuffer must then take all of them at once, placed after what the buffer already held.
TEST(TCPSocketTest, OneReceivePassTakesAllWaitingBytesStraightIntoTheBuffer) {
  EchoServer echo;
  echo.server.StartListen();
  auto client = ConnectedClient("127.0.0.1", echo.server.ListenerPort(0));
  ASSERT_TRUE(PumpUntil([&] { return echo.accepted.size() == 1; }));
  // With the echo handler removed, nothing flows back from the client.
  echo.accepted[0]->OnDataAvailable = nullptr;  // the server only sends, here
  client->SetRcvBufSize(1 << 20);
  const std::string payload(150000, 'r');
  echo.accepted[0]->SendStr(payload);
  // The bytes wait in the client's socket until the receive pass below.
  ASSERT_TRUE(PumpUntil([&] { return echo.accepted[0]->BufferedSendBytes() == 0; }));
  int available = 0;
  // FIONREAD is polled up to 1000 times, running one turn of the loop between polls, until the
  // client's descriptor holds all 150000 bytes.
  for (int i = 0; i < 1000 && available < 150000; ++i) {
    ioctl(client->RawSocket()->Handle(), FIONREAD, &available);
    if (available < 150000) MessageLoop::Current().RunOnce(1);
  }
  ASSERT_EQ(available, 150000);

  // Read into the buffer's own room, appended behind what it held.
  TBuffer buffer;
  buffer.AppendBuffer("old", 3);
  EXPECT_EQ(client->Receive(&buffer), 150000);
  ASSERT_EQ(buffer.GetSize(), 150003);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.Data()), 3), "old");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.Data()) + 3, 150000), payload);
  EXPECT_EQ(client->Receive(&buffer), 0);  // nothing waits any more
}

// A pool that records what it is asked and makes plain raw sockets.
class RecordingPool : public TThreadedSocketPool {
public:
  // GetSocket allocates plain raw sockets, and DestroySocket deletes them and nulls the caller's
  // pointer; the other calls only record their names.
  TRawSocket* GetSocket() override {
    requests.push_back("get");
    return new TRawSocket();
  }
  void ConnectSocket(TRawSocket*) override { requests.push_back("connect"); }
  void DisconnectSocket(TRawSocket*, bool) override { requests.push_back("disconnect"); }
  void ListenSocket(TRawSocket*, bool) override { requests.push_back("listen"); }
  void DestroySocket(TRawSocket*& Socket) override {
    requests.push_back("destroy");
    delete Socket;
    Socket = nullptr;
  }
  std::vector<std::string> requests;
};

// Any pool object other than a threaded socket pool makes the constructor throw
// EInvalidSocketPoolClass with the message checked below.
TEST(BaseSocketTest, OnlyAThreadedSocketPoolIsAccepted) {
  struct NotAPool : TSocketPoolObject {} other;
  EXPECT_THROW({ TBaseSocket s(&other); }, EInvalidSocketPoolClass);
  try {
    TBaseSocket s(&other);
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Invalid socket pool class");
  }
  RecordingPool pool;
  EXPECT_NO_THROW({ TBaseSocket s(&pool); });
}

// Connect asks for a socket and then to connect it, and Close asks to disconnect and then to
// destroy it. The second Connect starts over with get and connect. At the end of the scope only
// destroy follows, with no disconnect. ConnectSocket only records the call, so port 1 is never
// really tried.
TEST(BaseSocketTest, APooledSocketAsksItsPoolForEverything) {
  RecordingPool pool;
  {
    TBaseSocket socket(&pool);
    socket.Addr = "127.0.0.1";
    socket.Port = "1";
    socket.Connect();
    EXPECT_EQ(socket.RawSocket()->Pending.Addr, "127.0.0.1");
    socket.Close();
    EXPECT_TRUE(socket.Closing());
    socket.Connect();
    EXPECT_FALSE(socket.Closing());
  }
  EXPECT_EQ(pool.requests, (std::vector<std::string>{"get", "connect", "disconnect", "destroy", "get",
                                                     "connect", "destroy"}));
}

// Without a raw socket, Receive returns 0, both sends return -1, and Close does nothing, so
// Closing stays false.
TEST(BaseSocketTest, WithoutARawSocketNothingIsReadOrSent) {
  TBaseSocket socket;
  char byte;
  EXPECT_EQ(socket.Receive(&byte, 1), 0);
  EXPECT_EQ(socket.Send("x", 1), -1);
  EXPECT_EQ(socket.SendStr("x"), -1);
  EXPECT_EQ(socket.State(), ssClosed);
  socket.Close();
  EXPECT_FALSE(socket.Closing());
}

}  // namespace
