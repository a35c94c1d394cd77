/*
 * Exercises the event-driven TCP socket and its listening server over loopback, along with the
 * error-code, address and port helpers they use. The fixture starts a server on a system-chosen
 * port in SetUp and counts its accept and disconnect callbacks. Connect() then builds a client and
 * pumps the current thread's message loop until the client's connected event and the server's
 * accept have both happened. A test that needs handlers on the server's side stores them in
 * onAccepted_ before calling Connect(), because the accept callback installs them on the new
 * socket.
 */
#include "platform/async_socket.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "platform/async_socket_server.h"
#include "platform/socket_errors.h"
#include "platform/tests/socket_test_support.h"

using namespace ostravix;
using ostravix::testing_support::BoundPort;
using ostravix::testing_support::DrainLoop;
using ostravix::testing_support::PumpUntil;

namespace {

// Deterministic test bytes. Without the i / 251 term, i * 7 would repeat every 256 bytes. With it,
// byte i + 256 always differs from byte i by 1 or 2 (mod 256), so a duplicated or skipped 256-byte
// stretch shows up in a comparison. Example: i = 251 gives 1757 + 1 = 1758, stored as 222.
std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return bytes;
}

class AsyncSocketTest : public ::testing::Test {
protected:
  void SetUp() override {
    server_ = std::make_unique<AsyncSocketServer>();
    // Port "0" lets the system pick a free port; Connect() reads the real one back with
    // ListenerPort(0).
    server_->Endpoints = {{"127.0.0.1", "0", false}};
    // Keeps the latest accepted socket and runs onAccepted_ at accept time, so a test's handlers
    // are in place for that socket's events.
    server_->OnClientConnect = [this](AsyncSocketServer*, AsyncSocket* c, uint16_t) {
      accepted_ = c;
      ++connects_;
      if (onAccepted_) onAccepted_(c);
    };
    // disconnectError_ begins at 0xFFFF, so a reported code of 0 can be told apart from no report
    // at all.
    server_->OnClientDisconnect = [this](AsyncSocketServer*, AsyncSocket*, uint16_t e) {
      ++disconnects_;
      disconnectError_ = e;
    };
    server_->Listen();
  }

  // The client is destroyed before the server, and the loop is drained afterwards so that this
  // test's pending loop work does not run in the next test.
  void TearDown() override {
    client_.reset();
    server_.reset();
    DrainLoop();
  }

  // A client connected to the server, with the server's side accepted.
  void Connect() {
    // Both are cleared first so the pump below waits for this connection's events; otherwise a
    // second Connect() in the same test would see the previous accept and connected event at once.
    accepted_ = nullptr;
    connectedEvents_.clear();
    client_ = std::make_unique<AsyncSocket>();
    client_->Addr = "127.0.0.1";
    client_->Port = std::to_string(server_->ListenerPort(0));
    client_->OnSessionConnected = [this](AsyncSocket*, uint16_t e) {
      connectedEvents_.push_back(e);
    };
    client_->OnSessionClosed = [this](AsyncSocket*, uint16_t) { ++clientClosed_; };
    client_->OnDataAvailable = [this](DataSocket* s, uint16_t) {
      char block[4096];
      int n;
      while ((n = s->Receive(block, sizeof block)) > 0) clientReceived_.append(block, size_t(n));
    };
    client_->Connect();
    // Both conditions are needed because the client's connected event and the server's accept can
    // come on separate loop passes. Code 0 is success; the refused and timed-out tests below show
    // nonzero codes for failures.
    ASSERT_TRUE(PumpUntil([&] { return !connectedEvents_.empty() && accepted_ != nullptr; }));
    ASSERT_EQ(connectedEvents_[0], 0);
  }

  std::unique_ptr<AsyncSocketServer> server_;
  std::unique_ptr<AsyncSocket> client_;
  std::function<void(AsyncSocket*)> onAccepted_;
  // Not owned here: the server keeps its accepted sockets and frees them itself, as the
  // ClientCount check further down shows.
  AsyncSocket* accepted_ = nullptr;
  int connects_ = 0;
  int disconnects_ = 0;
  uint16_t disconnectError_ = 0xFFFF;
  std::vector<uint16_t> connectedEvents_;
  int clientClosed_ = 0;
  std::string clientReceived_;

