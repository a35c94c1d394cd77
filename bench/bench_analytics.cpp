// The analytics library's per-picture cost on 320 x 240 frames of a real street scene
// (OpenCV's vtest.avi sample, from Debian's opencv-doc), on one thread.
//
// BM_QRVAnalyticInputImage: background model and motion image only, against OpenCV's MOG2
// background subtractor on the same frames in the same run. Goal: within 1.0x of
// BackgroundSubtractorMOG2::apply.
//
// BM_ZoneRegion: the region of a zone for a 320 x 240 picture (the cost of an
// abandoned-object zone's configuration), against OpenCV's fillPoly of the same polygon into
// a picture of that size. Arguments 0 and 1, 50,000 points on a circle (0 reaching 20,000
// pixels beyond the picture, 1 inside it): goal no slower than fillPoly. Arguments 2 to 4,
// shapes hard on a scanline fill: 2, a comb of 2048 teeth over every row: goal at most
// 1.5x fillPoly, which only paints bytes where the region also keeps each row's spans.
// 3 and 4, the largest zone the server accepts (4096 points) as chords crossing each other
// and as random points: fillPoly takes 100-300 ms on these, work nothing like the fill's, so
// there is nothing to pair them with; each is a figure of its own against a budget: 10 ms,
// what a zone's region may cost the session's worker once, at the session's start (a
// session of 4 such zones then starts within 40 ms). Their rows show ns_per_point_row (time
// per point and row of the picture, the region's bound for an outline that crosses itself),
// as fillPoly's rows on the comb do.
//
// BM_FullPipeline: every detector active, per frame; face_ms_per_frame is the face
// search's share of it (the search runs at most every 600 ms and only with motion), and
// BM_HaarFaceSearch the cost of one search.
#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/background_segm.hpp>
#include <opencv2/videoio.hpp>

#include <vector>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>

#include "analytics-lib/analytics_clock.h"
#include "analytics-lib/analytics_instance.h"
#include "analytics-lib/face_finder.h"
#include "analytics-lib/qrv_analytics.h"
#include "analytics-lib/region.h"
#include "bench/bench_compare.h"

using namespace ostravix;

namespace {

constexpr const char* kVideo = "/usr/share/doc/opencv-doc/examples/data/vtest.avi";
constexpr int kFrames = 200;
constexpr uint64_t kFrameMs = 40;

// Bottom-up 320 x 240 BGR frames, decoded once.
const std::vector<cv::Mat>& Frames() {
  static const std::vector<cv::Mat> frames = [] {
    std::vector<cv::Mat> out;
    cv::VideoCapture video(kVideo);
    cv::Mat frame, small;
    while (static_cast<int>(out.size()) < kFrames && video.read(frame)) {
      cv::resize(frame, small, cv::Size(320, 240), 0, 0, cv::INTER_AREA);
      cv::Mat upright;
      cv::flip(small, upright, 0);
      out.push_back(upright);
    }
    return out;
  }();
  return frames;
}

void BM_MOG2Apply(benchmark::State& state) {
  cv::setNumThreads(0);
  const auto& frames = Frames();
  if (frames.empty()) return state.SkipWithError("sample video not found");
  cv::Ptr<cv::BackgroundSubtractorMOG2> mog2 = cv::createBackgroundSubtractorMOG2();
  cv::Mat mask;
  for (const cv::Mat& f : frames) mog2->apply(f, mask);
  size_t i = 0;
  for (auto _ : state) {
    mog2->apply(frames[i++ % frames.size()], mask);
    benchmark::DoNotOptimize(mask.data);
  }
}
BENCHMARK(BM_MOG2Apply);

void BM_QRVAnalyticInputImage(benchmark::State& state) {
  const auto& frames = Frames();
  if (frames.empty()) return state.SkipWithError("sample video not found");
  analytics::FakeAnalyticsClock clock(1000000);
  analytics::ScopedAnalyticsClock scoped(clock);
  clock.Advance(5000);
  QRVAnalyticsHandle h = QRVAnalyticsCreate(nullptr);
  SetSegmentationConfiguration(h, nullptr, 320, 240);
  for (const cv::Mat& f : frames) {
    QRVAnalyticInputImage(h, f.data, 240, 320);
    clock.Advance(kFrameMs);
  }
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(QRVAnalyticInputImage(h, frames[i++ % frames.size()].data, 240, 320));
    clock.Advance(kFrameMs);
  }
  QRVAnalyticsDestroy(h);
}
BENCHMARK(BM_QRVAnalyticInputImage);

