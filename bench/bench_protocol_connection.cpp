// A command frame through a connection: read 64 KiB at a time from a socket without a
// network, gathered in the receive buffer, cut and dispatched as a command whose payload
// views the buffer. References, in the same run: a memcpy of the frame.
// - A fresh connection puts a 64 MiB frame into memory it has never touched, and so does its
//   reference, a memcpy into a new allocation: both pay the kernel for fresh pages. So does
//   a connection that had such a frame before: a buffer a frame over 4 MiB grew is given
//   back once the frame is done.
// - A connection that had a frame of ordinary size before (1 MiB) keeps its buffer; its
//   reference is a memcpy into memory touched before.
// Goal for all: at most 3x the memcpy's time (the frame's bytes are copied by the read
// itself and once into the receive buffer).
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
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

constexpr int64_t kLargeMiB = 64;

// A frame whose payload is MiB mebibytes.
const TBytes& FrameOf(int64_t MiB) {
  static std::map<int64_t, TBytes> frames;
  TBytes& frame = frames[MiB];
  if (frame.empty()) {
    if (!CommandMapping() || !CommandMapping()->LocateCommandClass("TCommCommandBenchFrame")) {
      RegisterCommCommand<TCommCommandBenchFrame>();
    }
    TCommCommandBenchFrame command;
    command.FrameData = TBytes(size_t(MiB) << 20, 0x5A);
    frame = EncodeCommandFrame(command);
  }
  return frame;
}

// Feeds the frame of MiB mebibytes to the connection and answers whether it was dispatched
// whole.
bool Receive(testing_support::FakeDataSocket& socket, TCustomQuorvaneProtocolServerClientConnection& connection,
             int64_t MiB) {
  const TBytes& frame = FrameOf(MiB);
  size_t received = 0;
  connection.OnCommCommand = [&](auto*, TCommCommand& command) {
    received = static_cast<TCommCommandBenchFrame&>(command).FrameData.size();
  };
  socket.QueueViews({std::string_view(reinterpret_cast<const char*>(frame.data()), frame.size())});
  while (!socket.Drained()) socket.Fire();
  return received == size_t(MiB) << 20 && socket.closeRequests == 0;
}

void BM_FreshConnectionReceivesOneLargeFrame(benchmark::State& state) {
  const TBytes& frame = FrameOf(kLargeMiB);
  for (auto _ : state) {
    testing_support::FakeDataSocket socket;
    TCustomQuorvaneProtocolServerClientConnection connection(&socket);
    connection.MaxFrameSize = frame.size();
    if (!Receive(socket, connection, kLargeMiB)) {
      state.SkipWithError("the frame was not dispatched whole");
      break;
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.size()));
}
BENCHMARK(BM_FreshConnectionReceivesOneLargeFrame)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ConnectionReceivesFrameAfterLikeFrame(benchmark::State& state) {
  const TBytes& frame = FrameOf(state.range(0));
  testing_support::FakeDataSocket socket;
  TCustomQuorvaneProtocolServerClientConnection connection(&socket);
  connection.MaxFrameSize = frame.size();
  bool whole = Receive(socket, connection, state.range(0));
  for (auto _ : state) {
    if (!whole || !Receive(socket, connection, state.range(0))) {
      state.SkipWithError("the frame was not dispatched whole");
      break;
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.size()));
}
BENCHMARK(BM_ConnectionReceivesFrameAfterLikeFrame)->Arg(1)->Arg(kLargeMiB)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemcpyIntoNewMemory(benchmark::State& state) {
  const TBytes& frame = FrameOf(state.range(0));
  for (auto _ : state) {
    std::unique_ptr<uint8_t[]> copy(new uint8_t[frame.size()]);
    std::memcpy(copy.get(), frame.data(), frame.size());
    benchmark::DoNotOptimize(copy.get());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.size()));
}
BENCHMARK(BM_MemcpyIntoNewMemory)->Arg(kLargeMiB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemcpyIntoTouchedMemory(benchmark::State& state) {
  const TBytes& frame = FrameOf(state.range(0));
  std::unique_ptr<uint8_t[]> copy(new uint8_t[frame.size()]);
  std::memset(copy.get(), 0, frame.size());
  for (auto _ : state) {
    std::memcpy(copy.get(), frame.data(), frame.size());
    benchmark::DoNotOptimize(copy.get());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.size()));
}
BENCHMARK(BM_MemcpyIntoTouchedMemory)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

bench::CompareAtStart fresh("BM_FreshConnectionReceivesOneLargeFrame", "BM_MemcpyIntoNewMemory/64", 3.0);
bench::CompareAtStart givenBack("BM_ConnectionReceivesFrameAfterLikeFrame/64", "BM_MemcpyIntoNewMemory/64", 3.0);
bench::CompareAtStart reused("BM_ConnectionReceivesFrameAfterLikeFrame/1", "BM_MemcpyIntoTouchedMemory/1", 3.0);

}  // namespace