  // What the server's side of the next connection gathers. While paused holds, its data
  // events pause receiving instead of reading.
  struct Gathered {
    std::string received;
    int dataEvents = 0;
    int closedEvents = 0;
    // Size of received when the close event ran; it equals the full payload only if every data
    // event came before the close.
    size_t bytesAtClose = 0;
    bool paused = false;
  };
  // The handlers capture g by reference, so g must outlive the accepted socket's events; each test
  // declares it before Connect() and keeps it to the end.
  void GatherOnTheServer(Gathered& g) {
    onAccepted_ = [&g](AsyncSocket* c) {
      c->OnDataAvailable = [&g](DataSocket* s, uint16_t) {
        ++g.dataEvents;
        if (g.paused) {
          // Stops further data events without reading, so the bytes, and any close behind them,
          // stay in the socket until SetReceivePaused(false).
          static_cast<AsyncSocket*>(s)->SetReceivePaused(true);
          return;
        }
        char block[65536];
        int n;
        while ((n = s->Receive(block, sizeof block)) > 0) g.received.append(block, size_t(n));
      };
      c->OnSessionClosed = [&g](AsyncSocket*, uint16_t) {
        ++g.closedEvents;
        g.bytesAtClose = g.received.size();
      };
    };
  }
};

TEST_F(AsyncSocketTest, ConnectsAndExchangesBytesWithoutABanner) {
  std::string serverReceived;
  onAccepted_ = [&](AsyncSocket* c) {
    c->OnDataAvailable = [&](DataSocket* s, uint16_t) {
      char block[64];
      int n;
      while ((n = s->Receive(block, sizeof block)) > 0) serverReceived.append(block, size_t(n));
    };
  };
  Connect();
  EXPECT_EQ(client_->State(), ssConnected);
  EXPECT_EQ(accepted_->State(), ssConnected);
  EXPECT_EQ(connects_, 1);
  // The accepted side's peer port equals the client's local port as GetXPort reports it, so both
  // ends describe the same connection.
  EXPECT_EQ(accepted_->GetPeerPort(), client_->GetXPort());

  EXPECT_EQ(client_->SendStr("hello"), 5);
  ASSERT_TRUE(PumpUntil([&] { return serverReceived == "hello"; }));
  EXPECT_TRUE(clientReceived_.empty()) << "the server sent something of its own";
  EXPECT_EQ(accepted_->SendStr("world"), 5);
  ASSERT_TRUE(PumpUntil([&] { return clientReceived_ == "world"; }));
}

TEST_F(AsyncSocketTest, EveryByteSentBeforeThePeerClosedArrivesBeforeTheClose) {
  Gathered server;
  GatherOnTheServer(server);
  Connect();
  const std::vector<uint8_t> payload = Pattern(300000);
  ASSERT_EQ(client_->Send(payload.data(), int(payload.size())), int(payload.size()));
  // Close is issued only after the client's own queue has emptied. The checks below are therefore
  // about the server side: all 300000 bytes must come through data events before the close event
  // runs.
  ASSERT_TRUE(PumpUntil([&] { return client_->BufferedSendBytes() == 0; }));
  client_->Close();
  ASSERT_TRUE(PumpUntil([&] { return disconnects_ == 1; }));
  EXPECT_EQ(server.bytesAtClose, payload.size());
  EXPECT_EQ(server.received, std::string(payload.begin(), payload.end()));
  EXPECT_EQ(server.closedEvents, 1);
  // An orderly close reports error code 0 to the server's disconnect callback.
  EXPECT_EQ(disconnectError_, 0);
  EXPECT_EQ(clientClosed_, 1);
  // The client socket is freed once control is back in the loop.
  ASSERT_TRUE(PumpUntil([&] { return server_->ClientCount() == 0; }));
}