// The real cascade, timed.
class TimedFaceFinder final : public analytics::FaceFinder {
public:
  TimedFaceFinder(const std::string& path, double& seconds, int& searches)
      : haar_(path), seconds_(seconds), searches_(searches) {}
  bool Ready() override { return haar_.Ready(); }
  std::vector<cv::Rect> Find(const cv::Mat& upright) override {
    const auto start = std::chrono::steady_clock::now();
    std::vector<cv::Rect> faces = haar_.Find(upright);
    seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++searches_;
    return faces;
  }

private:
  analytics::HaarFaceFinder haar_;
  double& seconds_;
  int& searches_;
};

// The build puts the cascade in the program folder, beside this benchmark.
std::string CascadePath() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "FaceDetection.xml").string();
}

void NoZoneEvent(void*, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void NoFace(void*, int32_t, int32_t, int32_t, int32_t) {}
void NoTampering(void*) {}

void BM_FullPipeline(benchmark::State& state) {
  const auto& frames = Frames();
  if (frames.empty()) return state.SkipWithError("sample video not found");
  analytics::FakeAnalyticsClock clock(1000000);
  analytics::ScopedAnalyticsClock scoped(clock);
  clock.Advance(5000);
  analytics::AnalyticsInstance instance(nullptr);
  instance.SetSegmentationConfiguration(320, 240);

  const std::vector<TQRVPoint> all{{0, 0}, {320, 0}, {320, 240}, {0, 240}};
  TQRVAnalyticsAbandonedObjectsZonePoints abandoned{};
  abandoned.ZoneID = 1;
  abandoned.AlarmTime = 3000;
  abandoned.PointsCount = 4;
  abandoned.Points = all.data();
  instance.ActivateForeignObjects();
  instance.SetForeignObjectsConfiguration(&abandoned, 1, NoZoneEvent);
  const std::vector<TQRVPoint> box{{100, 60}, {220, 60}, {220, 180}, {100, 180}};
  const TQRVAnalyticsRemovedObjectsZonePoints removed{2, 0, 4, box.data()};
  instance.ActivateMissingObjects();
  instance.SetMissingObjectsConfiguration(&removed, 1, NoZoneEvent);
  instance.ActivateCameraTampering(NoTampering);
  double faceSeconds = 0;
  int searches = 0;
  auto finder = std::make_unique<TimedFaceFinder>(CascadePath(), faceSeconds, searches);
  if (!finder->Ready()) return state.SkipWithError("FaceDetection.xml not in the program folder");
  instance.ActivateFaceDetect(NoFace, std::move(finder));

  for (const cv::Mat& f : frames) {
    instance.InputImage(f.data, 240, 320);
    clock.Advance(kFrameMs);
  }
  faceSeconds = 0;
  searches = 0;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(instance.InputImage(frames[i++ % frames.size()].data, 240, 320));
    clock.Advance(kFrameMs);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["face_ms_per_frame"] = faceSeconds * 1000.0 / n;
  state.counters["searches_per_frame"] = searches / n;
}
BENCHMARK(BM_FullPipeline);

void BM_HaarFaceSearch(benchmark::State& state) {
  const auto& frames = Frames();
  if (frames.empty()) return state.SkipWithError("sample video not found");
  analytics::HaarFaceFinder finder(CascadePath());
  if (!finder.Ready()) return state.SkipWithError("FaceDetection.xml not in the program folder");
  cv::Mat upright;
  cv::flip(frames[frames.size() / 2], upright, 0);
  for (auto _ : state) benchmark::DoNotOptimize(finder.Find(upright).size());
}
BENCHMARK(BM_HaarFaceSearch);

std::vector<cv::Point> Circle(int points, double radius) {
  std::vector<cv::Point> circle;
  for (int i = 0; i < points; ++i) {
    const double angle = 2.0 * 3.14159265358979 * i / points;
    circle.emplace_back(static_cast<int>(std::lround(160 + radius * std::cos(angle))),
                        static_cast<int>(std::lround(120 + radius * std::sin(angle))));
  }
  return circle;
}

// The zone of each argument: 0 and 1, 50,000 points on a circle around the picture's centre
// (0 reaching far beyond the picture); 2, a comb of 2050 points whose 2048 teeth cross every
// row, a few to each pixel column; the largest zone the server accepts, 4096 points: 3,
// chords nearly through the centre, almost every one crossing every other; 4, random points
// over the picture.
std::vector<cv::Point> ZonePoints(int shape) {
  switch (shape) {
    case 0: return Circle(50000, 20000.0);
    case 1: return Circle(50000, 100.0);
    case 2: {
      std::vector<cv::Point> comb;
      for (int i = 0; i < 2048; ++i) comb.emplace_back(i * 3 / 8, i % 2 ? 239 : 0);
      comb.emplace_back(768, 260);
      comb.emplace_back(0, 260);
      return comb;
    }
    case 3: {
      const std::vector<cv::Point> ring = Circle(4095, 150.0);
      std::vector<cv::Point> chords;
      for (size_t i = 0, k = 0; i < ring.size(); ++i, k = (k + 2047) % ring.size()) chords.push_back(ring[k]);
      return chords;
    }
    default: {
      cv::RNG random(4096);
      std::vector<cv::Point> points;
      for (int i = 0; i < 4096; ++i) points.emplace_back(random.uniform(0, 320), random.uniform(0, 240));
      return points;
    }
  }
}

// CPU time per iteration over the points times the picture's rows.
void CountPerPointRow(benchmark::State& state, size_t points) {
  state.counters["ns_per_point_row"] = benchmark::Counter(double(points) * 240 * 1e-9,
                                                          benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
}

// What the region of a zone of the largest size that crosses itself may cost, once.
constexpr double kSelfCrossingBudget = 0.010;

void BM_ZoneRegion(benchmark::State& state) {
  std::vector<analytics::RegionPoint> points;
  for (const cv::Point& p : ZonePoints(static_cast<int>(state.range(0)))) points.push_back({p.x, p.y});
  for (auto _ : state) benchmark::DoNotOptimize(analytics::Region::Polygon(points, 240).Area());
  CountPerPointRow(state, points.size());
}
BENCHMARK(BM_ZoneRegion)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void BM_ZoneFillPoly(benchmark::State& state) {
  const std::vector<std::vector<cv::Point>> polygons{ZonePoints(static_cast<int>(state.range(0)))};
  cv::Mat mask(240, 320, CV_8UC1);
  for (auto _ : state) {
    mask.setTo(0);
    cv::fillPoly(mask, polygons, cv::Scalar(255));
    benchmark::DoNotOptimize(mask.data);
  }
  CountPerPointRow(state, polygons[0].size());
}
BENCHMARK(BM_ZoneFillPoly)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

bench::CompareAtStart c1("BM_QRVAnalyticInputImage", "BM_MOG2Apply", 1.0);
bench::CompareAtStart c2("BM_ZoneRegion/0", "BM_ZoneFillPoly/0", 1.0);
bench::CompareAtStart c3("BM_ZoneRegion/1", "BM_ZoneFillPoly/1", 1.0);
bench::CompareAtStart c4("BM_ZoneRegion/2", "BM_ZoneFillPoly/2", 1.5);
const bool kSelfCrossing = [] {
  for (const char* shape : {"BM_ZoneRegion/3", "BM_ZoneRegion/4"}) {
    bench::CompareWithBudget(shape, kSelfCrossingBudget, "10 ms of the session's worker", 1.0, bench::TFigure::Cpu());
  }
  return true;
}();

}  // namespace
