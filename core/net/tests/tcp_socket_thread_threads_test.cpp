/*
 * Tests TTCPSocketThread, whose sockets live on the worker of the TCP pool that
 * CreateThreadedSockets builds. The test thread, the peer threads and the handlers share their
 * results through atomics, mutexes and polling with Eventually, not by pumping a loop. The far
 * ends are LoopbackPeer sessions on plain blocking threads. They send either the StreamByte
 * pattern or self-checking frames, so receivers check every byte and its order. Reports logs
 * handler events under a lock, and WorkerGate blocks the pool's only worker so that calls can be
 * queued before any of them runs.
 */
#include "core/net/tcp_socket_thread.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <cstring>
#include <future>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/net/ssl_settings.h"
#include "core/net/tests/loopback_peer.h"
#include "core/net/threaded_sockets.h"
#include "core/tests/tls_test_support.h"
#include "platform/async_socket_server.h"
#include "platform/tests/loop_thread.h"

using namespace ostravix;
using ostravix::testing_support::Eventually;
using ostravix::testing_support::LoopbackPeer;
using ostravix::testing_support::LoopThread;
using ostravix::testing_support::ScopedSslSettings;
using ostravix::testing_support::TestPki;

namespace {

// The byte at a position of a test stream: the receiver can check every byte.
uint8_t StreamByte(size_t i) { return static_cast<uint8_t>(i * 7 + (i >> 11)); }

// Gives bytes from position from onward; for example, Stream(100000, 70000) continues exactly
// where a first burst of 100000 ended.
std::vector<uint8_t> Stream(size_t from, size_t n) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = StreamByte(from + i);
  return bytes;
}

// Checks that what arrives is the test stream, whole and in order.
struct StreamCheck {
  // received is also the stream position of the next byte expected. For example, StreamByte(2048)
  // is (14336 + 1) & 0xFF = 1, while StreamByte(0) is 0.
  size_t received = 0;
  size_t wrong = 0;
  void Add(const uint8_t* data, size_t n) {
    for (size_t i = 0; i < n; ++i) wrong += data[i] != StreamByte(received + i);
    received += n;
  }
  // The buffer is emptied after the check so it can be reused for the next Receive.
  void Add(TBuffer& buffer) {
    Add(buffer.Data(), size_t(buffer.GetSize()));
    buffer.ClearBuffer(false);
  }
};

// What the handlers of one object reported, in order.
class Reports {
public:
  // Hook replaces the three handlers, so a test that sets one of them afterwards overrides it.
  void Hook(TTCPSocketThread& socket) {
    socket.OnConnected = [this](TTCPSocketThread*, uint16_t e) { Add("connected:" + std::to_string(e)); };
    socket.OnDisconnected = [this](TTCPSocketThread*, uint16_t e) { Add("disconnected:" + std::to_string(e)); };
    socket.OnError = [this](TTCPSocketThread*) { Add("error"); };
  }
  void Add(const std::string& report) {
    std::lock_guard lock(lock_);
    list_.push_back(report);
  }
  std::vector<std::string> List() const {
    std::lock_guard lock(lock_);
    return list_;
  }
  // Waits for at least count reports, not exactly count; tests compare List afterwards to rule out
  // extra ones.
  bool WaitFor(size_t count) const {
    return Eventually([&] { return List().size() >= count; });
  }

private:
  mutable std::mutex lock_;
  std::vector<std::string> list_;
};

// Holds the TCP pool's worker (the settings' one) inside a task of its loop, so that
// nothing reaches a socket meanwhile.
class WorkerGate {
public:
  // A socket taken from the pool gives access to its worker's loop, and a task posted there
  // signals entered and then blocks on open. The constructor returns only once the worker is
  // inside that task. The destructor releases the task and gives the socket back. pool_ must be
  // declared before probe_, which is initialized from it.
  WorkerGate() : pool_(TCPSocketPool()), probe_(pool_->GetSocket()) {
    std::promise<void> entered;
    std::shared_future<void> open = open_.get_future().share();
    probe_->OwnerLoop().PostTask([&entered, open] {
      entered.set_value();
      open.wait();
    });
    entered.get_future().wait();
  }
  ~WorkerGate() {
    open_.set_value();
    pool_->DestroySocket(probe_);
  }

private:
  std::shared_ptr<TWorkerSocketPool> pool_;
  TRawSocket* probe_;
  std::promise<void> open_;
};

