// One 64 MiB command frame through a connection: read 64 KiB at a time from a socket
// without a network, gathered in the receive buffer, cut and dispatched as a command whose
// payload views the buffer. References, in the same run: a memcpy of the frame.
// - A fresh connection puts the frame into memory it has never touched, and so does its
//   reference, a memcpy into a new allocation: both pay the kernel for fresh pages.
// - A connection that has had a frame as large before keeps its buffer (for a minute); its
//   reference is a memcpy into memory touched before.
// Goal for both: at most 3x the memcpy's time (the frame's bytes are copied by the read
// itself and once into the receive buffer).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string_view>

#include "bench/bench_compare.h"
#include "core/protocol/command_frame.h"
#include "core/protocol/command_mapping.h"
#include "core/protocol/protocol_connection.h"
#include "core/serialization/payload_bytes.h"
#include "core/tests/fake_data_socket.h"

using namespace ostravix;

namespace {

class TCommCommandBenchFrame : public TCommCommand {
  QRV_OBJECT(TCommCommandBenchFrame, TCommCommand,
             QRV_F(FrameData));
  TPayloadBytes FrameData;
};

constexpr size_t kPayloadBytes = 64u << 20;

const TBytes& BigFrame() {
  static const TBytes frame = [] {
    if (!CommandMapping() || !CommandMapping()->LocateCommandClass("TCommCommandBenchFrame")) {
      RegisterCommCommand<TCommCommandBenchFrame>();
    }
    TCommCommandBenchFrame command;
    command.FrameData = TBytes(kPayloadBytes, 0x5A);
    return EncodeCommandFrame(command);
  }();
  return frame;
}

// Feeds the frame to the connection and answers whether it was dispatched whole.
bool Receive(testing_support::FakeDataSocket& socket, TCustomQuorvaneProtocolServerClientConnection& connection,
             const TBytes& frame) {
  size_t received = 0;
  connection.OnCommCommand = [&](auto*, TCommCommand& command) {
    received = static_cast<TCommCommandBenchFrame&>(command).FrameData.size();
  };
  socket.QueueViews({std::string_view(reinterpret_cast<const char*>(frame.data()), frame.size())});
  while (!socket.Drained()) socket.Fire();
  return received == kPayloadBytes && socket.closeRequests == 0;
}

void BM_FreshConnectionReceivesOneLargeFrame(benchmark::State& state) {
  const TBytes& frame = BigFrame();
  for (auto _ : state) {
    testing_support::FakeDataSocket socket;
    TCustomQuorvaneProtocolServerClientConnection connection(&socket);
    connection.MaxFrameSize = frame.size();
    if (!Receive(socket, connection, frame)) {
      state.SkipWithError("the frame was not dispatched whole");
      break;
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.size()));
}
BENCHMARK(BM_FreshConnectionReceivesOneLargeFrame)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemcpyIntoNewMemory(benchmark::State& state) {
  const TBytes& frame = BigFrame();
  for (auto _ : state) {
    std::unique_ptr<uint8_t[]> copy(new uint8_t[frame.size()]);
    std::memcpy(copy.get(), frame.data(), frame.size());
    benchmark::DoNotOptimize(copy.get());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.size()));
}
BENCHMARK(BM_MemcpyIntoNewMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ConnectionReceivesLargeFrameAfterLargeFrame(benchmark::State& state) {
  const TBytes& frame = BigFrame();
  testing_support::FakeDataSocket socket;
  TCustomQuorvaneProtocolServerClientConnection connection(&socket);
  connection.MaxFrameSize = frame.size();
  bool whole = Receive(socket, connection, frame);
  for (auto _ : state) {
    if (!whole || !Receive(socket, connection, frame)) {
      state.SkipWithError("the frame was not dispatched whole");
      break;
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.size()));
}
BENCHMARK(BM_ConnectionReceivesLargeFrameAfterLargeFrame)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemcpyIntoTouchedMemory(benchmark::State& state) {
  const TBytes& frame = BigFrame();
  std::unique_ptr<uint8_t[]> copy(new uint8_t[frame.size()]);
  std::memset(copy.get(), 0, frame.size());
  for (auto _ : state) {
    std::memcpy(copy.get(), frame.data(), frame.size());
    benchmark::DoNotOptimize(copy.get());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.size()));
}
BENCHMARK(BM_MemcpyIntoTouchedMemory)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

bench::CompareAtStart fresh("BM_FreshConnectionReceivesOneLargeFrame", "BM_MemcpyIntoNewMemory", 3.0);
bench::CompareAtStart touched("BM_ConnectionReceivesLargeFrameAfterLargeFrame", "BM_MemcpyIntoTouchedMemory", 3.0);

}  // namespace
