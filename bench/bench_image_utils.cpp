// The image-utility library's YUV 4:2:0 to BGR conversion of a decoded frame against
// libswscale's converter on the same buffers. Goal: at least as fast. (Its resize is
// measured in bench_resize.)
#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <vector>

#include "bench/bench_compare.h"
#include "outside/image_utils.h"

namespace {

// Rows of the BGR output are padded up to a multiple of four bytes: width 1920 gives 5760, width
// 1921 gives 5763 + 3 = 5766, masked to 5764.
int RowLength(int width) { return (width * 3 + 3) & ~3; }

// A YUV 4:2:0 frame with FFmpeg-style row lengths (multiples of 64) and noise-like content.
struct YuvFrame {
  int width, height;
  int32_t rowLengths[3];
  std::vector<uint8_t> planes[3];
  const uint8_t* data[3];

  // The chroma planes are half the luma size, rounded up, so height 577 gives 289 chroma rows.
  YuvFrame(int w, int h) : width(w), height(h) {
    const int heights[3] = {h, (h + 1) / 2, (h + 1) / 2};
    const int widths[3] = {w, (w + 1) / 2, (w + 1) / 2};
    uint32_t seed = 99;
    for (int p = 0; p < 3; ++p) {
      // Each plane's row length is rounded up to a multiple of 64, so a chroma width of 385
      // becomes 448 and the padding bytes are filled too.
      rowLengths[p] = (widths[p] + 63) & ~63;
      planes[p].resize(size_t(rowLengths[p]) * heights[p]);
      for (size_t i = 0; i < planes[p].size(); ++i) {
        // A fixed-seed linear congruential generator, so both benchmarks convert identical bytes.
        seed = seed * 1664525u + 1013904223u;
        // Luma is a period-97 ramp plus 0 to 7 of noise (values 60 to 163), and chroma is 110 plus
        // 0 to 15.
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
    ->Args({768, 576});

void BM_SwscaleYUV420ToBGR(benchmark::State& state) {
  const YuvFrame frame(int(state.range(0)), int(state.range(1)));
  std::vector<uint8_t> out(size_t(RowLength(frame.width)) * frame.height);
  // The context is built once, outside the timed loop, so only the conversion is measured.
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
    ->Args({768, 576});

using ostravix::bench::CompareAtStart;
// A ratio limit of 1.0 means ours must take no longer than libswscale.
CompareAtStart c1("BM_ImageUtilsYUV420ToBGR/1920/1080", "BM_SwscaleYUV420ToBGR/1920/1080", 1.0);
CompareAtStart c2("BM_ImageUtilsYUV420ToBGR/768/576", "BM_SwscaleYUV420ToBGR/768/576", 1.0);

}  // namespace
