/*
 * Tests the raw socket and TTCPSocket against a loopback echo server, driven by this thread's
 * message loop. Name lookups run on lookup threads, and their results come back as events on the
 * thread that pumps the loop. Each test pumps with PumpUntil until the expected events arrive. It
 * then waits until every lookup has ended, so none outlives the sockets it was started for.
 * Listening gives an echo server on a port the system picks, and BoundPort gives a port the tests
 * expect to refuse connections.
 */
#include "core/net/raw_socket.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/net/base_socket.h"
#include "core/net/dns_lookup.h"
#include "core/net/socket_server.h"
#include "platform/socket_errors.h"
#include "platform/tests/socket_test_support.h"

using namespace ostravix;
using ostravix::testing_support::BoundPort;
using ostravix::testing_support::DrainLoop;
using ostravix::testing_support::PumpUntil;

namespace {

// Every lookup started by the test has delivered its result and ended.
void WaitForLookups() { ASSERT_TRUE(PumpUntil([] { return TDnsLookup::LiveCount() == 0; })); }

struct Listening {
  Listening() {
    // Every accepted socket is recorded and echoes what it gets; the handler loops until Receive
    // returns 0 or less, so one event empties everything that waits.
    server.OnClientConnect = [this](AsyncSocketServer*, AsyncSocket* c, uint16_t) {
      accepted.push_back(c);
      c->OnDataAvailable = [](DataSocket* s, uint16_t) {
        char block[4096];
        int n;
        while ((n = s->Receive(block, sizeof block)) > 0) s->Send(block, n);
      };
    };
    server.Endpoints = {{"127.0.0.1", "0", false}};
    server.Listen();
  }
  // DrainLoop runs the events the close queued while accepted and the handlers that capture this
  // are still alive.
  ~Listening() {
    server.Close();
    DrainLoop();
  }
  std::string Port() const { return std::to_string(server.ListenerPort(0)); }
  TSocketServer server;
  std::vector<AsyncSocket*> accepted;
};

// Connect returns at once with the socket connecting; the empty host's failure arrives only
// through the loop, as sckHostNotFound, on the thread that pumps, and leaves the socket closed.
TEST(RawSocketThreadsTest, AnEmptyHostIsReportedAsNotFoundOnTheOwnerThread) {
  TRawSocket socket;
  socket.Pending.Addr = "";
  socket.Pending.Port = "8610";
  std::vector<uint16_t> events;
  std::thread::id ranOn;
  socket.OnSessionConnected = [&](AsyncSocket*, uint16_t e) {
    events.push_back(e);
    ranOn = std::this_thread::get_id();
  };
  socket.Connect();
  EXPECT_EQ(socket.State(), ssConnecting);
  // The event can only arrive while this thread runs its loop, which PumpUntil does.
  ASSERT_TRUE(PumpUntil([&] { return !events.empty(); }));
  EXPECT_EQ(events, std::vector<uint16_t>{sckHostNotFound});
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_EQ(socket.State(), ssClosed);
  WaitForLookups();
}

// The first connect reports 0 and ssConnected; the same object, closed and pointed at the refusing
// port, then reports sckConnectionRefused as its second event.
TEST(RawSocketThreadsTest, AResolvedAddressIsConnectedAndRefusalsKeepTheirNumber) {
  Listening listening;
  BoundPort refusing;
  TRawSocket socket;
  std::vector<uint16_t> events;
  socket.OnSessionConnected = [&](AsyncSocket*, uint16_t e) { events.push_back(e); };
  socket.Pending.Addr = "127.0.0.1";
  socket.Pending.Port = listening.Port();
  socket.Connect();
  // Both sides are awaited, because the client's event and the server's accept can arrive in
  // either order.
  ASSERT_TRUE(PumpUntil([&] { return !events.empty() && listening.accepted.size() == 1; }));
  EXPECT_EQ(events, std::vector<uint16_t>{0});
  EXPECT_EQ(socket.State(), ssConnected);
  EXPECT_EQ(socket.FUID, reinterpret_cast<uintptr_t>(&socket));

  // Pending.Addr is left as it was; only the port changes before the second Connect.
  socket.Close();
  socket.Pending.Port = refusing.Text();
  socket.Connect();
  ASSERT_TRUE(PumpUntil([&] { return events.size() == 2; }));
  EXPECT_EQ(events[1], sckConnectionRefused);
  WaitForLookups();
}

// Each socket starts a lookup and is closed or destroyed before the result can arrive; neither may
// report an event or reach the server.
TEST(RawSocketThreadsTest, ASocketClosedOrFreedDuringItsLookupNeverConnects) {
  Listening listening;
  int events = 0;
  TRawSocket closed;
  closed.OnSessionConnected = [&](AsyncSocket*, uint16_t) { ++events; };
  closed.Pending.Addr = "127.0.0.1";
  closed.Pending.Port = listening.Port();
  closed.Connect();
  closed.Close();
  EXPECT_EQ(closed.State(), ssClosed);
  {
    TRawSocket freed;
    freed.OnSessionConnected = [&](AsyncSocket*, uint16_t) { ++events; };
    freed.Pending.Addr = "127.0.0.1";
    freed.Pending.Port = listening.Port();
    freed.Connect();
  }
  // Lookup results must be delivered, and the tasks they queue must run, before the counts are
  // checked; otherwise the check could pass only because nothing had arrived yet.
  WaitForLookups();
  DrainLoop();
  EXPECT_EQ(events, 0);
  EXPECT_TRUE(listening.accepted.empty());
}

// A second Connect on a connected TTCPSocket gives it a new connection: the server accepts twice
// and both connects report 0. No close event comes for the first connection, and data then flows
// over the second.
TEST(BaseSocketThreadsTest, AReconnectLeavesTheEarlierConnectionsEventsBehind) {
  Listening listening;
  TTCPSocket socket;
  socket.Addr = "127.0.0.1";
  socket.Port = listening.Port();
  std::vector<uint16_t> connected;
  int closedEvents = 0;
  std::string received;
  socket.OnSessionConnected = [&](TBaseSocket*, uint16_t e) { connected.push_back(e); };
  socket.OnSessionClosed = [&](TBaseSocket*, uint16_t) { ++closedEvents; };
  socket.OnDataAvailable = [&](TBaseSocket* s, uint16_t) {
    TBuffer buffer;
    static_cast<TTCPSocket*>(s)->Receive(&buffer);
    received.append(reinterpret_cast<const char*>(buffer.Data()), size_t(buffer.GetSize()));
  };
  socket.Connect();
  ASSERT_TRUE(PumpUntil([&] { return connected.size() == 1 && listening.accepted.size() == 1; }));
  socket.Connect();
  ASSERT_TRUE(PumpUntil([&] { return connected.size() == 2 && listening.accepted.size() == 2; }));
  EXPECT_EQ(connected, (std::vector<uint16_t>{0, 0}));
  // Releasing the first raw socket ended that connection without a word to the object.
  EXPECT_EQ(socket.SendStr("ping"), 4);
  ASSERT_TRUE(PumpUntil([&] { return received == "ping"; }));
  EXPECT_EQ(closedEvents, 0);

  // The close event is delivered inside Close itself, so closedEvents is already 1 on the next
  // line.
  socket.Close();
  EXPECT_TRUE(socket.Closing());
  EXPECT_EQ(closedEvents, 1);
  WaitForLookups();
}

// An exception thrown by OnSessionConnected goes to OnBgException with canClose false, and the
// connection stays up.
TEST(BaseSocketThreadsTest, HandlerExceptionsReachTheObjectAndKeepTheSocketOpen) {
  Listening listening;
  TTCPSocket socket;
  socket.Addr = "127.0.0.1";
  socket.Port = listening.Port();
  std::vector<std::string> caught;
  socket.OnSessionConnected = [](TBaseSocket*, uint16_t) { throw std::runtime_error("handler failed"); };
  socket.OnBgException = [&](TBaseSocket*, const std::exception& e, bool& canClose) {
    EXPECT_FALSE(canClose);
    caught.push_back(e.what());
  };
  socket.Connect();
  ASSERT_TRUE(PumpUntil([&] { return !caught.empty(); }));
  EXPECT_EQ(caught, std::vector<std::string>{"handler failed"});
  EXPECT_EQ(socket.State(), ssConnected);
  socket.Close();
  WaitForLookups();
}

}  // namespace
