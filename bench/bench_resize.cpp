// Bilinear resize of a decoded camera frame to the analysis size, 24-bit: the bitmap's own
// resize and the image-utility library's, each against OpenCV's cv::resize (INTER_LINEAR,
// one thread) on the same pixels. Goal: at least as fast.
#include <benchmark/benchmark.h>

#include <cstring>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "bench/bench_compare.h"
#include "bench/camera_picture.h"
#include "outside/image_utils.h"
#include "platform/fast_dib.h"
#include "platform/fast_dib_resize.h"

using namespace ostravix;

namespace {

// Builds a width x height source from the benchmark's two arguments, passing a negative height as
// the destinations below also do; the test picture is generated with the bitmap's own row length
// so its padded rows line up for a single memcpy.
TFastDIB Frame(const benchmark::State& state) {
  const int width = int(state.range(0)), height = int(state.range(1));
  TFastDIB frame(width, -height, 24);
  const auto pixels = bench::CameraPictureBGR(width, height, frame.RowLength());
  std::memcpy(frame.Bits(), pixels.data(), frame.ImageSize());
  return frame;
}

void BM_FastDIBBilinear(benchmark::State& state) {
  const TFastDIB src = Frame(state);
  // The destination is fixed at 320 x 240, so each run measures one downscale, for example 1920 x
  // 1080 by 6 x 4.5.
  TFastDIB dst(320, -240, 24);
  for (auto _ : state) {
    ResizeBilinear(src, dst);
    benchmark::DoNotOptimize(dst.Bits());
  }
}

void BM_ImageUtilsResizeLinear(benchmark::State& state) {
  const TFastDIB src = Frame(state);
  TFastDIB dst(320, -240, 24);
  for (auto _ : state) {
    // Strides are passed explicitly, and the 320 x 240 here must match dst's size.
    ResizeRGB24Linear(src.Bits(), src.RowLength(), src.Width(), src.AbsHeight(), dst.Bits(), dst.RowLength(), 320, 240);
    benchmark::DoNotOptimize(dst.Bits());
  }
}

void BM_OpenCVResizeLinear(benchmark::State& state) {
  // Zero threads keeps cv::resize on the calling thread, matching the one-thread reference.
  cv::setNumThreads(0);
  TFastDIB src = Frame(state);
  TFastDIB dst(320, -240, 24);
  // Both cv::Mat headers wrap the bitmaps' memory with RowLength as their step, so OpenCV reads
  // the same padded pixels and writes straight into dst.
  const cv::Mat in(src.AbsHeight(), src.Width(), CV_8UC3, src.Bits(), size_t(src.RowLength()));
  cv::Mat out(240, 320, CV_8UC3, dst.Bits(), size_t(dst.RowLength()));
  for (auto _ : state) {
    cv::resize(in, out, out.size(), 0, 0, cv::INTER_LINEAR);
    benchmark::DoNotOptimize(out.data);
  }
}

}  // namespace

// Registered names become "function/width/height", the exact strings the comparisons below look
// up.
#define OSTRAVIX_RESIZE_BENCHMARK(f) \
  BENCHMARK(f)->Args({1920, 1080})->Args({768, 576})
OSTRAVIX_RESIZE_BENCHMARK(BM_FastDIBBilinear);
OSTRAVIX_RESIZE_BENCHMARK(BM_ImageUtilsResizeLinear);
OSTRAVIX_RESIZE_BENCHMARK(BM_OpenCVResizeLinear);

namespace {
using bench::CompareAtStart;
// Each pair sets a resizer against OpenCV at the same size, with 1.0 as the allowed ratio.
CompareAtStart c1("BM_FastDIBBilinear/1920/1080", "BM_OpenCVResizeLinear/1920/1080", 1.0);
CompareAtStart c2("BM_FastDIBBilinear/768/576", "BM_OpenCVResizeLinear/768/576", 1.0);
CompareAtStart c3("BM_ImageUtilsResizeLinear/1920/1080", "BM_OpenCVResizeLinear/1920/1080", 1.0);
CompareAtStart c4("BM_ImageUtilsResizeLinear/768/576", "BM_OpenCVResizeLinear/768/576", 1.0);
}  // namespace