TEST_F(AsyncSocketTest, ReadsPerEventStopAtTheLimitAndTheRestComesWithTheNextEvent) {
  std::vector<int> readsPerEvent;
  size_t received = 0;
  int largestRead = 0;
  onAccepted_ = [&](AsyncSocket* c) {
    c->OnDataAvailable = [&](DataSocket* s, uint16_t) {
      char block[65536];
      int reads = 0;
      int n;
      // Reads until Receive stops giving data, so any per-event cap must come from Receive itself
      // returning 0 or less once kMaxReadsPerEvent reads are used.
      while ((n = s->Receive(block, sizeof block)) > 0) {
        ++reads;
        received += size_t(n);
        largestRead = std::max(largestRead, n);
      }
      readsPerEvent.push_back(reads);
    };
  };
  Connect();
  // 4 << 20 is 4194304 bytes, room for the 3145728-byte (3 << 20) payload, so several events'
  // worth sits in the kernel at once.
  accepted_->SetRcvBufSize(4 << 20);
  // More than one event's worth waits in the socket before the server looks.
  const std::vector<uint8_t> payload = Pattern(3 << 20);
  client_->Send(payload.data(), int(payload.size()));
  ASSERT_TRUE(PumpUntil([&] { return received == payload.size(); }));
  EXPECT_LE(largestRead, 65536);
  for (int reads : readsPerEvent) EXPECT_LE(reads, AsyncSocket::kMaxReadsPerEvent);
  // At least three events were needed, so the data was split across events rather than read in one
  // go.
  EXPECT_GE(readsPerEvent.size(), 3u);
}

// A short read took what the socket held: the event's next Receive would block without
// asking the kernel, even when more came meanwhile, and that comes with the next event.
TEST_F(AsyncSocketTest, AfterAShortReadTheEventReadsNoMoreAndLaterBytesComeWithTheNextEvent) {
  std::vector<std::string> eventReads;
  std::vector<uint16_t> stopErrors;
  onAccepted_ = [&](AsyncSocket* c) {
    // Each event makes exactly two Receive calls. The first takes what the socket held: 3 bytes
    // into a 4096-byte block, a short read. On the first event the client then sends "def", and
    // the second Receive must still fail with would-block instead of fetching those new bytes.
    c->OnDataAvailable = [&, c](DataSocket* s, uint16_t) {
      char block[4096];
      const int n = s->Receive(block, sizeof block);
      eventReads.emplace_back(block, size_t(std::max(n, 0)));
      if (eventReads.size() == 1) client_->SendStr("def");  // arrives during the event
      stopErrors.push_back(s->Receive(block, sizeof block) < 0 ? c->LastError() : 0);
    };
  };
  Connect();
  client_->SendStr("abc");
  ASSERT_TRUE(PumpUntil([&] { return eventReads.size() == 2; }));
  // Two events with one read each: "def" came with the second event and was never appended to the
  // first.
  EXPECT_EQ(eventReads, (std::vector<std::string>{"abc", "def"}));
  EXPECT_EQ(stopErrors, (std::vector<uint16_t>{sckWouldBlock, sckWouldBlock}));
}

TEST_F(AsyncSocketTest, AHandlerThatReadsNothingStillSeesTheClose) {
  int dataEvents = 0;
  onAccepted_ = [&](AsyncSocket* c) { c->OnDataAvailable = [&](DataSocket*, uint16_t) { ++dataEvents; }; };
  Connect();
  // 100000 bytes that no handler ever reads, followed by the close; the disconnect must still be
  // reported although the data stays unread.
  client_->SendStr(std::string(100000, 'x'));
  client_->Close();
  ASSERT_TRUE(PumpUntil([&] { return disconnects_ == 1; }));
  EXPECT_GE(dataEvents, 1);
}

TEST_F(AsyncSocketTest, BytesNobodyReadsWaitWithoutFurtherEventsUntilTheNextRead) {
  int dataEvents = 0;
  onAccepted_ = [&](AsyncSocket* c) { c->OnDataAvailable = [&](DataSocket*, uint16_t) { ++dataEvents; }; };
  Connect();
  client_->SendStr("abc");
  ASSERT_TRUE(PumpUntil([&] { return dataEvents == 1; }));
  client_->SendStr("def");
  // Twenty loop passes with unread bytes waiting give no second data event, so an event whose
  // handler left data unread is not repeated.
  for (int i = 0; i < 20; ++i) MessageLoop::Current().RunOnce(1);
  EXPECT_EQ(dataEvents, 1);

  std::string waiting;
  char block[16];
  int n;
  // Receive is called directly, outside any event. A negative result (nothing yet) just pumps once
  // more, a result of 0 would end the loop early, and the loop stops once all six bytes are in.
  while (waiting.size() < 6 && (n = accepted_->Receive(block, sizeof block)) != 0) {
    if (n > 0) waiting.append(block, size_t(n));
    MessageLoop::Current().RunOnce(1);
  }
  EXPECT_EQ(waiting, "abcdef");
  // Reading woke the events up again.
  client_->SendStr("g");
  ASSERT_TRUE(PumpUntil([&] { return dataEvents == 2; }));
}

