// Loopback throughput of 100 KB frames sent by a worker thread through a socket's send
// queue (the socket owned by another thread's loop) to a reader on a third thread's loop,
// against a plain blocking send/recv pair on the same loopback in the same run.
// Goal: at least 0.8x the blocking pair's throughput.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "bench/bench_compare.h"
#include "core/net/raw_socket.h"
#include "core/net/socket_server.h"
#include "core/net/trafego.h"
#include "platform/message_loop.h"
#include "platform/tests/loop_thread.h"

using namespace ostravix;

namespace {

constexpr size_t kFrame = 100 * 1024;
constexpr int kFramesPerBatch = 32;
constexpr uint64_t kBatchBytes = uint64_t(kFrame) * kFramesPerBatch;

using testing_support::LoopThread;


void WaitFor(const std::atomic<uint64_t>& counter, uint64_t target) {
  while (counter.load(std::memory_order_acquire) < target) std::this_thread::yield();
}

void BM_SocketLayerFrames(benchmark::State& state) {
  CreateTrafegoCounters();
  std::atomic<uint64_t> received{0};
  LoopThread readerThread;
  LoopThread ownerThread;
  auto* server = readerThread.OnOwner([&] {
    auto* s = new TSocketServer();
    s->Endpoints = {{"127.0.0.1", "0", false}};
    s->OnClientConnect = [&](AsyncSocketServer*, AsyncSocket* c, uint16_t) {
      c->OnDataAvailable = [&](DataSocket* sock, uint16_t) {
        static thread_local uint8_t block[65536];
        int n;
        while ((n = sock->Receive(block, sizeof block)) > 0) received.fetch_add(uint64_t(n), std::memory_order_release);
      };
    };
    s->Listen();
    return s;
  });
  const std::string port = readerThread.OnOwner([&] { return std::to_string(server->ListenerPort(0)); });
  auto* client = ownerThread.OnOwner([&] {
    auto* c = new TRawSocket();
    c->Pending.Addr = "127.0.0.1";
    c->Pending.Port = port;
    c->ResolveByThread = false;
    c->Connect();
    return c;
  });
  while (client->State() != ssConnected) std::this_thread::yield();

  const std::vector<uint8_t> frame(kFrame, 0x42);
  uint64_t sent = 0;
  for (auto _ : state) {
    for (int i = 0; i < kFramesPerBatch; ++i) client->Send(frame.data(), int(frame.size()));
    sent += kBatchBytes;
    WaitFor(received, sent);
  }
  state.SetBytesProcessed(int64_t(sent));
  ownerThread.OnOwner([&] {
    delete client;
    return 0;
  });
  readerThread.OnOwner([&] {
    delete server;
    return 0;
  });
  FreeTrafegoCounters();
}
BENCHMARK(BM_SocketLayerFrames)->UseRealTime();

void BM_BlockingSendRecv(benchmark::State& state) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
  listen(listener, 1);
  socklen_t n = sizeof a;
  getsockname(listener, reinterpret_cast<sockaddr*>(&a), &n);
  int writer = socket(AF_INET, SOCK_STREAM, 0);
  connect(writer, reinterpret_cast<sockaddr*>(&a), sizeof a);
  int reader = accept(listener, nullptr, nullptr);
  int one = 1;
  setsockopt(writer, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

  std::atomic<uint64_t> received{0};
  std::thread readerThread([&] {
    std::vector<uint8_t> block(65536);
    ssize_t r;
    while ((r = recv(reader, block.data(), block.size(), 0)) > 0) received.fetch_add(uint64_t(r), std::memory_order_release);
  });
  const std::vector<uint8_t> frame(kFrame, 0x42);
  uint64_t sent = 0;
  for (auto _ : state) {
    for (int i = 0; i < kFramesPerBatch; ++i) {
      size_t done = 0;
      while (done < frame.size()) {
        const ssize_t w = send(writer, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
        if (w <= 0) break;
        done += size_t(w);
      }
    }
    sent += kBatchBytes;
    WaitFor(received, sent);
  }
  state.SetBytesProcessed(int64_t(sent));
  shutdown(writer, SHUT_WR);
  readerThread.join();
  close(writer);
  close(reader);
  close(listener);
}
BENCHMARK(BM_BlockingSendRecv)->UseRealTime();

// Both sides wait on the kernel and on another thread: judged on wall time. A round's wall
// time moves with each thread wake-up the machine makes late, so the median takes nine
// rounds to hold still (docs/performance.md gives the spread measured).
bench::CompareAtStart compare("BM_SocketLayerFrames", "BM_BlockingSendRecv", 1.25, bench::TFigure::Real(), 9);

}  // namespace
