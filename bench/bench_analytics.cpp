// The analytics library's per-picture cost on 320 x 240 frames of a real street scene
// (OpenCV's vtest.avi sample, from Debian's opencv-doc), against OpenCV's MOG2 background
// subtractor on the same frames in the same run, both on one thread.
// Goal: QRVAnalyticInputImage within 1.0x of BackgroundSubtractorMOG2::apply.
#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/background_segm.hpp>
#include <opencv2/videoio.hpp>

#include <vector>

#include "analytics-lib/analytics_clock.h"
#include "analytics-lib/qrv_analytics.h"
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

bench::CompareAtStart c1("BM_QRVAnalyticInputImage", "BM_MOG2Apply", 1.0);

}  // namespace
