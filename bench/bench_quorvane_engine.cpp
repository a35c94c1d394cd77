// The engine over our analytics library, per frame, on 320 x 240 frames of a real street
// scene (OpenCV's vtest.avi sample, from Debian's opencv-doc), on one thread.
//
// BM_QuorvaneEngineInputData: the engine's InputData (the copy into its work picture, the
// library call, the zone list reported) with one abandoned-object zone, against
// QRVAnalyticInputImage alone on the same frames through the same binding, its instance
// configured alike. Goal: at most 1.05x. The zone's alarm time is far beyond the run, so no
// event (and no JPEG) falls into either figure. Before each timed call, untimed, the frame is
// put into one input bitmap, as the session's resize writes its input just before the
// engine's call: both sides then read a picture fresh in the cache, as on the server.
//
// BM_ZonesSessionFrame: a session's CPU per frame at 10 fps, paced in real time so that
// the library's zone detectors run once a second, as on a server: the engine's InputData
// and the zone list frame that the connection sends (built once while the list stays the
// same, zone_list_frame.h). Argument 1: one door-like zone with both rules; 0: the
// largest zone configuration the server accepts (zone_limits.h: as many zones as allowed,
// all points allowed spread over them, names of the longest length, both rules and
// IntersectArea on every zone, each zone a comb over every row of the picture). Goal: the
// largest at most 10x the one-zone session.
#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <time.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "bench/bench_compare.h"
#include "bench/library_instance.h"
#include "server/engines/zone_limits.h"
#include "server/network/zone_list_frame.h"
#include "server/quorvane/quorvane_engine.h"
#include "server/quorvane/quorvane_library.h"

using namespace ostravix;