TEST_F(AsyncSocketTest, APausedSocketKeepsItsBytesAndThePeersCloseUntilResumed) {
  Gathered server;
  server.paused = true;
  GatherOnTheServer(server);
  Connect();
  const std::vector<uint8_t> payload = Pattern(100000);
  // 100000 bytes and then the close, all arriving while the server side is paused after its first
  // data event.
  client_->Send(payload.data(), int(payload.size()));
  client_->Close();
  for (int i = 0; i < 50; ++i) MessageLoop::Current().RunOnce(1);
  // Nothing dropped, no close seen, and no event spinning while paused.
  EXPECT_EQ(server.dataEvents, 1);
  EXPECT_EQ(disconnects_, 0);
  EXPECT_TRUE(accepted_->ReceivePaused());

  server.paused = false;
  // Resuming delivers the held bytes first and the close after them, so bytesAtClose below equals
  // the whole payload.
  accepted_->SetReceivePaused(false);
  ASSERT_TRUE(PumpUntil([&] { return disconnects_ == 1; }));
  EXPECT_TRUE(server.received == std::string(payload.begin(), payload.end()));
  EXPECT_EQ(server.bytesAtClose, payload.size());
  EXPECT_EQ(server.closedEvents, 1);
}

TEST_F(AsyncSocketTest, AResetHeardWhilePausedIsReportedOnceReceivingResumes) {
  Gathered server;
  server.paused = true;
  GatherOnTheServer(server);
  Connect();
  client_->SendStr("abc");
  ASSERT_TRUE(PumpUntil([&] { return server.dataEvents == 1; }));
  // Abort resets the connection; while receiving is paused, the reset is held back like data and
  // not reported.
  client_->Abort();
  for (int i = 0; i < 50; ++i) MessageLoop::Current().RunOnce(1);
  EXPECT_EQ(server.dataEvents, 1);
  EXPECT_EQ(disconnects_, 0);

  server.paused = false;
  accepted_->SetReceivePaused(false);
  ASSERT_TRUE(PumpUntil([&] { return disconnects_ == 1; }));
}

TEST_F(AsyncSocketTest, APeerThatStopsReadingGetsNoMoreThanTheQueueLimit) {
  bool reading = false;
  std::string received;
  onAccepted_ = [&](AsyncSocket* c) {
    // Reads only while reading is true; before that, bytes pile up in the kernel and then in the
    // client's send queue.
    c->OnDataAvailable = [&](DataSocket* s, uint16_t) {
      char block[65536];
      int n;
      while (reading && (n = s->Receive(block, sizeof block)) > 0) received.append(block, size_t(n));
    };
  };
  Connect();
  // Caps the client's queue at 1048576 bytes (1 << 20), four of the 262144-byte chunks below.
  client_->MaxSendQueue = 1 << 20;
  std::string expected;
  const std::string chunk(256 * 1024, 'q');
  int refused = 0;
  for (int i = 0; i < 2000 && refused == 0; ++i) {
    std::string frame = chunk;
    // Each frame's first byte is 'a' + i % 26, so a lost, doubled or reordered frame changes the
    // final comparison.
    frame[0] = char('a' + i % 26);
    // A send counts only when it took the whole frame. The refused frame is left out of expected,
    // so the comparison at the end also requires a refused send to take none of its bytes. The
    // loop stops at the first refusal, or after 2000 frames.
    if (client_->SendStr(frame) == int(frame.size())) {
      expected += frame;
    } else {
      ++refused;
    }
    MessageLoop::Current().ProcessPending();
  }
  ASSERT_EQ(refused, 1);
  EXPECT_EQ(client_->LastError(), sckNoBufferSpace);
  EXPECT_LE(client_->BufferedSendBytes(), client_->MaxSendQueue);

  // Once the peer reads again, everything taken arrives whole, and sending goes on.
  reading = true;
  char block[65536];
  int n;
  while ((n = accepted_->Receive(block, sizeof block)) > 0) received.append(block, size_t(n));
  EXPECT_EQ(client_->SendStr("tail"), 4);
  expected += "tail";
  // Waits for at least the expected size and then compares the whole string, so extra bytes and
  // changed bytes both fail.
  ASSERT_TRUE(PumpUntil([&] { return received.size() >= expected.size(); }));
  EXPECT_TRUE(received == expected);
}