class TCPSocketThreadTest : public ::testing::Test {
protected:
  // Exactly one worker is required, so Worker(0).SocketCount covers every socket of the pool.
  void SetUp() override {
    CreateThreadedSockets();
    ASSERT_EQ(TCPSocketPool()->WorkerCount(), 1);
  }
  void TearDown() override { FreeThreadedSockets(); }

  static void Aim(TTCPSocketThread& socket, const LoopbackPeer& peer) {
    socket.Host = "127.0.0.1";
    socket.Port = peer.Port();
  }
  // Aims the socket at the peer, reporting to reports, and asks it to connect.
  static void Connect(TTCPSocketThread& socket, Reports& reports, const LoopbackPeer& peer) {
    reports.Hook(socket);
    Aim(socket, peer);
    socket.Connect();
  }
  // Reads until the client closes and throws the data away.
  static void Discard(int fd) {
    LoopbackPeer::ReadToEnd(fd, [](const uint8_t*, size_t) {});
  }
};

// Both Connect calls are queued while the worker is held, and once it is released they must add up
// to one connect event, one socket and one accept. SendStr returns 0 both before Connect and while
// the connect is queued.
TEST_F(TCPSocketThreadTest, ConnectingTwiceBeforeTheFirstTurnConnectsOnce) {
  LoopbackPeer peer(Discard);
  TTCPSocketThread socket;
  Reports reports;
  reports.Hook(socket);
  Aim(socket, peer);
  EXPECT_EQ(socket.SendStr("early"), 0);  // no socket yet
  {
    WorkerGate gate;
    socket.Connect();
    socket.Connect();
    EXPECT_EQ(socket.SendStr("early"), 0);  // the connect is still on its way
  }
  ASSERT_TRUE(reports.WaitFor(1));
  // Waiting until no event is queued and none is running ensures that no second connected report
  // can still come.
  ASSERT_TRUE(Eventually([&] { return socket.QueuedEvents() == 0 && !socket.Running(); }));
  EXPECT_EQ(reports.List(), std::vector<std::string>{"connected:0"});
  EXPECT_EQ(TCPSocketPool()->Worker(0).SocketCount(), 1);
  ASSERT_TRUE(Eventually([&] { return peer.Accepted() >= 1; }));
  EXPECT_EQ(peer.Accepted(), 1);
  EXPECT_EQ(socket.RemoteAddress(), "127.0.0.1");
  EXPECT_EQ(socket.SendStr("hello"), 5);
}

TEST_F(TCPSocketThreadTest, DisconnectReportsZeroThenGivesTheSocketBack) {
  LoopbackPeer peer(Discard);
  TTCPSocketThread socket;
  Reports reports;
  std::atomic<bool> heldAtDisconnect{false};
  reports.Hook(socket);
  // The handler replaces the one Hook set; it records whether the socket is still held while the
  // disconnect is being reported.
  socket.OnDisconnected = [&](TTCPSocketThread* s, uint16_t e) {
    heldAtDisconnect = s->HasSocket();
    reports.Add("disconnected:" + std::to_string(e));
  };
  Aim(socket, peer);
  socket.Connect();
  ASSERT_TRUE(reports.WaitFor(1));
  EXPECT_EQ(TCPSocketPool()->Worker(0).SocketCount(), 1);
  socket.Disconnect();
  ASSERT_TRUE(reports.WaitFor(2));
  ASSERT_TRUE(Eventually([&] { return !socket.HasSocket(); }));
  EXPECT_EQ(reports.List(), (std::vector<std::string>{"connected:0", "disconnected:0"}));
  EXPECT_TRUE(heldAtDisconnect);
  // After the report, the socket goes back to the pool, the worker holds none, and sends return 0.
  EXPECT_EQ(TCPSocketPool()->Worker(0).SocketCount(), 0);
  EXPECT_EQ(socket.SendStr("late"), 0);
}

