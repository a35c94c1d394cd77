// The analytics commands on the frame road.
//
// A received 200 KB TCommCommandAnalyticsSessionInputData frame handled as the server
// handles it before the session's turn: decoded through the registry (the frame cut with
// its block viewing the buffer, then the command created and loaded) and its picture put
// into the session's pending buffer (the road's one copy), against DeserializeBorrowed of
// its parameter block alone plus the same copy. Goal: at most 1.1x. The decode itself
// costs a fixed amount per command (the command object made and its fields loaded by
// name from the block, about a few hundred nanoseconds whatever the frame's size), which
// against the bare block parse alone reads as a large ratio and weighs nothing against
// the frame; BM_DecodeInputDataThroughRegistry and BM_DeserializeInputDataBlock show it
// in absolute terms. The decode is also held against one copy of the frame's bytes: a
// decode that copied them could not come in under 0.5x.
//
// Building and encoding a TCommCommandAnalyticsObjectsList frame from an engine's 30-object
// list (the deep copy the command takes, serializing, compressing, framing), against
// Serialize and CompressBytes of the same list done directly. Goal: at most 1.15x.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <span>

#include "bench/bench_compare.h"
#include "core/protocol/command_frame.h"
#include "core/protocol/command_mapping.h"
#include "server/commands/analytics_network_commands.h"
#include "server/tests/analytics_samples.h"

using namespace ostravix;

namespace {

constexpr size_t kFrameBytes = 200 * 1024;

void RegisterOnce() {
  static const bool registered = [] {
    RegisterAnalyticsNetworkCommands();
    return true;
  }();
  (void)registered;
}

TBytes InputDataFrame() {
  TCommCommandAnalyticsSessionInputData command;
  command.Name = "Camera 1";
  command.Timestamp = TDateTime(45000.5);
  command.FrameType = 1;
  TBytes jpeg(kFrameBytes);
  for (size_t i = 0; i < jpeg.size(); ++i) jpeg[i] = static_cast<uint8_t>(i * 31);
  command.FrameData = std::move(jpeg);
  return EncodeCommandFrame(command);
}

void BM_DecodeInputDataThroughRegistry(benchmark::State& state) {
  RegisterOnce();
  const TBytes frame = InputDataFrame();
  TCommParams params;
  String name;
  for (auto _ : state) {
    DecodeCommandFrameBorrowed(frame.data(), frame.size(), name, params);
    const auto command = CreateCommandFromName(name, params);
    benchmark::DoNotOptimize(command.get());
  }
}
BENCHMARK(BM_DecodeInputDataThroughRegistry);

void BM_DeserializeInputDataBlock(benchmark::State& state) {
  const TBytes frame = InputDataFrame();
  // The block follows the 10-byte head, the name and its 4-byte length.
  const size_t blockAt = 10 + frame[9] + 4;
  TCommParams params;
  for (auto _ : state) {
    params.DeserializeBorrowed(frame.data() + blockAt, frame.size() - blockAt);
    benchmark::DoNotOptimize(params.GetCount());
  }
}
BENCHMARK(BM_DeserializeInputDataBlock);

void BM_CopyInputDataFrame(benchmark::State& state) {
  const TBytes frame = InputDataFrame();
  for (auto _ : state) {
    TBytes copy(frame.size());
    std::memcpy(copy.data(), frame.data(), frame.size());
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_CopyInputDataFrame);

// The pending buffer of a session: kept across frames, as the session keeps its own.
void PutIntoPending(std::span<const uint8_t> Picture, TBytes& Pending) {
  Pending.resize(Picture.size());
  std::memcpy(Pending.data(), Picture.data(), Picture.size());
  benchmark::DoNotOptimize(Pending.data());
}

void BM_HandleInputDataFrame(benchmark::State& state) {
  RegisterOnce();
  const TBytes frame = InputDataFrame();
  TCommParams params;
  String name;
  TBytes pending;
  for (auto _ : state) {
    DecodeCommandFrameBorrowed(frame.data(), frame.size(), name, params);
    const auto command = CreateCommandFromName(name, params);
    PutIntoPending(static_cast<TCommCommandAnalyticsSessionInputData&>(*command).FrameData.Data(), pending);
  }
}
BENCHMARK(BM_HandleInputDataFrame);

void BM_ParseBlockAndCopyFrame(benchmark::State& state) {
  const TBytes frame = InputDataFrame();
  const size_t blockAt = 10 + frame[9] + 4;
  TCommParams params;
  TBytes pending;
  for (auto _ : state) {
    params.DeserializeBorrowed(frame.data() + blockAt, frame.size() - blockAt);
    PutIntoPending(params.ReadBytesView("FrameData"), pending);
  }
}
BENCHMARK(BM_ParseBlockAndCopyFrame);

void BM_BuildObjectsListFrame(benchmark::State& state) {
  const auto objects = SampleObjects(30);
  size_t bytes = 0;
  for (auto _ : state) {
    TCommCommandAnalyticsObjectsList command("Camera 1", *objects);
    const TBytes frame = EncodeCommandFrame(command);
    bytes = frame.size();
    benchmark::DoNotOptimize(frame.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BuildObjectsListFrame);

void BM_SerializeAndCompressObjects(benchmark::State& state) {
  const auto objects = SampleObjects(30);
  size_t bytes = 0;
  for (auto _ : state) {
    const TBytes compressed = CompressBytes(objects->Serialize());
    bytes = compressed.size();
    benchmark::DoNotOptimize(compressed.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SerializeAndCompressObjects);

}  // namespace

bench::CompareAtStart c1("BM_HandleInputDataFrame", "BM_ParseBlockAndCopyFrame", 1.1);
bench::CompareAtStart c3("BM_DecodeInputDataThroughRegistry", "BM_CopyInputDataFrame", 0.5);
bench::CompareAtStart c2("BM_BuildObjectsListFrame", "BM_SerializeAndCompressObjects", 1.15);
