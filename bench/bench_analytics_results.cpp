// An engine's per-frame report: Serialize of a 30-object list (20-point trails, two
// properties each) and a 10-zone list, against CompressBytes of the same bytes, since the
// lists always travel compressed. Goal: at most 0.5x of the compression's time. Assign of
// the same lists, the deep copy the protocol command takes before sending, is reported
// against the same reference.
#include <benchmark/benchmark.h>

#include "bench/bench_compare.h"
#include "core/base/compression.h"
#include "server/results/analytics_objects.h"
#include "server/results/analytics_zones.h"

using namespace ostravix;

namespace {

struct ResultLists {
  TAnalyticsObjectsList objects;
  TAnalyticsZoneList zones;

  ResultLists() {
    objects.Width = zones.Width = 320;
    objects.Height = zones.Height = 240;
    for (int i = 0; i < 30; ++i) {
      auto object = std::make_unique<TAnalyticsObject>();
      object->ID = 1000 + i;
      object->Position = {i * 7, i * 5, i * 7 + 40, i * 5 + 90};
      object->Alarmed = i % 3 == 0;
      for (int p = 0; p < 20; ++p) object->Trail.push_back({i * 7 + p * 2, i * 5 + p * 3});
      object->Properties.Add(std::make_unique<TAnalyticsObjectPropertySpeed>(20 + i, asMetric));
      object->Properties.Add(std::make_unique<TAnalyticsObjectPropertyClassification>(1, "Person"));
      objects.Add(std::move(object));
    }
    for (int i = 0; i < 10; ++i) {
      auto zone = std::make_unique<TAnalyticsZone>();
      zone->ID = i;
      zone->Name = "Zone " + std::to_string(i);
      zone->Color = 0x00FF00 + i;
      zone->ZoneStyle = i % 2 == 0 ? azsPolygon : azsTripwire;
      for (int p = 0; p < (i % 2 == 0 ? 6 : 2); ++p) zone->Position.push_back({i * 30 + p * 10, p * 40});
      zones.Add(std::move(zone));
    }
  }
};

void BM_SerializeResultLists(benchmark::State& state) {
  const ResultLists lists;
  size_t bytes = 0;
  for (auto _ : state) {
    const TBytes objects = lists.objects.Serialize();
    const TBytes zones = lists.zones.Serialize();
    bytes = objects.size() + zones.size();
    benchmark::DoNotOptimize(objects.data());
    benchmark::DoNotOptimize(zones.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SerializeResultLists);

void BM_CompressResultLists(benchmark::State& state) {
  const ResultLists lists;
  const TBytes objects = lists.objects.Serialize();
  const TBytes zones = lists.zones.Serialize();
  size_t compressed = 0;
  for (auto _ : state) {
    const TBytes a = CompressBytes(objects);
    const TBytes b = CompressBytes(zones);
    compressed = a.size() + b.size();
    benchmark::DoNotOptimize(a.data());
    benchmark::DoNotOptimize(b.data());
  }
  state.counters["bytes"] = static_cast<double>(compressed);
}
BENCHMARK(BM_CompressResultLists);

void BM_AssignResultLists(benchmark::State& state) {
  const ResultLists lists;
  TAnalyticsObjectsList objects;
  TAnalyticsZoneList zones;
  for (auto _ : state) {
    objects.Assign(lists.objects);
    zones.Assign(lists.zones);
    benchmark::DoNotOptimize(objects.Count());
    benchmark::DoNotOptimize(zones.Count());
  }
}
BENCHMARK(BM_AssignResultLists);

}  // namespace

bench::CompareAtStart c1("BM_SerializeResultLists", "BM_CompressResultLists", 0.5);
bench::CompareAtStart c2("BM_AssignResultLists", "BM_CompressResultLists", 0.5);
