// The analytics commands on the frame road.
//
// Decoding a 200 KB TCommCommandAnalyticsSessionInputData frame through the registry (the
// frame cut with its block viewing the buffer, then the command created and loaded),
// against DeserializeBorrowed of its parameter block alone. Goal: at most 1.1x, which holds
// only if no step copies the frame's bytes. The same decode is also reported against one
// copy of the frame's bytes: a decode that copied them could not come in under 1x.
//
// Building and encoding a TCommCommandAnalyticsObjectsList frame from an engine's 30-object
// list (the deep copy the command takes, serializing, compressing, framing), against
// Serialize and CompressBytes of the same list done directly. Goal: at most 1.15x.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "bench/bench_compare.h"
#include "core/protocol/command_frame.h"
#include "core/protocol/command_mapping.h"
#include "server/commands/analytics_network_commands.h"
#include "server/results/analytics_object_properties.h"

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
BENCHMARK(BM_DecodeInputDataThroughRegistry)->Repetitions(5)->ReportAggregatesOnly(true);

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
BENCHMARK(BM_DeserializeInputDataBlock)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_CopyInputDataFrame(benchmark::State& state) {
  const TBytes frame = InputDataFrame();
  for (auto _ : state) {
    TBytes copy(frame.size());
    std::memcpy(copy.data(), frame.data(), frame.size());
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_CopyInputDataFrame)->Repetitions(5)->ReportAggregatesOnly(true);

std::unique_ptr<TAnalyticsObjectsList> EngineObjects() {
  auto list = std::make_unique<TAnalyticsObjectsList>();
  list->Width = 320;
  list->Height = 240;
  for (int i = 0; i < 30; ++i) {
    auto object = std::make_unique<TAnalyticsObject>();
    object->ID = 1000 + i;
    object->Position = {i * 7, i * 5, i * 7 + 40, i * 5 + 90};
    object->Alarmed = i % 3 == 0;
    for (int p = 0; p < 20; ++p) object->Trail.push_back({i * 7 + p * 2, i * 5 + p * 3});
    object->Properties.Add(std::make_unique<TAnalyticsObjectPropertySpeed>(20 + i, asMetric));
    object->Properties.Add(std::make_unique<TAnalyticsObjectPropertyClassification>(1, "Person"));
    list->Add(std::move(object));
  }
  return list;
}

void BM_BuildObjectsListFrame(benchmark::State& state) {
  const auto objects = EngineObjects();
  size_t bytes = 0;
  for (auto _ : state) {
    TCommCommandAnalyticsObjectsList command("Camera 1", *objects);
    const TBytes frame = EncodeCommandFrame(command);
    bytes = frame.size();
    benchmark::DoNotOptimize(frame.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BuildObjectsListFrame)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SerializeAndCompressObjects(benchmark::State& state) {
  const auto objects = EngineObjects();
  size_t bytes = 0;
  for (auto _ : state) {
    const TBytes compressed = CompressBytes(objects->Serialize());
    bytes = compressed.size();
    benchmark::DoNotOptimize(compressed.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SerializeAndCompressObjects)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

bench::CompareAtStart c1("BM_DecodeInputDataThroughRegistry", "BM_DeserializeInputDataBlock", 1.1);
bench::CompareAtStart c3("BM_DecodeInputDataThroughRegistry", "BM_CopyInputDataFrame", 0.5);
bench::CompareAtStart c2("BM_BuildObjectsListFrame", "BM_SerializeAndCompressObjects", 1.15);