TEST_F(AsyncSocketTest, SendingToAClosedPeerIsSilentAndTheCloseIsReportedOnce) {
  Connect();
  accepted_->Close();
  ASSERT_TRUE(PumpUntil([&] { return clientClosed_ == 1; }));
  const std::string chunk(70000, 'y');
  for (int i = 0; i < 5; ++i) {
    // Every send after the peer's close fails with -1, and none of them raises a second closed
    // event; that is checked after the loop is drained.
    const int n = client_->SendStr(chunk);
    EXPECT_TRUE(n == -1) << n;
  }
  DrainLoop();
  EXPECT_EQ(clientClosed_, 1);
  EXPECT_EQ(client_->State(), ssClosed);
}

TEST_F(AsyncSocketTest, APeerThatVanishesWhileWeSendBreaksTheSendsQuietly) {
  Connect();
  // The peer resets while our sends are still coming.
  accepted_->Abort();
  const std::string chunk(70000, 'z');
  int failures = 0;
  // Pending loop work runs between sends, and sending stops at the first failed send or after 50
  // sends.
  for (int i = 0; i < 50 && failures == 0; ++i) {
    if (client_->SendStr(chunk) < 0) ++failures;
    MessageLoop::Current().ProcessPending();
  }
  ASSERT_TRUE(PumpUntil([&] { return clientClosed_ == 1; }));
  EXPECT_EQ(client_->SendStr(chunk), -1);
  // After the close event, a send fails with -1 and LastError is sckNotConnected.
  EXPECT_EQ(client_->LastError(), sckNotConnected);
}

TEST_F(AsyncSocketTest, ConnectingToAPortWithoutListenerReportsRefused) {
  BoundPort closedPort;
  AsyncSocket socket;
  socket.Addr = "127.0.0.1";
  socket.Port = std::to_string(closedPort.port);
  std::vector<uint16_t> events;
  int closedEvents = 0;
  // A failed attempt is still reported through OnSessionConnected, with the error code, and the
  // socket is already back in ssClosed.
  socket.OnSessionConnected = [&](AsyncSocket* s, uint16_t e) {
    events.push_back(e);
    EXPECT_EQ(s->State(), ssClosed);
  };
  socket.OnSessionClosed = [&](AsyncSocket*, uint16_t) { ++closedEvents; };
  socket.Connect();
  EXPECT_TRUE(events.empty()) << "the outcome is never reported inside Connect";
  ASSERT_TRUE(PumpUntil([&] { return !events.empty(); }));
  EXPECT_EQ(events, std::vector<uint16_t>{sckConnectionRefused});
  DrainLoop();
  // No session was opened, so no closed event follows the refused connect.
  EXPECT_EQ(closedEvents, 0);
}

TEST_F(AsyncSocketTest, AConnectThatGetsNoAnswerTimesOut) {
  // A listener whose accept queue is full drops further handshakes unanswered.
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(listener, 0), 0);
  socklen_t n = sizeof a;
  // bind was given port 0 from the zeroed address, so getsockname reads back the port the system
  // chose.
  getsockname(listener, reinterpret_cast<sockaddr*>(&a), &n);
  std::vector<int> fillers;
  for (int i = 0; i < 4; ++i) {
    int f = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    connect(f, reinterpret_cast<sockaddr*>(&a), sizeof a);
    fillers.push_back(f);
  }
  AsyncSocket socket;
  socket.Addr = "127.0.0.1";
  socket.Port = std::to_string(ntohs(a.sin_port));
  // With no answer within 100 ms, the connect is reported as sckTimedOut and the socket returns to
  // ssClosed.
  socket.ConnectTimeoutMs = 100;
  std::vector<uint16_t> events;
  socket.OnSessionConnected = [&](AsyncSocket*, uint16_t e) { events.push_back(e); };
  socket.Connect();
  ASSERT_TRUE(PumpUntil([&] { return !events.empty(); }));
  EXPECT_EQ(events, std::vector<uint16_t>{sckTimedOut});
  EXPECT_EQ(socket.State(), ssClosed);
  for (int f : fillers) close(f);
  close(listener);
}

TEST_F(AsyncSocketTest, ASocketMayBeDestroyedInsideItsOwnEvents) {
  Connect();
  // client_.reset() deletes the socket from inside its own closed event; the pump must carry on
  // and see client_ become null.
  client_->OnSessionClosed = [this](AsyncSocket*, uint16_t) { client_.reset(); };
  accepted_->Close();
  ASSERT_TRUE(PumpUntil([&] { return client_ == nullptr; }));

  Connect();
  // The same case from inside a data event, on a second connection.
  client_->OnDataAvailable = [this](DataSocket*, uint16_t) { client_.reset(); };
  accepted_->SendStr("bye");
  ASSERT_TRUE(PumpUntil([&] { return client_ == nullptr; }));
}

