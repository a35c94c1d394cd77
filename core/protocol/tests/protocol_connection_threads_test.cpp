// Frames sent on one connection from other threads while its owner dispatches a data
// event: the owner's answers go out as one batch, and no other thread's frame cuts into
// one of them or passes a frame that was sent before it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "core/base/compression.h"
#include "core/base/line_throttle.h"
#include "core/protocol/command_mapping.h"
#include "core/protocol/protocol_connection.h"
#include "core/protocol/protocol_server.h"
#include "core/tests/fake_data_socket.h"
#include "core/tests/numbered_name.h"
#include "core/tests/scoped_command_loader.h"
#include "core/tests/scoped_command_registry.h"
#include "platform/message_loop.h"
#include "platform/tick_clock.h"

namespace ostravix {
namespace {

constexpr int kEvents = 200;
constexpr int kFramesPerEvent = 5;
constexpr int kTicks = 2000;

// Sends may come from any thread, as on a real socket.
class SharedFakeSocket : public testing_support::FakeDataSocket {
public:
  int Send(const void* Data, int Len) override {
    std::lock_guard lock(mutex);
    return FakeDataSocket::Send(Data, Len);
  }
  std::mutex mutex;
};

std::string Frame(std::string_view name, int seq, size_t padding = 0) {
  TCommParams params;
  params.CreateIntegerParam("Seq", seq);
  params.CreateStringParam("Pad", std::string(padding, char('a' + seq % 26)));
  const TBytes bytes = EncodeCommandFrame(name, &params);
  return std::string(bytes.begin(), bytes.end());
}

// Hands sequence numbers from the owner thread to a thread that sends them.
class EchoThread {
public:
  explicit EchoThread(TCustomQuorvaneProtocolServerClientConnection& connection)
      : thread_([this, &connection] { Run(connection); }) {}
  ~EchoThread() {
    Push(-1);
    thread_.join();
  }
  void Push(int seq) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(seq);
    }
    cv_.notify_one();
  }

private:
  void Run(TCustomQuorvaneProtocolServerClientConnection& connection) {
    for (;;) {
      std::unique_lock lock(mutex_);
      cv_.wait(lock, [&] { return !queue_.empty(); });
      const int seq = queue_.front();
      queue_.pop_front();
      lock.unlock();
      if (seq < 0) return;
      TCommParams params;
      params.CreateIntegerParam("Seq", seq);
      params.CreateStringParam("Pad", std::string(size_t(seq % 300), 'e'));
      connection.SendCommand("TEcho", &params);
    }
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<int> queue_;
  std::thread thread_;
};

TEST(ProtocolConnectionThreadsTest, BatchedAnswersKeepTheirOrderAndOtherThreadsFramesStayWhole) {
  ScopedCommandRegistry registry;
  // Each event's frames in one turn, however slowly a busy machine runs it.
  FakeTickClock clock;
  ScopedTickClock scopedClock(clock);
  SharedFakeSocket socket;
  TCustomQuorvaneProtocolServerClientConnection connection(&socket);
  {
    // The owner answers each frame and hands it on to a thread that answers it too: that
    // answer is sent after the owner's, so it must arrive after it.
    EchoThread echo(connection);
    connection.OnCommand = [&](auto*, const String&, TCommParams& params) {
      const int seq = params.ReadIntegerParam("Seq");
      TCommParams answer;
      answer.CreateIntegerParam("Seq", seq);
      connection.SendCommand("TAnswer", &answer);
      echo.Push(seq);
    };
    std::thread ticker([&] {
      // In batches of its own of one to three ticks, as a session's turn sends its reports.
      for (int i = 0; i < kTicks; ++i) {
        if (i % 3 == 0) connection.BeginThreadBatch();
        TCommParams params;
        params.CreateIntegerParam("Seq", i);
        params.CreateStringParam("Pad", std::string(size_t(i % 500), 't'));
        connection.SendCommand("TTick", &params);
        if (i % 3 == 2 || i == kTicks - 1) connection.EndThreadBatch();
      }
    });
    for (int e = 0; e < kEvents; ++e) {
      std::string chunk;
      for (int f = 0; f < kFramesPerEvent; ++f) chunk += Frame("TWork", e * kFramesPerEvent + f, size_t(e % 7) * 40);
      // Cut in two reads, across a frame.
      socket.Deliver({chunk.substr(0, chunk.size() / 2 + 3), chunk.substr(chunk.size() / 2 + 3)});
    }
    ticker.join();
  }  // the echo thread has sent everything once it is joined

  std::map<std::string, std::vector<int>> seqs;
  std::map<int, size_t> answeredAt;
  std::string_view rest = socket.sent;
  size_t index = 0;
  while (!rest.empty()) {
    String name;
    TCommParams params;
    const int64_t n = DecodeCommandFrame(reinterpret_cast<const uint8_t*>(rest.data()), rest.size(), name, params);
    ASSERT_GT(n, 0) << "a frame cut into at frame " << index;
    const int seq = params.ReadIntegerParam("Seq");
    if (name == "TAnswer") answeredAt[seq] = index;
    if (name == "TEcho") {
      ASSERT_TRUE(answeredAt.count(seq)) << "echo " << seq << " passed its answer";
    }
    seqs[name].push_back(seq);
    rest.remove_prefix(size_t(n));
    ++index;
  }
  const int total = kEvents * kFramesPerEvent;
  const std::pair<const char*, int> expected[] = {{"TAnswer", total}, {"TEcho", total}, {"TTick", kTicks}};
  for (const auto& [name, count] : expected) {
    SCOPED_TRACE(name);
    const std::vector<int>& got = seqs[name];
    ASSERT_EQ(int(got.size()), count);
    for (int i = 0; i < count; ++i) ASSERT_EQ(got[size_t(i)], i);
  }
  // Each event's answers went out together, not one send each.
  EXPECT_LT(socket.sends, total + total + kTicks);
}

// Reads its Bytes "Inner" as a nested block and inflates its "Z" as it loads, and reports a
// line: what a configuration does, on a loader thread.
class TNestedSeqCommand : public TCommCommand {
  QRV_OBJECT(TNestedSeqCommand, TCommCommand);
  bool LoadParams(TCommParams& params) override {
    Seq = params.ReadIntegerParam("Seq");
    const std::span<const uint8_t> bytes = params.ReadBytesView("Inner", true);
    TCommParams inner;
    const bool nested = inner.DeserializeBorrowed(bytes.data(), bytes.size());
    Inflated = DecompressBytes(params.ReadBytesView("Z", true)).size();
    ReportLine("nested load", "a nested command loaded");
    return nested;
  }

public:
  int Seq = -1;
  size_t Inflated = 0;
};

std::string NestedFrame(int seq) {
  TCommParams inner;
  for (int i = 0; i < 1 + seq % 50; ++i) inner.CreateIntegerParam(NumberedName("P", i), i);
  TCommParams params;
  params.CreateIntegerParam("Seq", seq);
  params.CreateBytesParam("Inner", inner.ToBytes());
  params.CreateBytesParam("Z", CompressBytes(TBytes(size_t(1000 + seq % 7 * 1000), 'z')));
  const TBytes bytes = EncodeCommandFrame("TNestedSeqCommand", &params);
  return std::string(bytes.begin(), bytes.end());
}

// Loads TNestedSeqCommand apart and records the sequence numbers it dispatches, of either
// kind of frame.
class SeqConnection : public TCustomQuorvaneProtocolServerClientConnection {
public:
  using TCustomQuorvaneProtocolServerClientConnection::TCustomQuorvaneProtocolServerClientConnection;
  std::vector<int> seqs;

protected:
  bool CommandLoadedApart(std::string_view Command) const override { return Command == "TNestedSeqCommand"; }
  void CommandReceived(const String&, TCommParams& Params) override { Record(Params.ReadIntegerParam("Seq")); }
  void CommCommandReceived(TCommCommand& Command) override {
    const auto& nested = static_cast<TNestedSeqCommand&>(Command);
    Record(nested.Inflated == size_t(1000 + nested.Seq % 7 * 1000) ? nested.Seq : -1 - nested.Seq);
  }

private:
  void Record(int Seq) {
    seqs.push_back(Seq);
    TCommParams answer;
    answer.CreateIntegerParam("Seq", Seq);
    SendCommand("TAnswer", &answer);
  }
};

// Connections on the test thread, with frames loaded apart on two loader threads among
// frames loaded in place, while other threads send on them: each connection's frames are
// dispatched in order, and connections freed while their frames load drop them.
TEST(ProtocolConnectionThreadsTest, FramesLoadedApartOnLoaderThreadsKeepEachConnectionsOrder) {
  constexpr int kConnections = 6;
  constexpr int kFrames = 120;
  constexpr int kReleased = 2;  // freed half way, while a frame loads if one does
  ScopedCommandRegistry registry;
  RegisterCommCommand<TNestedSeqCommand>();
  testing_support::ScopedCommandLoader loader(2);
  TClientConnectionManager manager;
  manager.SetConnectionClass<SeqConnection>();
  std::vector<std::unique_ptr<SharedFakeSocket>> sockets;
  std::vector<SeqConnection*> connections;
  for (int c = 0; c < kConnections; ++c) {
    sockets.push_back(std::make_unique<SharedFakeSocket>());
    connections.push_back(static_cast<SeqConnection*>(manager.CreateConnection(sockets.back().get())));
  }
  std::atomic<bool> stop{false};
  std::thread sender([&] {
    for (int i = 0; !stop; i = (i + 1) % (kConnections - kReleased)) connections[size_t(i)]->SendCommand("TTick", nullptr);
  });
  for (int c = 0; c < kConnections; ++c) {
    std::vector<std::string> chunks;
    for (int f = 0; f < kFrames; ++f) chunks.push_back(f % 3 == 1 ? NestedFrame(f) : Frame("TSeq", f, size_t(f % 5) * 30));
    sockets[size_t(c)]->Deliver(chunks);
  }
  const auto done = [&](int c) { return connections[size_t(c)]->seqs.size() >= size_t(kFrames); };
  bool released = false;
  for (int round = 0; round < 20000; ++round) {
    bool all = true;
    for (int c = 0; c < kConnections - (released ? kReleased : 0); ++c) {
      if (!sockets[size_t(c)]->paused && !sockets[size_t(c)]->Drained()) sockets[size_t(c)]->Fire();
      all = all && done(c);
    }
    if (!released && connections[0]->seqs.size() >= size_t(kFrames / 2)) {
      for (int c = kConnections - kReleased; c < kConnections; ++c) manager.ReleaseConnection(sockets[size_t(c)].get());
      released = true;
    }
    if (all && released) break;
    MessageLoop::Current().RunOnce(1);
  }
  stop = true;
  sender.join();
  for (int c = 0; c < kConnections - kReleased; ++c) {
    SCOPED_TRACE(c);
    std::vector<int> expected(kFrames);
    for (int f = 0; f < kFrames; ++f) expected[size_t(f)] = f;
    EXPECT_EQ(connections[size_t(c)]->seqs, expected);
  }
  manager.ClearConnections();
}


// A socket whose first write holds its thread until released, as a slow write would.
class HeldWriteSocket : public testing_support::FakeDataSocket {
public:
  int Send(const void* Data, int Len) override {
    std::unique_lock lock(mutex);
    if (holdNext) {
      holdNext = false;
      holding = true;
      changed.notify_all();
      changed.wait(lock, [&] { return released; });
      holding = false;
    }
    return FakeDataSocket::Send(Data, Len);
  }
  std::mutex mutex;
  std::condition_variable changed;
  bool holdNext = true, holding = false, released = false;
};

// A data event that begins while a scheduler thread writes its turn's batch runs without
// waiting for that write, and what the event sends still leaves after it.
TEST(ProtocolConnectionThreadsTest, ADataEventDuringATurnsWriteRunsAndItsAnswerFollowsTheWrite) {
  ScopedCommandRegistry registry;
  HeldWriteSocket socket;
  TCustomQuorvaneProtocolServerClientConnection connection(&socket);
  std::atomic<int> events{0};
  connection.OnCommand = [&](auto*, const String&, TCommParams&) {
    ++events;
    connection.SendCommand("TAnswer", nullptr);
  };
  std::thread turn([&] {
    connection.BeginThreadBatch();
    connection.SendCommand("TTurn", nullptr);
    connection.EndThreadBatch();
  });
  {
    std::unique_lock lock(socket.mutex);
    socket.changed.wait(lock, [&] { return socket.holding; });
  }
  // The event's dispatch must not wait for the held write; only its answer's write does.
  std::thread event([&] { socket.Deliver({Frame("TWork", 1)}); });
  for (int i = 0; i < 2000 && events == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const int dispatchedDuringTheWrite = events.load();
  {
    std::lock_guard lock(socket.mutex);
    socket.released = true;
  }
  socket.changed.notify_all();
  turn.join();
  event.join();
  EXPECT_EQ(dispatchedDuringTheWrite, 1);
  const TBytes turnFrame = EncodeCommandFrame("TTurn", nullptr), answer = EncodeCommandFrame("TAnswer", nullptr);
  EXPECT_EQ(socket.sent, std::string(turnFrame.begin(), turnFrame.end()) + std::string(answer.begin(), answer.end()));
}

// A socket whose writes on its owner thread fire the send event at once, as the socket
// layer's do.
class OwnerEventSocket : public SharedFakeSocket {
public:
  int Send(const void* Data, int Len) override {
    const int n = SharedFakeSocket::Send(Data, Len);
    if (n > 0 && std::this_thread::get_id() == owner && OnSendData) OnSendData(this, n);
    return n;
  }
  const std::thread::id owner = std::this_thread::get_id();
};

// A thread's batch ended on the socket's thread: its write fires the send event, whose
// handler sends, while another thread sends too. Both take the connection's locks in the
// same order (ThreadSanitizer reports an inversion, and without it the two may deadlock),
// and the handler's frame follows the batch.
TEST(ProtocolConnectionThreadsTest, ABatchEndedOnTheSocketsThreadKeepsTheLockOrderOfEverySend) {
  ScopedCommandRegistry registry;
  OwnerEventSocket socket;
  TCustomQuorvaneProtocolServerClientConnection connection(&socket);
  bool echoed = false;
  connection.OnSendData = [&](auto*, int) {
    if (echoed) return;
    echoed = true;
    connection.SendCommand("TEcho", nullptr);
  };
  std::atomic<bool> stop{false};
  std::thread other([&] {
    while (!stop) connection.SendCommand("TOther", nullptr);
  });
  for (int i = 0; i < 200; ++i) {
    echoed = false;
    connection.BeginThreadBatch();
    connection.SendCommand("TTurn", nullptr);
    connection.EndThreadBatch();
  }
  stop = true;
  other.join();
  const TBytes turn = EncodeCommandFrame("TTurn", nullptr), echo = EncodeCommandFrame("TEcho", nullptr);
  const std::string pair = std::string(turn.begin(), turn.end()) + std::string(echo.begin(), echo.end());
  size_t pairs = 0;
  for (size_t at = socket.sent.find(pair); at != std::string::npos; at = socket.sent.find(pair, at + 1)) ++pairs;
  EXPECT_EQ(pairs, 200u);
}

}  // namespace
}  // namespace ostravix
