// The helpers on the command path: inflating a compressed list parameter (streamed, with
// its output cap) against zlib's one-shot uncompress into a buffer of the known size, and
// a sorted list's insert against a plain vector kept sorted with upper_bound.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "bench/bench_compare.h"
#include "core/base/compression.h"
#include "core/base/data_list.h"

using namespace ostravix;

namespace {

// A serialized list of 2000 small records: repetitive, as such lists are.
TBytes ListPayload() {
  TBytes out;
  std::mt19937 rng(5);
  for (int i = 0; i < 2000; ++i) {
    for (const char* s : {"REC", "Name", "Camera ", "Enabled", "True"}) out.insert(out.end(), s, s + std::strlen(s));
    for (int k = 0; k < 16; ++k) out.push_back(static_cast<uint8_t>(rng() % 4));
  }
  return out;
}

void BM_ZlibUncompress(benchmark::State& state) {
  const TBytes plain = ListPayload();
  const TBytes packed = CompressBytes(plain);
  TBytes out(plain.size());
  for (auto _ : state) {
    uLongf size = static_cast<uLongf>(out.size());
    benchmark::DoNotOptimize(uncompress(out.data(), &size, packed.data(), static_cast<uLong>(packed.size())));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(plain.size()));
}
BENCHMARK(BM_ZlibUncompress);

void BM_DecompressBytes(benchmark::State& state) {
  const TBytes plain = ListPayload();
  const TBytes packed = CompressBytes(plain);
  for (auto _ : state) benchmark::DoNotOptimize(DecompressBytes(packed).data());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(plain.size()));
}
BENCHMARK(BM_DecompressBytes);

class IntList : public TSimpleDataList<int> {
public:
  int Compare(const int& a, const int& b) const override { return a < b ? -1 : (a > b ? 1 : 0); }
};

std::vector<int> Keys() {
  std::vector<int> keys(1000);
  std::mt19937 rng(9);
  for (int& k : keys) k = static_cast<int>(rng() % 500);
  return keys;
}

void BM_VectorSortedInsert(benchmark::State& state) {
  const std::vector<int> keys = Keys();
  for (auto _ : state) {
    std::vector<int> v;
    for (int k : keys) v.insert(std::upper_bound(v.begin(), v.end(), k), k);
    benchmark::DoNotOptimize(v.data());
  }
}
BENCHMARK(BM_VectorSortedInsert);

void BM_SortedListAdd(benchmark::State& state) {
  const std::vector<int> keys = Keys();
  for (auto _ : state) {
    IntList list;
    list.SetSorted(true);
    for (int k : keys) list.Add(k);
    benchmark::DoNotOptimize(list.begin());
  }
}
BENCHMARK(BM_SortedListAdd);

bench::CompareAtStart c1("BM_DecompressBytes", "BM_ZlibUncompress", 1.25);
bench::CompareAtStart c2("BM_SortedListAdd", "BM_VectorSortedInsert", 1.5);

}  // namespace
