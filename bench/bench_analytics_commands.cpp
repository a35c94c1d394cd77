// The analytics commands on the frame road.
//
// A received 200 KB TCommCommandAnalyticsSessionInputData frame decoded as the server
// decodes it: the frame cut with its block viewing the buffer, then the command created
// through the registry and loaded by its field list, against the same frame cut and the
// same four fields read by hand, by name, into an object made for the frame: the work a
// decoder written for this one command would do. Both leave the picture where it lies.
// Ours adds the registry's look-up of the class by name and the field list's generic
// load; goal: at most 1.1x. The decode is also held against one copy of the frame's bytes:
// a decode that copied them could not come in under 0.5x. BM_DeserializeInputDataBlock,
// the block's parse alone, is reported for scale.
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

// The command's fields, as a decoder written for it alone would keep them.
struct THandDecodedInputData {
  String Name;
  TDateTime Timestamp;
  int32_t FrameType = 0;
  std::span<const uint8_t> FrameData;
};

void BM_DecodeInputDataByHand(benchmark::State& state) {
  const TBytes frame = InputDataFrame();
  TCommParams params;
  String name;
  for (auto _ : state) {
    DecodeCommandFrameBorrowed(frame.data(), frame.size(), name, params);
    // Read as the field list reads them, with the same defaults.
    auto command = std::make_unique<THandDecodedInputData>();
    command->Name = params.ReadStringParam("Name", true);
    command->Timestamp = TDateTime(params.ReadDoubleParam("Timestamp"));
    command->FrameType = params.ReadIntegerParam("FrameType");
    command->FrameData = params.ReadBytesView("FrameData", true);
    benchmark::DoNotOptimize(command.get());
  }
}
BENCHMARK(BM_DecodeInputDataByHand);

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

bench::CompareAtStart c1("BM_DecodeInputDataThroughRegistry", "BM_DecodeInputDataByHand", 1.1);
bench::CompareAtStart c3("BM_DecodeInputDataThroughRegistry", "BM_CopyInputDataFrame", 0.5);
bench::CompareAtStart c2("BM_BuildObjectsListFrame", "BM_SerializeAndCompressObjects", 1.15);