TEST_F(TCPSocketThreadTest, APeersCloseIsReportedOnceAndNothingReconnects) {
  // The peer shuts its write side at once, which the client must report as a single disconnect
  // with code 0.
  LoopbackPeer peer([](int fd) {
    shutdown(fd, SHUT_WR);
    Discard(fd);
  });
  TTCPSocketThread socket;
  Reports reports;
  Connect(socket, reports, peer);
  ASSERT_TRUE(reports.WaitFor(2));
  ASSERT_TRUE(Eventually([&] { return !socket.HasSocket(); }));
  // A negative check: whatever would reconnect has had its chance.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(reports.List(), (std::vector<std::string>{"connected:0", "disconnected:0"}));
  EXPECT_EQ(peer.Accepted(), 1);
  EXPECT_FALSE(socket.HasSocket());
}

TEST_F(TCPSocketThreadTest, ATlsRoundTripVerifiesTheServer) {
  TestPki pki;
  ScopedSslSettings settings(pki.Folder());
  LoopThread owner;
  // The TLS server is built, queried and deleted on the LoopThread's thread through OnOwner, which
  // runs the lambda there and returns its result.
  auto* server = owner.OnOwner([] {
    auto* s = new AsyncSocketServer();
    s->SslContext = TSSLContextFactory::CreateSSLContext();
    s->Endpoints = {{"127.0.0.1", "0", true}};
    s->OnClientConnect = [](AsyncSocketServer*, AsyncSocket* c, uint16_t) {
      c->OnDataAvailable = [](DataSocket* d, uint16_t) {
        char block[4096];
        int n;
        while ((n = d->Receive(block, sizeof block)) > 0) d->Send(block, n);
      };
    };
    s->Listen();
    return s;
  });
  const int port = owner.OnOwner([server] { return int(server->ListenerPort(0)); });
  {
    // The client is scoped so that it is destroyed before the server is deleted.
    TTCPSocketThread socket;
    Reports reports;
    reports.Hook(socket);
    socket.SslEnable = true;
    socket.Host = "127.0.0.1";
    socket.Port = port;
    socket.Connect();
    ASSERT_TRUE(reports.WaitFor(1));
    ASSERT_EQ(reports.List(), std::vector<std::string>{"connected:0"});
    EXPECT_EQ(socket.SendStr("hello over tls"), 14);
    ASSERT_TRUE(Eventually([&] { return socket.ReceivedBytes() == 14; }));
    TBuffer echoed;
    EXPECT_EQ(socket.Receive(echoed), 14);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(echoed.Data()), 14), "hello over tls");
  }
  owner.OnOwner([server] {
    delete server;
    return 0;
  });
}

// The peer sends the three bursts only as allowed permits, and allowed starts at -1 so nothing is
// sent before the test is ready. Trace: 100000 arrive and 40000 are read, leaving 60000; the 70000
// of the second burst make 130000 waiting, which one Receive into a TBuffer takes in full; the
// final 30000 bring the total to 200000.
TEST_F(TCPSocketThreadTest, BurstsWithPausesBetweenThemComeBackWholeAndInOrder) {
  const size_t bursts[] = {100000, 70000, 30000};
  std::atomic<int> allowed{-1};
  LoopbackPeer peer([&](int fd) {
    size_t offset = 0;
    for (int k = 0; k < 3; ++k) {
      if (!Eventually([&] { return allowed >= k; })) return;
      const std::vector<uint8_t> burst = Stream(offset, bursts[k]);
      LoopbackPeer::WriteAll(fd, burst.data(), burst.size());
      offset += bursts[k];
    }
    Discard(fd);
  });
  TTCPSocketThread socket;
  Reports reports;
  Connect(socket, reports, peer);
  ASSERT_TRUE(reports.WaitFor(1));

  StreamCheck check;
  uint8_t block[40000];
  allowed = 0;
  ASSERT_TRUE(Eventually([&] { return socket.ReceivedBytes() == 100000; }));
  ASSERT_EQ(socket.Receive(block, sizeof block), 40000);
  check.Add(block, 40000);
  // The second burst arrives while 60000 bytes wait unread.
  allowed = 1;
  ASSERT_TRUE(Eventually([&] { return socket.ReceivedBytes() == 130000; }));
  TBuffer rest;
  ASSERT_EQ(socket.Receive(rest), 130000);
  check.Add(rest);
  allowed = 2;
  ASSERT_TRUE(Eventually([&] { return socket.ReceivedBytes() == 30000; }));
  ASSERT_EQ(socket.Receive(block, sizeof block, true), 30000);
  check.Add(block, 30000);
  EXPECT_EQ(check.received, 200000u);
  EXPECT_EQ(check.wrong, 0u);
  EXPECT_EQ(socket.Receive(block, sizeof block), 0);
}

