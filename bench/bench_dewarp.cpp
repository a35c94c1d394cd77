// Fisheye dewarp: a 1920 x 1920 BGR ceiling-camera picture (180-degree lens) to a
// 1280 x 720 bilinear PTZ view through the lens SDK, on the caller's thread, against
// OpenCV's cv::remap (INTER_LINEAR, one thread) with that view's maps computed once and
// converted to fixed point. Goals: a steady view within 1.5x of cv::remap; a view panning
// 0.5 degrees a frame (SetPosition and Update each frame, so the sampling map is rebuilt
// every time) within 3x.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <vector>

#include "bench/bench_compare.h"
#include "bench/camera_picture.h"
#include "outside/lens_sdk.h"
#include "outside/lens_sdk/lens_geometry.h"

namespace {

constexpr int kSide = 1920, kWidth = 1280, kHeight = 720;
constexpr float kPan = 30, kTilt = -40, kZoom = 90;

const std::vector<uint8_t>& Fisheye() {
  static const std::vector<uint8_t> pixels = ostravix::bench::CameraPictureBGR(kSide, kSide, kSide * 3);
  return pixels;
}

struct Dewarp {
  std::vector<uint8_t> in = Fisheye(), out = std::vector<uint8_t>(size_t(kWidth) * kHeight * 3);
  IMV_Buffer input{in.data(), kSide, kSide, kSide * 3}, output{out.data(), kWidth, kHeight, kWidth * 3};
  IMV_CameraInterface camera;

  bool Ready() {
    float pan = kPan, tilt = kTilt, zoom = kZoom;
    return camera.SetLens("EQD180") == IMV_OK &&
           camera.SetVideoParams(&input, &output, 24, IMV_VIEW_PTZ, IMV_CAMERA_CEILING) == IMV_OK &&
           camera.SetPosition(&pan, &tilt, &zoom, 0, 0) == IMV_OK && camera.Update() == IMV_OK;
  }
};

void BM_DewarpSteady(benchmark::State& state) {
  Dewarp d;
  if (!d.Ready()) return state.SkipWithError("set-up failed");
  for (auto _ : state) {
    d.camera.Update();
    benchmark::DoNotOptimize(d.out.data());
  }
}

void BM_DewarpPanning(benchmark::State& state) {
  Dewarp d;
  if (!d.Ready()) return state.SkipWithError("set-up failed");
  float pan = kPan;
  for (auto _ : state) {
    pan += 0.5f;
    d.camera.SetPosition(&pan, nullptr, nullptr, 0, 0);
    d.camera.Update();
    benchmark::DoNotOptimize(d.out.data());
  }
}

// The view's exact sampling positions (pixel-centre coordinates), (-1, -1) outside the
// lens's field, which cv::remap fills with its constant border.
void ReferenceMaps(cv::Mat& map1, cv::Mat& map2) {
  using namespace lens_sdk;
  CameraAxes axes{};
  AxesOf(IMV_CAMERA_CEILING, axes);
  const FisheyePicture picture(*FindLens("EQD180"), axes, kSide, kSide);
  const PtzView view(kPan, kTilt, kZoom, kWidth, kHeight);
  cv::Mat x(kHeight, kWidth, CV_32FC1), y(kHeight, kWidth, CV_32FC1);
  for (int j = 0; j < kHeight; ++j) {
    for (int i = 0; i < kWidth; ++i) {
      double u = 0, v = 0;
      picture.Project(view.Ray(i + 0.5, j + 0.5), u, v);
      const bool inside = picture.InsideCircle(u, v);
      x.at<float>(j, i) = inside ? float(u - 0.5) : -1.0f;
      y.at<float>(j, i) = inside ? float(v - 0.5) : -1.0f;
    }
  }
  cv::convertMaps(x, y, map1, map2, CV_16SC2);
}

void BM_OpenCVRemap(benchmark::State& state) {
  cv::setNumThreads(0);
  const cv::Mat in(kSide, kSide, CV_8UC3, const_cast<uint8_t*>(Fisheye().data()));
  cv::Mat out(kHeight, kWidth, CV_8UC3), map1, map2;
  ReferenceMaps(map1, map2);
  for (auto _ : state) {
    cv::remap(in, out, map1, map2, cv::INTER_LINEAR, cv::BORDER_CONSTANT);
    benchmark::DoNotOptimize(out.data);
  }
}

}  // namespace

#define OSTRAVIX_DEWARP_BENCHMARK(f) \
  BENCHMARK(f)->Unit(benchmark::kMillisecond)
OSTRAVIX_DEWARP_BENCHMARK(BM_DewarpSteady);
OSTRAVIX_DEWARP_BENCHMARK(BM_DewarpPanning);
OSTRAVIX_DEWARP_BENCHMARK(BM_OpenCVRemap);

namespace {
using ostravix::bench::CompareAtStart;
CompareAtStart c1("BM_DewarpSteady", "BM_OpenCVRemap", 1.5);
CompareAtStart c2("BM_DewarpPanning", "BM_OpenCVRemap", 3.0);
}  // namespace
