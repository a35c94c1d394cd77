// The image-utility library on a decoded frame's road: YUV 4:2:0 to BGR at full size
// against libswscale's converter, and the bilinear resize to the analysis size against
// OpenCV's cv::resize (INTER_LINEAR, one thread), on the same buffers. Goal: at least as fast.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "bench/bench_compare.h"
#include "bench/camera_picture.h"
#include "outside/image_utils.h"

namespace {

int RowLength(int width) { return (width * 3 + 3) & ~3; }

// A YUV 4:2:0 frame with FFmpeg-style row lengths (multiples of 64) and noise-like content.
struct YuvFrame {
  int width, height;
  int32_t rowLengths[3];
  std::vector<uint8_t> planes[3];
  const uint8_t* data[3];

  YuvFrame(int w, int h) : width(w), height(h) {
    const int heights[3] = {h, (h + 1) / 2, (h + 1) / 2};
    const int widths[3] = {w, (w + 1) / 2, (w + 1) / 2};
    uint32_t seed = 99;
    for (int p = 0; p < 3; ++p) {
      rowLengths[p] = (widths[p] + 63) & ~63;
      planes[p].resize(size_t(rowLengths[p]) * heights[p]);
      for (size_t i = 0; i < planes[p].size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        planes[p][i] = uint8_t(p == 0 ? 60 + (i % 97) + (seed >> 29) : 110 + (seed >> 28));
      }
      data[p] = planes[p].data();
    }
  }
};

void BM_ImageUtilsYUV420ToBGR(benchmark::State& state) {
  const YuvFrame frame(int(state.range(0)), int(state.range(1)));
  std::vector<uint8_t> out(size_t(RowLength(frame.width)) * frame.height);
  for (auto _ : state) {
    ConvertYUV420ToBGR(frame.data, frame.rowLengths, out.data(), RowLength(frame.width), frame.width, frame.height);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_ImageUtilsYUV420ToBGR)
    ->Args({1920, 1080})
    ->Args({768, 576})
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_SwscaleYUV420ToBGR(benchmark::State& state) {
  const YuvFrame frame(int(state.range(0)), int(state.range(1)));
  std::vector<uint8_t> out(size_t(RowLength(frame.width)) * frame.height);
  SwsContext* sws = sws_getContext(frame.width, frame.height, AV_PIX_FMT_YUV420P, frame.width, frame.height,
                                   AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
  uint8_t* dst[1] = {out.data()};
  const int dstStride[1] = {RowLength(frame.width)};
  const int srcStride[3] = {frame.rowLengths[0], frame.rowLengths[1], frame.rowLengths[2]};
  for (auto _ : state) {
    sws_scale(sws, frame.data, srcStride, 0, frame.height, dst, dstStride);
    benchmark::DoNotOptimize(out.data());
  }
  sws_freeContext(sws);
}
BENCHMARK(BM_SwscaleYUV420ToBGR)
    ->Args({1920, 1080})
    ->Args({768, 576})
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

std::vector<uint8_t> Frame(int w, int h) { return ostravix::bench::CameraPictureBGR(w, h, RowLength(w)); }

void BM_ImageUtilsResizeLinear(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  const auto src = Frame(w, h);
  std::vector<uint8_t> dst(size_t(RowLength(320)) * 240);
  for (auto _ : state) {
    ResizeRGB24Linear(src.data(), RowLength(w), w, h, dst.data(), RowLength(320), 320, 240);
    benchmark::DoNotOptimize(dst.data());
  }
}
BENCHMARK(BM_ImageUtilsResizeLinear)
    ->Args({1920, 1080})
    ->Args({768, 576})
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_OpenCVResizeLinear(benchmark::State& state) {
  cv::setNumThreads(0);
  const int w = int(state.range(0)), h = int(state.range(1));
  auto src = Frame(w, h);
  std::vector<uint8_t> dst(size_t(RowLength(320)) * 240);
  const cv::Mat in(h, w, CV_8UC3, src.data(), size_t(RowLength(w)));
  cv::Mat out(240, 320, CV_8UC3, dst.data(), size_t(RowLength(320)));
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

using ostravix::bench::CompareAtStart;
CompareAtStart c1("BM_ImageUtilsYUV420ToBGR/1920/1080", "BM_SwscaleYUV420ToBGR/1920/1080", 1.0);
CompareAtStart c2("BM_ImageUtilsYUV420ToBGR/768/576", "BM_SwscaleYUV420ToBGR/768/576", 1.0);
CompareAtStart c3("BM_ImageUtilsResizeLinear/1920/1080", "BM_OpenCVResizeLinear/1920/1080", 1.0);
CompareAtStart c4("BM_ImageUtilsResizeLinear/768/576", "BM_OpenCVResizeLinear/768/576", 1.0);

}  // namespace
