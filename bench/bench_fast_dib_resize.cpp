// The bitmap's bilinear resize of a decoded camera frame to the analysis size, against
// OpenCV's cv::resize (INTER_LINEAR, one thread) on the same pixels. Goal: at least as fast.
#include <benchmark/benchmark.h>

#include <cstring>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "bench/bench_compare.h"
#include "bench/camera_picture.h"
#include "platform/fast_dib.h"
#include "platform/fast_dib_resize.h"

using namespace ostravix;

namespace {

// Builds a 24-bit bitmap of the camera picture, asking for the pixels laid out with the bitmap's
// own padded row length so each row copies whole.
TFastDIB Frame(int width, int height) {
  TFastDIB frame(width, height, 24);
  const auto pixels = bench::CameraPictureBGR(width, height, frame.RowLength());
  for (int y = 0; y < height; ++y) std::memcpy(frame.PictureRow(y), &pixels[size_t(y) * frame.RowLength()], frame.RowLength());
  return frame;
}

void BM_FastDIBBilinear(benchmark::State& state) {
  // The source is made once, outside the loop, so only the resize is timed; the 320 x 240
  // destination is reused by every iteration.
  const TFastDIB src = Frame(int(state.range(0)), int(state.range(1)));
  TFastDIB dst(320, 240, 24);
  for (auto _ : state) {
    ResizeBilinear(src, dst);
    benchmark::DoNotOptimize(dst.Bits());
  }
}
// Five repetitions, reported only as their mean, median and spread.
BENCHMARK(BM_FastDIBBilinear)
    ->Args({1920, 1080})
    ->Args({768, 576})
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_OpenCVResizeLinear(benchmark::State& state) {
  // Zero threads keeps OpenCV on the calling thread, one thread against one.
  cv::setNumThreads(0);
  TFastDIB src = Frame(int(state.range(0)), int(state.range(1)));
  TFastDIB dstDib(320, 240, 24);
  // Both headers wrap the bitmaps' own buffers with their row strides, without copying, so OpenCV
  // reads the same pixels and writes the same layout.
  const cv::Mat in(src.AbsHeight(), src.Width(), CV_8UC3, src.Bits(), size_t(src.RowLength()));
  cv::Mat out(240, 320, CV_8UC3, dstDib.Bits(), size_t(dstDib.RowLength()));
  for (auto _ : state) {
    cv::resize(in, out, out.size(), 0, 0, cv::INTER_LINEAR);
    benchmark::DoNotOptimize(out.data);
  }
}
BENCHMARK(BM_OpenCVResizeLinear)
    ->Args({1920, 1080})
    ->Args({768, 576})
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Holds the bitmap's resize to at most OpenCV's time, one check for each picture size.
bench::CompareAtStart c1("BM_FastDIBBilinear/1920/1080", "BM_OpenCVResizeLinear/1920/1080", 1.0);
bench::CompareAtStart c2("BM_FastDIBBilinear/768/576", "BM_OpenCVResizeLinear/768/576", 1.0);

}  // namespace
