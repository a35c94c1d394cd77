// A command carrying a 100 KB "FrameData" payload through the command frame codec, against
// a memcpy of the same bytes. Goal: encode + decode within 2x of memcpy, which leaves room
// for the one copy that framing the block needs and none on the receive side (the block
// and the created command view the receive buffer).
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/bench_compare.h"
#include "core/protocol/command_frame.h"
#include "core/protocol/command_mapping.h"
#include "core/serialization/payload_bytes.h"

using namespace ostravix;

namespace {

constexpr size_t kPayload = 100 * 1024;

class TCommCommandBenchInputData : public TCommCommand {
  QRV_OBJECT(TCommCommandBenchInputData, TCommCommand,
             QRV_F(Name),
             QRV_F(Timestamp),
             QRV_F(FrameType),
             QRV_F(FrameData));
  String Name;
  TDateTime Timestamp;
  int32_t FrameType = 0;
  TPayloadBytes FrameData;
};

const TBytes& Payload() {
  static const TBytes payload = [] {
    TBytes p(kPayload);
    for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i * 31);
    return p;
  }();
  return payload;
}

void Fill(TCommCommandBenchInputData& command) {
  command.Name = "Camera 1";
  command.Timestamp = TDateTime(45000.5);
  command.FrameType = 10;
  command.FrameData = TPayloadBytes::View(Payload());
}

void RegisterOnce() {
  static const bool registered = [] {
    RegisterCommCommand<TCommCommandBenchInputData>();
    return true;
  }();
  (void)registered;
}

void BM_Memcpy(benchmark::State& state) {
  const TBytes& src = Payload();
  for (auto _ : state) {
    TBytes dst(src.size());
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPayload));
}
BENCHMARK(BM_Memcpy);

// The frame of a command whose block is built (commands are encoded once, at first send).
void BM_Encode(benchmark::State& state) {
  TCommCommandBenchInputData command;
  Fill(command);
  command.GetParams();
  for (auto _ : state) {
    benchmark::DoNotOptimize(EncodeCommandFrame(command).data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPayload));
}
BENCHMARK(BM_Encode);

// The receive side: frame to block (views the buffer) to a created, loaded command.
void BM_DecodeAndCreate(benchmark::State& state) {
  RegisterOnce();
  TCommCommandBenchInputData command;
  Fill(command);
  const TBytes frame = EncodeCommandFrame(command);
  String name;
  TCommParams params;
  for (auto _ : state) {
    const int64_t used = DecodeCommandFrameBorrowed(frame.data(), frame.size(), name, params);
    auto received = CreateCommandFromName(name, params);
    benchmark::DoNotOptimize(used);
    benchmark::DoNotOptimize(received.get());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPayload));
}
BENCHMARK(BM_DecodeAndCreate);

void BM_EncodeDecode(benchmark::State& state) {
  RegisterOnce();
  TCommCommandBenchInputData command;
  Fill(command);
  command.GetParams();
  String name;
  TCommParams params;
  for (auto _ : state) {
    const TBytes frame = EncodeCommandFrame(command);
    DecodeCommandFrameBorrowed(frame.data(), frame.size(), name, params);
    auto received = CreateCommandFromName(name, params);
    benchmark::DoNotOptimize(received.get());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPayload));
}
BENCHMARK(BM_EncodeDecode);

// A fresh command each time, so its block is built too (one more copy of the payload).
void BM_NewCommandEncodeDecode(benchmark::State& state) {
  RegisterOnce();
  String name;
  TCommParams params;
  for (auto _ : state) {
    TCommCommandBenchInputData command;
    Fill(command);
    const TBytes frame = EncodeCommandFrame(command);
    DecodeCommandFrameBorrowed(frame.data(), frame.size(), name, params);
    auto received = CreateCommandFromName(name, params);
    benchmark::DoNotOptimize(received.get());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPayload));
}
BENCHMARK(BM_NewCommandEncodeDecode);

// The same with a copying decode, for comparison with the borrowed one.
void BM_EncodeDecodeCopied(benchmark::State& state) {
  TCommCommandBenchInputData command;
  Fill(command);
  command.GetParams();
  String name;
  TCommParams params;
  for (auto _ : state) {
    const TBytes frame = EncodeCommandFrame(command);
    benchmark::DoNotOptimize(DecodeCommandFrame(frame.data(), frame.size(), name, params));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPayload));
}
BENCHMARK(BM_EncodeDecodeCopied);

// The goal that matters is the first. The others show where the copies are: framing a
// built block is one copy, receiving is none; building the block, or a copying decode,
// adds one each (goal: three copies' worth).
bench::CompareAtStart c1("BM_EncodeDecode", "BM_Memcpy", 2.0);
bench::CompareAtStart c2("BM_Encode", "BM_Memcpy", 1.5);
bench::CompareAtStart c3("BM_DecodeAndCreate", "BM_Memcpy", 0.5);
bench::CompareAtStart c4("BM_NewCommandEncodeDecode", "BM_Memcpy", 3.0);
bench::CompareAtStart c5("BM_EncodeDecodeCopied", "BM_Memcpy", 3.0);

}  // namespace