TEST_F(AsyncSocketTest, CloseDelayedClosesOnceBackInTheLoop) {
  Connect();
  client_->CloseDelayed();
  // CloseDelayed does nothing at once: the state stays connected and no closed event fires until
  // the loop runs.
  EXPECT_EQ(client_->State(), ssConnected);
  EXPECT_EQ(clientClosed_, 0);
  ASSERT_TRUE(PumpUntil([&] { return clientClosed_ == 1; }));
  EXPECT_EQ(client_->State(), ssClosed);
  ASSERT_TRUE(PumpUntil([&] { return disconnects_ == 1; }));
}

TEST_F(AsyncSocketTest, AnExceptionInAHandlerClosesUnlessTheHandlerKeepsTheSocket) {
  std::vector<std::string> seen;
  onAccepted_ = [&](AsyncSocket* c) {
    // Reads everything first, so each send below produces a fresh data event, and then throws.
    c->OnDataAvailable = [](DataSocket* s, uint16_t) {
      char block[16];
      while (s->Receive(block, sizeof block) > 0) {
      }
      throw std::runtime_error("bad frame");
    };
    // canClose is false for the first exception, which keeps the socket open, and true for the
    // second, so the second exception closes it and the server reports a disconnect.
    c->OnBgException = [&](DataSocket*, const std::exception& e, bool& canClose) {
      seen.push_back(e.what());
      canClose = seen.size() > 1;
    };
  };
  Connect();
  client_->SendStr("a");
  ASSERT_TRUE(PumpUntil([&] { return seen.size() == 1; }));
  EXPECT_EQ(accepted_->State(), ssConnected);
  client_->SendStr("b");
  ASSERT_TRUE(PumpUntil([&] { return disconnects_ == 1; }));
  EXPECT_EQ(seen, (std::vector<std::string>{"bad frame", "bad frame"}));
}

TEST_F(AsyncSocketTest, StateChangesAreReportedInOrder) {
  BoundPort closedPort;
  std::vector<std::pair<TSocketState, TSocketState>> changes;
  AsyncSocket socket;
  socket.OnChangeState = [&](AsyncSocket*, TSocketState o, TSocketState n) { changes.push_back({o, n}); };
  socket.Addr = "127.0.0.1";
  socket.Port = std::to_string(server_->ListenerPort(0));
  socket.Connect();
  ASSERT_TRUE(PumpUntil([&] { return socket.State() == ssConnected; }));
  // Checked without pumping: the last change, ssConnected to ssClosed, is reported during Close
  // itself.
  socket.Close();
  using P = std::pair<TSocketState, TSocketState>;
  EXPECT_EQ(changes, (std::vector<P>{{ssClosed, ssConnecting}, {ssConnecting, ssConnected}, {ssConnected, ssClosed}}));
}

TEST(AsyncSocketServerTest, AFailingEndpointClosesTheOnesAlreadyOpened) {
  BoundPort busy;
  // The first endpoint's port is free; the second one's is taken.
  uint16_t freePort;
  {
    // probe holds a free port only inside this block; destroying it releases the port for the
    // first endpoint.
    BoundPort probe;
    freePort = probe.port;
  }
  AsyncSocketServer server;
  server.Endpoints = {{"127.0.0.1", std::to_string(freePort), false},
                      {"127.0.0.1", std::to_string(busy.port), false}};
  try {
    // The second endpoint's bind fails, and Listen raises it as an ESocketError with code
    // sckAddressInUse.
    server.Listen();
    FAIL() << "listening on a taken port succeeded";
  } catch (const ESocketError& e) {
    EXPECT_EQ(e.Code(), sckAddressInUse);
  }
  EXPECT_FALSE(server.Listening());
  // The first endpoint was closed again: its port can be listened on.
  AsyncSocketServer again;
  again.Endpoints = {{"127.0.0.1", std::to_string(freePort), false}};
  // This succeeds only if the failed server closed the first endpoint it had opened.
  EXPECT_NO_THROW(again.Listen());
  DrainLoop();
}