TEST_F(TCPSocketThreadTest, APeerThatClosesBehindFullBufferLosesNothing) {
  constexpr size_t kSize = 1 << 20;
  std::atomic<bool> peerClosed{false};
  // The peer's send buffer is enlarged to 4 MiB so that the 1 MiB write finishes although the
  // client reads only 64 KiB at a time; the shutdown then follows while data still wait.
  LoopbackPeer peer([&](int fd) {
    // The kernel holds what the full receive buffer leaves unread, so the close can follow.
    int room = 4 << 20;
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    const std::vector<uint8_t> data = Stream(0, kSize);
    LoopbackPeer::WriteAll(fd, data.data(), data.size());
    shutdown(fd, SHUT_WR);
    peerClosed = true;
    Discard(fd);
  });
  TTCPSocketThread socket;
  socket.SetMaxReceiveBuffer(64 * 1024);
  StreamCheck check;  // touched by the handlers only, one turn at a time
  std::atomic<int> dataEvents{0};
  std::atomic<bool> closedWhileFirstHandlerWaited{false};
  std::atomic<int> disconnects{0};
  std::atomic<size_t> receivedAtDisconnect{0};
  socket.OnDataAvailable = [&](TTCPSocketThread* s, uint16_t) {
    // Only the first data handler waits until the peer has closed, so the end of the stream is
    // seen while most of the data is still unread; the disconnect must nevertheless come only
    // after all kSize bytes have reached the handlers.
    if (dataEvents++ == 0) closedWhileFirstHandlerWaited = Eventually([&] { return peerClosed.load(); });
    TBuffer data;
    s->Receive(data);
    check.Add(data);
  };
  socket.OnDisconnected = [&](TTCPSocketThread*, uint16_t e) {
    EXPECT_EQ(e, 0);
    receivedAtDisconnect = check.received;
    ++disconnects;
  };
  Aim(socket, peer);
  socket.Connect();
  ASSERT_TRUE(Eventually([&] { return disconnects == 1 && !socket.HasSocket(); }));
  EXPECT_TRUE(closedWhileFirstHandlerWaited);
  EXPECT_EQ(receivedAtDisconnect, kSize);
  EXPECT_EQ(check.wrong, 0u);
  EXPECT_EQ(disconnects, 1);
}

// 8 MiB are sent and Disconnect follows at once, while the peer reads nothing until OnDisconnected
// has run. Send still returns the full size. The disconnect must therefore deliver every queued
// byte before the connection ends.
TEST_F(TCPSocketThreadTest, BytesSentJustBeforeADisconnectAllReachThePeer) {
  constexpr size_t kSize = 8 << 20;
  std::atomic<bool> mayRead{false};
  std::atomic<bool> done{false};
  StreamCheck check;  // the peer's, read after done
  LoopbackPeer peer([&](int fd) {
    if (!Eventually([&] { return mayRead.load(); })) return;
    LoopbackPeer::ReadToEnd(fd, [&](const uint8_t* d, size_t n) { check.Add(d, n); });
    done = true;
  });
  TTCPSocketThread socket;
  std::atomic<bool> connected{false};
  socket.OnConnected = [&](TTCPSocketThread*, uint16_t e) { connected = e == 0; };
  // The peer starts reading only once the disconnect is under way: what it needs is queued.
  socket.OnDisconnected = [&](TTCPSocketThread*, uint16_t) { mayRead = true; };
  Aim(socket, peer);
  socket.Connect();
  ASSERT_TRUE(Eventually([&] { return connected.load(); }));
  const std::vector<uint8_t> data = Stream(0, kSize);
  ASSERT_EQ(socket.Send(data.data(), int(data.size())), int(kSize));
  socket.Disconnect();
  ASSERT_TRUE(Eventually([&] { return done.load(); }));
  EXPECT_EQ(check.received, kSize);
  EXPECT_EQ(check.wrong, 0u);
}

