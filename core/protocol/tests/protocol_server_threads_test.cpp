/*
 * Checks that worker threads can send commands on one server connection while the owner thread
 * holds the server's connection lock, and that their frames reach the client whole and in each
 * worker's order. The server lives on an owner loop thread; a blocking loopback client reads and
 * decodes what it sends. A task posted to the owner takes the lock and then waits on a future that
 * the test sets only after every worker has joined, so `sentUnderTheLock` is true only if all
 * sends finished without that lock. The steps run in order: capture the connection, take the lock,
 * start the workers and the reader, join the workers, release the owner task, join the reader.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <random>
#include <thread>
#include <vector>

#include "core/protocol/protocol_server.h"
#include "core/tests/scoped_command_registry.h"
#include "platform/tests/loop_thread.h"

namespace ostravix {
namespace {

using testing_support::kPatience;
using testing_support::LoopThread;

// The reader expects kWorkers * kCommandsPerWorker frames in all: 4 * 250 = 1000.
constexpr int kWorkers = 4;
constexpr int kCommandsPerWorker = 250;

// Lets Check recompute every payload byte instead of storing the payloads; the sum wraps modulo
// 256. For example, worker 1, seq 2, byte 3 gives 37 + 22 + 3 = 62.
uint8_t PayloadByte(int worker, int seq, size_t i) { return uint8_t(worker * 37 + seq * 11 + i); }

// A plain blocking client: connects to the server's port and reads frames until it has
// the number it waits for (or the connection ends).
class BlockingClient {
public:
  explicit BlockingClient(uint16_t port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    // The count of kPatience goes into whole seconds of receive timeout, so a stalled server makes
    // recv fail and ReadFrames return instead of blocking forever.
    timeval patience{static_cast<time_t>(kPatience.count()), 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    // A failed connect leaves `connected` false, and the test asserts on it before using the
    // client.
    connected = connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~BlockingClient() { close(fd_); }

  // Reads `count` frames; each must come whole, from a known worker, in that worker's order.
  void ReadFrames(int count) {
    // Holds the bytes received but not yet decoded, because one frame can span several recv calls.
    std::vector<uint8_t> pending;
    // next[w] is the sequence number expected next from worker w.
    std::vector<int> next(kWorkers, 0);
    uint8_t block[65536];
    // Stops once `count` frames have been checked, whether they passed or failed.
    while (good + bad < count) {
      const ssize_t n = recv(fd_, block, sizeof block, 0);
      // A timeout, an error or a closed connection ends reading, leaving good + bad short of
      // count.
      if (n <= 0) return;
      pending.insert(pending.end(), block, block + n);
      size_t at = 0;
      String name;
      TCommParams params;
      int64_t used;
      // A positive result is the size of one whole frame. A zero result keeps the partial frame in
      // `pending` until the next recv; a negative result ends reading below.
      while ((used = DecodeCommandFrame(pending.data() + at, pending.size() - at, name, params)) > 0) {
        Check(name, params, next);
        at += size_t(used);
      }
      if (used < 0) return;
      // Drops only the bytes of the frames already decoded, keeping any partial tail.
      pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(at));
    }
  }

  bool connected = false;
  int good = 0;
  int bad = 0;

private:
  void Check(const String& name, TCommParams& params, std::vector<int>& next) {
    // The -1 defaults make a missing Worker or Seq fail the checks below instead of throwing.
    const int worker = params.ReadIntegerParam("Worker", true, -1);
    const int seq = params.ReadIntegerParam("Seq", true, -1);
    const TBytes data = params.ReadBytesParam("Data", true);
    // An out-of-order frame counts as bad and does not advance next[worker], so that worker's
    // later frames keep failing until the expected sequence number arrives.
    bool ok = name == "TWorkerResult" && worker >= 0 && worker < kWorkers && seq == next[size_t(worker)];
    // An empty payload, which the size distribution allows, passes with no byte checks.
    for (size_t i = 0; ok && i < data.size(); ++i) ok = data[i] == PayloadByte(worker, seq, i);
    if (!ok) {
      ++bad;
      return;
    }
    ++next[size_t(worker)];
    ++good;
  }

  int fd_ = -1;
};

// Workers send results on a connection, as analytics workers do, while the owner thread
// holds the connection manager's lock all along: sends never wait for that lock, and the
// frames of different workers never cut into each other.
TEST(ProtocolServerThreadsTest, WorkersSendWholeFramesWithoutTheManagersLock) {
  ScopedCommandRegistry registry;
  LoopThread owner;
  // Atomic because OnClientConnected stores it on the owner thread while the test thread polls it.
  std::atomic<TCustomQuorvaneProtocolServerClientConnection*> connection{nullptr};
  // The server is created, used and deleted only inside OnOwner calls, so all of it runs on the
  // owner loop's thread.
  auto* server = owner.OnOwner([&] {
    auto* s = new TCustomQuorvaneProtocolServer();
    s->OnClientConnected = [&](auto*, TCustomQuorvaneProtocolServerClientConnection* c) { connection = c; };
    s->SetActive(true);
    return s;
  });
  const uint16_t port = owner.OnOwner([&] { return server->SocketServer().ListenerPort(0); });
  BlockingClient client(port);
  ASSERT_TRUE(client.connected);
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!connection.load() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ASSERT_NE(connection.load(), nullptr);

  std::promise<void> workersDone;
  std::shared_future<void> done = workersDone.get_future().share();
  std::promise<void> lockTaken;
  std::atomic<bool> sentUnderTheLock{false};
  // `done` is captured by value, so the task keeps its own handle to the shared future.
  owner.loop().PostTask([&, done] {
    server->LockConnections();
    lockTaken.set_value();
    // Waits at most kPatience while holding the lock. "Ready" means every worker returned from all
    // of its sends during that time.
    sentUnderTheLock = done.wait_for(kPatience) == std::future_status::ready;
    server->UnlockConnections();
  });
  // The workers start only once the lock is certainly held.
  lockTaken.get_future().wait();

  std::atomic<int> refused{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&, w] {
      // A fixed seed per worker makes the payload sizes repeat from run to run.
      std::mt19937 rng(77 + w);
      std::uniform_int_distribution<size_t> size(0, 20000);
      for (int seq = 0; seq < kCommandsPerWorker; ++seq) {
        TCommParams params;
        params.CreateIntegerParam("Worker", w);
        params.CreateIntegerParam("Seq", seq);
        TBytes data(size(rng));
        for (size_t i = 0; i < data.size(); ++i) data[i] = PayloadByte(w, seq, i);
        params.CreateBytesParam("Data", std::move(data));
        // Any send that reports failure is counted; the test expects none.
        if (!connection.load()->SendCommand("TWorkerResult", &params)) ++refused;
      }
    });
  }
  // Reads while the workers still send, so the socket buffers keep draining and the sends are not
  // held up by a full buffer.
  std::thread reader([&] { client.ReadFrames(kWorkers * kCommandsPerWorker); });
  for (auto& t : workers) t.join();
  // Lets the owner task stop waiting and release the lock.
  workersDone.set_value();
  reader.join();

  // A round trip to the owner loop that returns only after the posted task has finished, so
  // `sentUnderTheLock` holds its final value.
  owner.OnOwner([] { return 0; });  // the lock is released by now
  EXPECT_TRUE(sentUnderTheLock.load());
  EXPECT_EQ(refused.load(), 0);
  EXPECT_EQ(client.good, kWorkers * kCommandsPerWorker);
  EXPECT_EQ(client.bad, 0);
  // Deleted on the owner thread, like every other use of the server.
  owner.OnOwner([&] {
    delete server;
    return 0;
  });
}

}  // namespace
}  // namespace ostravix
