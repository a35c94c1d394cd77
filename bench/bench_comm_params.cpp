// Serialize and Deserialize of a block carrying a 200 KB Bytes value and a few small ones,
// against a plain memcpy of the same bytes. Goal: within 1.5x of memcpy, i.e. one copy of
// the payload each way.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/bench_compare.h"
#include "core/serialization/comm_params.h"

using namespace ostravix;

namespace {

constexpr size_t kPayload = 200 * 1024;

TBytes Payload() {
  TBytes payload(kPayload);
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i * 31);
  return payload;
}

void FillSmall(TCommParams& params) {
  params.CreateStringParam("SessionName", "Camera 1");
  params.CreateInt64Param("TimeStamp", 1234567890123LL);
  params.CreateIntegerParam("FrameType", 10);
  params.CreateBooleanParam("KeyFrame", true);
}

void BM_Memcpy(benchmark::State& state) {
  const TBytes src = Payload();
  TBytes dst(src.size() + 64);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}
BENCHMARK(BM_Memcpy);

// A command is built and serialized once per message: the block with its payload (one
// copy, as the sender hands it over) and then its byte form (the copy measured against
// memcpy). Both are timed, so the reference is two copies' worth of memcpy.
void BM_BuildAndSerialize(benchmark::State& state) {
  const TBytes payload = Payload();
  for (auto _ : state) {
    TCommParams params;
    FillSmall(params);
    params.CreateBytesParam("FrameData", std::span<const uint8_t>(payload));
    benchmark::DoNotOptimize(params.Serialize().data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPayload));
}
BENCHMARK(BM_BuildAndSerialize);

void BM_TwoMemcpy(benchmark::State& state) {
  const TBytes src = Payload();
  for (auto _ : state) {
    TBytes a(src.size());
    std::memcpy(a.data(), src.data(), src.size());
    TBytes b(src.size());
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPayload));
}
BENCHMARK(BM_TwoMemcpy);

// The byte form of a built block, re-made on every pass (the cache is bypassed).
void BM_Serialize(benchmark::State& state) {
  TCommParams params;
  FillSmall(params);
  params.CreateBytesParam("FrameData", Payload());
  for (auto _ : state) {
    TBytes out(params.GetSerializedSize());
    params.SerializeInto(out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPayload));
}
BENCHMARK(BM_Serialize);

void BM_Deserialize(benchmark::State& state) {
  TCommParams source;
  FillSmall(source);
  source.CreateBytesParam("FrameData", Payload());
  const TBytes wire = source.Serialize();
  TCommParams params;
  for (auto _ : state) {
    benchmark::DoNotOptimize(params.Deserialize(wire));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPayload));
}
BENCHMARK(BM_Deserialize);

void BM_DeserializeBorrowed(benchmark::State& state) {
  TCommParams source;
  FillSmall(source);
  source.CreateBytesParam("FrameData", Payload());
  const TBytes wire = source.Serialize();
  TCommParams params;
  for (auto _ : state) {
    benchmark::DoNotOptimize(params.DeserializeBorrowed(wire.data(), wire.size()));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPayload));
}
BENCHMARK(BM_DeserializeBorrowed);

bench::CompareAtStart c1("BM_Serialize", "BM_Memcpy", 1.5);
bench::CompareAtStart c2("BM_BuildAndSerialize", "BM_TwoMemcpy", 1.5);
bench::CompareAtStart c3("BM_Deserialize", "BM_Memcpy", 1.5);
bench::CompareAtStart c4("BM_DeserializeBorrowed", "BM_Memcpy", 1.5);

}  // namespace