TEST_F(TCPSocketThreadTest, AStreamNobodyReadsStaysWithinTheBoundAndArrivesWhole) {
  // 64 MiB are far more than any buffer on the way can hold, so the peer can only finish writing
  // if the client keeps its bounded receive buffer moving.
  constexpr size_t kSize = size_t(64) << 20;
  constexpr size_t kChunk = 1 << 20;
  std::atomic<bool> finished{false};
  LoopbackPeer peer([&](int fd) {
    for (size_t offset = 0; offset < kSize; offset += kChunk) {
      const std::vector<uint8_t> chunk = Stream(offset, kChunk);
      if (!LoopbackPeer::WriteAll(fd, chunk.data(), chunk.size())) return;
    }
    // After writing, the peer waits up to 120 s for the reader, so the session closes its
    // descriptor only after everything has been read.
    Eventually([&] { return finished.load(); }, std::chrono::seconds(120));
  });
  TTCPSocketThread socket;
  std::atomic<int> mostQueued{0};
  socket.OnDataAvailable = [&](TTCPSocketThread* s, uint16_t) {
    // The handler records the largest number of queued data events it sees.
    mostQueued = std::max(mostQueued.load(), s->QueuedEvents(TTCPSocketThread::ekDataAvailable));
  };
  Aim(socket, peer);
  socket.Connect();
  const int bound = socket.MaxReceiveBuffer();
  // The test allows one receive block beyond MaxReceiveBuffer, since a read can start just below
  // the bound.
  const int limit = bound + TTCPSocketThread::kReceiveBlockSize;
  ASSERT_TRUE(Eventually([&] { return socket.ReceivedBytes() >= bound; }));
  // Full: the worker reads no more, so the peer is held back by the kernel.
  for (int i = 0; i < 20; ++i) {
    EXPECT_LE(socket.ReceivedBytes(), limit);
    EXPECT_LE(socket.QueuedEvents(TTCPSocketThread::ekDataAvailable), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  StreamCheck check;
  TBuffer data;
  // Each pass waits for data, checks that the bound and the single queued event still hold, and
  // then takes everything waiting.
  while (check.received < kSize) {
    ASSERT_TRUE(Eventually([&] { return socket.ReceivedBytes() > 0; })) << check.received;
    EXPECT_LE(socket.ReceivedBytes(), limit);
    EXPECT_LE(socket.QueuedEvents(TTCPSocketThread::ekDataAvailable), 1);
    socket.Receive(data);
    check.Add(data);
  }
  finished = true;
  EXPECT_EQ(check.received, kSize);
  EXPECT_EQ(check.wrong, 0u);
  EXPECT_LE(mostQueued, 1);
}

// Frames that carry their sender and sequence number; the receiver tells a whole frame
// from one cut into or mixed with another. Sequences may skip (sends while disconnected).
struct Frame {
  // Every frame starts with three uint32 in host order (length, sender, sequence), followed by the
  // payload pattern; for example, sender 1, sequence 2 gives a first payload byte of 31 + 14 = 45.
  static constexpr size_t kHeader = 12;
  static uint8_t Byte(uint32_t sender, uint32_t seq, size_t i) { return static_cast<uint8_t>(sender * 31 + seq * 7 + i); }
  static std::vector<uint8_t> Make(uint32_t sender, uint32_t seq, size_t len) {
    std::vector<uint8_t> frame(kHeader + len);
    const uint32_t header[3] = {uint32_t(len), sender, seq};
    std::memcpy(frame.data(), header, kHeader);
    for (size_t i = 0; i < len; ++i) frame[kHeader + i] = Byte(sender, seq, i);
    return frame;
  }
};

// One connection's frames, as the server finds them.
struct FrameReader {
  // Parses every complete frame that pending holds. Frames with a length over 16384, a sender of 4
  // or more, or a sequence no higher than that sender's last are counted as broken. Parsing stops
  // for good at the first broken frame, and an incomplete frame stays pending until more bytes
  // arrive.
  static constexpr uint32_t kSenders = 4;
  static constexpr size_t kMaxPayload = 16384;
  std::vector<uint8_t> pending;
  int64_t lastSeq[kSenders] = {-1, -1, -1, -1};
  int whole = 0;
  int broken = 0;

  void Add(const uint8_t* data, size_t n) {
    pending.insert(pending.end(), data, data + n);
    size_t at = 0;
    while (broken == 0 && pending.size() - at >= Frame::kHeader) {
      uint32_t header[3];
      std::memcpy(header, &pending[at], Frame::kHeader);
      const uint32_t len = header[0], sender = header[1], seq = header[2];
      if (len > kMaxPayload || sender >= kSenders || int64_t(seq) <= lastSeq[sender]) {
        ++broken;
        break;
      }
      if (pending.size() - at < Frame::kHeader + len) break;
      for (size_t i = 0; i < len && broken == 0; ++i) broken += pending[at + Frame::kHeader + i] != Frame::Byte(sender, seq, i);
      lastSeq[sender] = seq;
      ++whole;
      at += Frame::kHeader + len;
    }
    // Only the bytes of parsed frames are removed; a partial frame stays at the front.
    pending.erase(pending.begin(), pending.begin() + static_cast<ptrdiff_t>(at));
  }
};

// Four senders each send 400 frames of random length, seeded 77 plus the sender's number.
// Meanwhile a reader thread drains both kinds of Receive, and a cycler disconnects and reconnects
// 15 times, 3 ms apart. Each peer session parses its connection's frames and echoes them back. No
// frame may be cut or mixed with another except at the end of a connection. Sends made while
// disconnected return 0 and leave gaps in the sequence, which FrameReader allows.
TEST_F(TCPSocketThreadTest, SendersAReaderAndReconnectsShareOneObjectSafely) {
  std::mutex resultsLock;
  int whole = 0, broken = 0, sessions = 0;
  LoopbackPeer peer([&](int fd) {
    FrameReader reader;
    LoopbackPeer::ReadToEnd(fd, [&](const uint8_t* d, size_t n) {
      reader.Add(d, n);
      LoopbackPeer::WriteAll(fd, d, n);  // echoed, for the client's reader
    });
    // A frame cut off at the end is not one received: a client that closes with echoed
    // bytes unread resets the connection, and the kernel drops what it had not sent yet.
    std::lock_guard lock(resultsLock);
    whole += reader.whole;
    broken += reader.broken;
    ++sessions;
  });

  TTCPSocketThread socket;
  Aim(socket, peer);
  std::atomic<int> connects{0};
  socket.OnConnected = [&](TTCPSocketThread*, uint16_t e) { connects += e == 0; };
  socket.Connect();
  ASSERT_TRUE(Eventually([&] { return connects == 1; }));

  std::atomic<bool> stop{false};
  std::atomic<int> sent{0};
  std::vector<std::thread> threads;
  for (uint32_t sender = 0; sender < FrameReader::kSenders; ++sender) {
    threads.emplace_back([&, sender] {
      std::mt19937 rng(77 + sender);
      std::uniform_int_distribution<size_t> length(1, FrameReader::kMaxPayload);
      for (uint32_t seq = 0; seq < 400; ++seq) {
        const std::vector<uint8_t> frame = Frame::Make(sender, seq, length(rng));
        if (socket.Send(frame.data(), int(frame.size())) > 0) ++sent;
        std::this_thread::yield();
      }
    });
  }
  threads.emplace_back([&] {
    uint8_t block[8192];
    TBuffer buffer;
    while (!stop) {
      // The reader yields only when both Receive forms found nothing.
      if (socket.Receive(block, sizeof block) == 0 && socket.Receive(buffer) == 0) std::this_thread::yield();
      buffer.ClearBuffer(false);
    }
  });
  std::thread cycler([&] {
    for (int i = 0; i < 15; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
      socket.Disconnect();
      socket.Connect();
    }
  });
  // The senders and the cycler finish before the reader is stopped, so data can be read until the
  // last send.
  for (size_t i = 0; i < FrameReader::kSenders; ++i) threads[i].join();
  cycler.join();
  stop = true;
  threads.back().join();
  socket.Disconnect();
  ASSERT_TRUE(Eventually([&] { return !socket.HasSocket() && socket.QueuedEvents() == 0; }));
  // Every accepted session must have added its totals before they are read.
  ASSERT_TRUE(Eventually([&] {
    std::lock_guard lock(resultsLock);
    return sessions == peer.Accepted();
  }));

  std::lock_guard lock(resultsLock);
  EXPECT_GT(sent, 0);
  EXPECT_GT(whole, 0);
  EXPECT_EQ(broken, 0);
}

}  // namespace