TEST(AsyncSocketServerTest, BothFamiliesListenOnTheSamePort) {
  if (!IPv6Available()) GTEST_SKIP() << "no IPv6 sockets on this system";
  uint16_t port;
  {
    BoundPort probe;
    port = probe.port;
  }
  AsyncSocketServer server;
  server.Endpoints = {{"0.0.0.0", std::to_string(port), false}, {"::", std::to_string(port), false}};
  try {
    server.Listen();
  } catch (const ESocketError& e) {
    // A system with IPv6 sockets but no IPv6 address fails with sckAddressNotAvailable, which
    // counts as a skip; any other error fails the test.
    if (e.Code() == sckAddressNotAvailable) GTEST_SKIP() << "no IPv6 address here";
    throw;
  }
  ASSERT_EQ(server.ListenerCount(), 2);
  EXPECT_EQ(server.ListenerPort(0), port);
  EXPECT_EQ(server.ListenerPort(1), port);
  int connected = 0;
  server.OnClientConnect = [&](AsyncSocketServer*, AsyncSocket*, uint16_t) { ++connected; };
  AsyncSocket v6;
  v6.Addr = "::1";
  v6.Port = std::to_string(port);
  v6.Connect();
  ASSERT_TRUE(PumpUntil([&] { return connected == 1; }));
  // The connection came over IPv6, so the accepted client's peer address is ::1.
  EXPECT_EQ(server.Client(0)->GetPeerAddr(), "::1");
  v6.Close();
  server.Close();
  DrainLoop();
}

TEST(SocketErrorsTest, ErrnoAndResolverResultsKeepTheSystemsNumbers) {
  struct Case {
    int err;
    uint16_t code;
    const char* text;
  };
  // Each errno maps to a fixed code and text; EPIPE and ECONNRESET share one code.
  const Case cases[] = {
      {ECONNREFUSED, 10061, "Connection refused"},
      {ETIMEDOUT, 10060, "Connection timed out"},
      {ECONNRESET, 10054, "Connection reset by peer"},
      {EPIPE, 10054, "Connection reset by peer"},
      {EADDRINUSE, 10048, "Address already in use"},
      {EHOSTUNREACH, 10065, "No route to host"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SocketErrorFromErrno(c.err), c.code) << c.err;
    EXPECT_EQ(SocketErrorDesc(c.code), c.text);
  }
  EXPECT_EQ(SocketErrorDesc(11001), "Host not found");
  // An errno with no entry passes through unchanged, and a code with no text is described as
  // "Error " followed by its number.
  EXPECT_EQ(SocketErrorFromErrno(ENOENT), ENOENT);
  EXPECT_EQ(SocketErrorDesc(54321), "Error 54321");
}

TEST(SocketAddressTest, NumericAddressesParseWithoutALookup) {
  SocketAddress a;
  ASSERT_TRUE(ParseNumericAddress("127.0.0.1", 8610, AF_UNSPEC, a));
  EXPECT_EQ(a.Family(), AF_INET);
  EXPECT_EQ(a.Host(), "127.0.0.1");
  EXPECT_EQ(a.Port(), 8610);
  // Brackets around an IPv6 literal are accepted and are not part of Host().
  ASSERT_TRUE(ParseNumericAddress("[::1]", 1, AF_UNSPEC, a));
  EXPECT_EQ(a.Family(), AF_INET6);
  EXPECT_EQ(a.Host(), "::1");
  // A family other than AF_UNSPEC restricts the parse, so an IPv6 literal fails under AF_INET; a
  // name fails because no lookup is made.
  EXPECT_FALSE(ParseNumericAddress("::1", 1, AF_INET, a));
  EXPECT_FALSE(ParseNumericAddress("example", 1, AF_UNSPEC, a));
  EXPECT_EQ(ResolveAddress("", 1, AF_UNSPEC, SOCK_STREAM, a), sckHostNotFound);

  // port starts at 1 so that the empty-string case shows ParsePort writing 0.
  uint16_t port = 1;
  EXPECT_TRUE(ParsePort("", port));
  EXPECT_EQ(port, 0);
  EXPECT_TRUE(ParsePort("65535", port));
  EXPECT_EQ(port, 65535);
  // Rejected: one past the 16-bit maximum, a sign, trailing letters, and six digits.
  for (const char* bad : {"65536", "-1", "80a", "123456"}) EXPECT_FALSE(ParsePort(bad, port)) << bad;
}

}  // namespace
