// Command frames per second through the protocol server on loopback: a client pipelines
// batches of small commands (TCommCommandOK) and the server's handler answers each with a
// command of its own; the answers of one data event leave in one write. References, with
// the same client on the same loopback in the same run: a bare echo of the bytes that sends
// each 45-byte frame back with a send of its own (what one send per command costs the
// kernel and the client), and one that sends whole reads back (what the bytes alone cost).
// Goal: at most 1.10x the time of the per-frame echo; the whole-read echo is shown for scale.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "bench/bench_compare.h"
#include "core/protocol/command_mapping.h"
#include "core/protocol/protocol_server.h"
#include "platform/tests/loop_thread.h"

using namespace ostravix;

namespace {

using testing_support::LoopThread;

constexpr int kFramesPerBatch = 1000;

// A blocking loopback client that sends a batch of frames in one write and reads the
// batch's worth of answer bytes back.
class PipeliningClient {
public:
  explicit PipeliningClient(uint16_t port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    TCommCommandOK ok(true);
    const TBytes frame = EncodeCommandFrame(ok);
    for (int i = 0; i < kFramesPerBatch; ++i) batch_.insert(batch_.end(), frame.begin(), frame.end());
  }
  ~PipeliningClient() { close(fd_); }

  // False when the connection broke.
  bool RoundTrip() {
    for (size_t done = 0; done < batch_.size();) {
      const ssize_t n = send(fd_, batch_.data() + done, batch_.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += size_t(n);
    }
    uint8_t block[65536];
    for (size_t got = 0; got < batch_.size();) {
      const ssize_t n = recv(fd_, block, sizeof block, 0);
      if (n <= 0) return false;
      got += size_t(n);
    }
    return true;
  }

private:
  int fd_ = -1;
  TBytes batch_;
};

// Runs the client against a server made on its own loop thread; destroy frees the server
// there.
void RunAgainst(benchmark::State& state, const std::function<uint16_t()>& create, const std::function<void()>& destroy) {
  LoopThread serverThread;
  const uint16_t port = serverThread.OnOwner(create);
  {
    PipeliningClient client(port);
    for (auto _ : state) {
      if (!client.RoundTrip()) {
        state.SkipWithError("connection broke");
        break;
      }
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kFramesPerBatch);
  serverThread.OnOwner([&] {
    destroy();
    return 0;
  });
}

void BM_ProtocolServerCommands(benchmark::State& state) {
  if (!CommandMapping() || !CommandMapping()->LocateCommandClass("TCommCommandOK")) {
    RegisterCommCommand<TCommCommandOK>();
  }
  std::unique_ptr<TCustomQuorvaneProtocolServer> server;
  RunAgainst(
      state,
      [&] {
        server = std::make_unique<TCustomQuorvaneProtocolServer>();
        server->OnClientConnected = [](auto*, TCustomQuorvaneProtocolServerClientConnection* c) {
          c->OnCommCommand = [](auto* connection, TCommCommand& command) {
            TCommCommandOK answer(static_cast<TCommCommandOK&>(command).OK);
            connection->SendCommCommand(answer);
          };
        };
        server->SetActive(true);
        return server->SocketServer().ListenerPort(0);
      },
      [&] { server.reset(); });
}
BENCHMARK(BM_ProtocolServerCommands)->UseRealTime();

// A bare echo on its own loop thread; each read goes back in slices of `slice` bytes (0:
// whole).
void RunEcho(benchmark::State& state, int slice) {
  std::unique_ptr<TSocketServer> server;
  RunAgainst(
      state,
      [&] {
        server = std::make_unique<TSocketServer>();
        server->OnClientConnect = [slice](AsyncSocketServer*, AsyncSocket* c, uint16_t) {
          c->OnDataAvailable = [slice](DataSocket* s, uint16_t) {
            uint8_t block[65536];
            int n;
            while ((n = s->Receive(block, sizeof block)) > 0) {
              const int step = slice > 0 ? slice : n;
              for (int at = 0; at < n; at += step) s->Send(block + at, std::min(step, n - at));
            }
          };
        };
        server->StartListen();
        return server->ListenerPort(0);
      },
      [&] { server.reset(); });
}

// The answer of TCommCommandOK is as long as the command.
constexpr int kFrameBytes = 45;

void BM_EchoPerFrame(benchmark::State& state) { RunEcho(state, kFrameBytes); }
BENCHMARK(BM_EchoPerFrame)->UseRealTime();

void BM_EchoWholeReads(benchmark::State& state) { RunEcho(state, 0); }
BENCHMARK(BM_EchoWholeReads)->UseRealTime();

// Both sides wait on the kernel and on another thread: judged on wall time.
bench::CompareAtStart compare("BM_ProtocolServerCommands", "BM_EchoPerFrame", 1.10, bench::TFigure::Real());

}  // namespace