namespace {

constexpr const char* kVideo = "/usr/share/doc/opencv-doc/examples/data/vtest.avi";
constexpr int kFrames = 200;
constexpr int32_t kNeverSeconds = 1000000;

// 320 x 240 bottom-up 24-bit frames, decoded once.
const std::vector<std::unique_ptr<TFastDIB>>& Frames() {
  static const std::vector<std::unique_ptr<TFastDIB>> frames = [] {
    std::vector<std::unique_ptr<TFastDIB>> out;
    cv::VideoCapture video(kVideo);
    cv::Mat frame, small;
    while (static_cast<int>(out.size()) < kFrames && video.read(frame)) {
      cv::resize(frame, small, cv::Size(320, 240), 0, 0, cv::INTER_AREA);
      auto dib = std::make_unique<TFastDIB>(320, 240, 24);
      for (int y = 0; y < 240; ++y) std::memcpy(dib->PictureRow(y), small.ptr(y), 320 * 3);
      out.push_back(std::move(dib));
    }
    return out;
  }();
  return frames;
}

// A door-like zone drawn on 640 x 480.
TAnalyticsQuorvaneZone Zone() {
  TAnalyticsQuorvaneZone zone;
  zone.ID = 7;
  zone.Name = "Door";
  zone.Points = {{320, 120}, {620, 120}, {620, 460}, {320, 460}};
  zone.XWidthRef = 640;
  zone.YHeightRef = 480;
  zone.Rules.AbandonedObjectsRule.Active = true;
  zone.Rules.AbandonedObjectsRule.AbandonedObjectsTime = kNeverSeconds;
  return zone;
}

bool LibraryReady(benchmark::State& state) {
  // The library's OpenCV is this process's: one thread, so neither figure waits on a pool.
  cv::setNumThreads(0);
  LoadAnalyticsLibrary();
  if (!IsAnalyticsLibraryLoaded()) {
    state.SkipWithError("libQRVAnalytics.so not in the program folder");
    return false;
  }
  if (Frames().empty()) {
    state.SkipWithError("sample video not found");
    return false;
  }
  return true;
}

// The session's input bitmap as its resize leaves it, outside the timed part.
void Stage(benchmark::State& state, const TFastDIB& frame, TFastDIB& input) {
  state.PauseTiming();
  frame.Draw(input, 0, 0);
  state.ResumeTiming();
}

void BM_QRVAnalyticInputImageAlone(benchmark::State& state) {
  if (!LibraryReady(state)) return;
  const auto& frames = Frames();
  const TAnalyticsQuorvaneZone zone = Zone();
  std::vector<TQRVPoint> points;
  for (const TPoint& p : zone.Points) points.push_back(TAnalyticsEngineQuorvane::LibraryPoint(p, 640, 480));
  bench::TLibraryInstance instance(points, TAnalyticsEngineQuorvane::AlarmMilliseconds(kNeverSeconds));
  for (const auto& f : frames) instance.Input(f->Bits());
  TFastDIB input(320, 240, 24);
  size_t i = 0;
  for (auto _ : state) {
    Stage(state, *frames[i++ % frames.size()], input);
    benchmark::DoNotOptimize(instance.Input(input.Bits()));
  }
}
BENCHMARK(BM_QRVAnalyticInputImageAlone);

void BM_QuorvaneEngineInputData(benchmark::State& state) {
  if (!LibraryReady(state)) return;
  const auto& frames = Frames();
  TAnalyticsEngineQuorvane engine;
  int zoneLists = 0;
  engine.OnZones = [&](TAnalyticsEngine*, const TAnalyticsZoneList& List) { zoneLists += List.Count(); };
  int events = 0;
  int objects = 0;
  engine.OnEvent = [&](TAnalyticsEngine*, const TAnalyticsEvent&) { ++events; };
  engine.OnObjects = [&](TAnalyticsEngine*, const TAnalyticsObjectsList&) { ++objects; };
  TAnalyticsEngineConfigurationDataQuorvane config;
  config.Data.Zones.Zones = {Zone()};
  if (engine.Initialize(&config) != aeOK) return state.SkipWithError("the engine did not initialize");
  TAnalyticsInputData input;
  for (const auto& f : frames) {
    input.Bitmap = f.get();
    engine.InputData(input);
  }
  TFastDIB staged(320, 240, 24);
  input.Bitmap = &staged;
  size_t i = 0;
  for (auto _ : state) {
    Stage(state, *frames[i++ % frames.size()], staged);
    benchmark::DoNotOptimize(engine.InputData(input));
  }
  benchmark::DoNotOptimize(zoneLists);
  state.counters["events"] = events;
  state.counters["objects"] = objects;
  state.counters["status"] = engine.Status();
}
BENCHMARK(BM_QuorvaneEngineInputData);

// Both rules on the door.
TAnalyticsQuorvaneZone WatchedZone() {
  TAnalyticsQuorvaneZone zone = Zone();
  zone.Rules.AbandonedObjectsRule.IntersectArea = true;
  zone.Rules.RemovedObjectsRule.Active = true;
  zone.Rules.RemovedObjectsRule.AlarmTime = kNeverSeconds;
  return zone;
}

std::vector<TAnalyticsQuorvaneZone> LargestZones() {
  constexpr int kPerZone = int(kMaxSessionZonePoints / kMaxSessionZones);
  std::vector<TAnalyticsQuorvaneZone> zones;
  for (int z = 0; z < int(kMaxSessionZones); ++z) {
    TAnalyticsQuorvaneZone zone = WatchedZone();
    zone.ID = z + 1;
    zone.Name = String(kMaxZoneNameLength, char('a' + z % 26));
    zone.Points.clear();
    for (int p = 0; p < kPerZone; ++p) zone.Points.push_back({z % 40 + p * 40, p % 2 ? 479 : 0});
    zones.push_back(zone);
  }
  return zones;
}

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void BM_ZonesSessionFrame(benchmark::State& state) {
  if (!LibraryReady(state)) return;
  TAnalyticsEngineConfigurationDataQuorvane config;
  config.Data.Zones.Zones = state.range(0) == 1 ? std::vector{WatchedZone()} : LargestZones();
  if (!ZoneLimitsExcess(config).empty()) return state.SkipWithError("the server would refuse the configuration");
  TAnalyticsEngineQuorvane engine;
  size_t listBytes = 0;
  TZoneListFrame zones;
  engine.OnZones = [&](TAnalyticsEngine*, const TAnalyticsZoneList& List) {
    listBytes = zones.FrameOf("Camera 1", List).size();
  };
  if (engine.Initialize(&config) != aeOK) return state.SkipWithError("the engine did not initialize");
  const auto& frames = Frames();
  TFastDIB staged(320, 240, 24);
  TAnalyticsInputData input;
  input.Bitmap = &staged;
  size_t i = 0;
  auto due = std::chrono::steady_clock::now();
  const auto frame = [&] {
    std::this_thread::sleep_until(due += std::chrono::milliseconds(100));
    frames[i++ % frames.size()]->Draw(staged, 0, 0);
    const double start = ThreadCpuSeconds();
    benchmark::DoNotOptimize(engine.InputData(input));
    return ThreadCpuSeconds() - start;
  };
  // The background's learning and the zones' regions, built at the tracker's first run,
  // fall before the figure.
  for (int warm = 0; warm < 25; ++warm) frame();
  for (auto _ : state) state.SetIterationTime(frame());
  state.counters["zone_list_bytes"] = double(listBytes);
}
BENCHMARK(BM_ZonesSessionFrame)->Arg(1)->Arg(0)->UseManualTime()->Iterations(30);

bench::CompareAtStart kCompare("BM_QuorvaneEngineInputData", "BM_QRVAnalyticInputImageAlone", 1.05);
bench::CompareAtStart kZones("BM_ZonesSessionFrame/0", "BM_ZonesSessionFrame/1", 10.0, bench::TFigure::Real());

}  // namespace
