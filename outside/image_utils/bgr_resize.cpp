#include "outside/image_utils/bgr_resize.h"

#include <algorithm>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace image_utils {
namespace {

// Vertical weights are in 1/128 so that a blended sample (value x 128) fits a signed 16-bit
// lane; horizontal weights are in 1/256.
constexpr int kRowOne = 128;
constexpr int kColumnOne = 256;

// Source sample positions for each destination sample, centre-aligned:
// (d + 0.5) * src / dst - 0.5, clamped to the picture.
struct Axis {
  std::vector<int> first;   // index of the first of the two samples
  std::vector<int> weight;  // weight of the second sample, in 1/one

  Axis(int srcSize, int dstSize, int one) : first(size_t(dstSize)), weight(size_t(dstSize)) {
    for (int d = 0; d < dstSize; ++d) {
      // Rounded to the nearest 1/one: vertical weights are coarse enough for it to matter.
      const int64_t pos =
          std::max<int64_t>((int64_t(2 * d + 1) * srcSize * one + dstSize) / (2 * int64_t(dstSize)) - one / 2, 0);
      int i = static_cast<int>(pos / one);
      int w = static_cast<int>(pos % one);
      if (i >= srcSize - 1) i = srcSize - 1, w = 0;
      first[size_t(d)] = i;
      weight[size_t(d)] = w;
    }
  }
};

// The two source rows blended with weight w of the second: samples x 128. A plain loop
// that the compiler vectorizes, built for AVX2 and for the baseline and picked at load.
#if defined(__x86_64__)
__attribute__((target_clones("avx2", "default")))
#endif
void BlendRows(const uint8_t* top, const uint8_t* bottom, int w, int16_t* out, int count) {
  const int w0 = kRowOne - w;
  for (int i = 0; i < count; ++i) out[i] = static_cast<int16_t>(top[i] * w0 + bottom[i] * w);
}

inline uint8_t Round(int sum) { return static_cast<uint8_t>((sum + (1 << 14)) >> 15); }

// Destination pixels [x, end) from a blended row.
void InterpolateScalar(const int16_t* row, const Axis& xs, int srcWidth, uint8_t* out, int x, int end) {
  for (; x < end; ++x) {
    const int i = xs.first[size_t(x)];
    const int j = std::min(i + 1, srcWidth - 1);
    const int w = xs.weight[size_t(x)];
    for (int c = 0; c < 3; ++c) out[3 * x + c] = Round(row[3 * i + c] * (kColumnOne - w) + row[3 * j + c] * w);
  }
}

#if defined(__x86_64__)
// One destination pixel as 32-bit B, G, R, 0. The 16-byte load at the first source pixel
// holds both source pixels; a shuffle pairs their samples for pmaddwd.
__attribute__((target("ssse3"))) inline __m128i PixelSSSE3(const int16_t* row, int first, int32_t weights) {
  const __m128i pairs = _mm_setr_epi8(0, 1, 6, 7, 2, 3, 8, 9, 4, 5, 10, 11, -1, -1, -1, -1);
  const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 3 * first));
  const __m128i sum = _mm_madd_epi16(_mm_shuffle_epi8(p, pairs), _mm_set1_epi32(weights));
  return _mm_srai_epi32(_mm_add_epi32(sum, _mm_set1_epi32(1 << 14)), 15);
}

// Four destination pixels a step. Stores 16 bytes of which 12 are pixels, so it stops
// where the next store would pass the row's last pixel.
__attribute__((target("ssse3"))) int InterpolateSSSE3(const int16_t* row, const std::vector<int32_t>& weights,
                                                     const Axis& xs, uint8_t* out, int count) {
  const __m128i squeeze = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const int* first = xs.first.data();
  const int32_t* w = weights.data();
  int x = 0;
  for (; 3 * x + 16 <= 3 * count; x += 4) {
    const __m128i a = _mm_packs_epi32(PixelSSSE3(row, first[x], w[x]), PixelSSSE3(row, first[x + 1], w[x + 1]));
    const __m128i b = _mm_packs_epi32(PixelSSSE3(row, first[x + 2], w[x + 2]), PixelSSSE3(row, first[x + 3], w[x + 3]));
    const __m128i bytes = _mm_packus_epi16(a, b);  // B G R 0, four times
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * x), _mm_shuffle_epi8(bytes, squeeze));
  }
  return x;
}

bool HasSSSE3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
#endif

}  // namespace

void ResizeNearestBgr(const BgrPicture& src, const BgrPicture& dest) {
  std::vector<int> columns(size_t(dest.width));
  for (int x = 0; x < dest.width; ++x) columns[size_t(x)] = 3 * int((int64_t(2 * x + 1) * src.width) / (2 * int64_t(dest.width)));
  for (int y = 0; y < dest.height; ++y) {
    const int sy = int((int64_t(2 * y + 1) * src.height) / (2 * int64_t(dest.height)));
    const uint8_t* in = src.pixels + sy * src.rowLength;
    uint8_t* out = dest.pixels + y * dest.rowLength;
    for (int column : columns) {
      out[0] = in[column];
      out[1] = in[column + 1];
      out[2] = in[column + 2];
      out += 3;
    }
  }
}

void ResizeLinearBgr(const BgrPicture& src, const BgrPicture& dest) {
  const Axis xs(src.width, dest.width, kColumnOne);
  const Axis ys(src.height, dest.height, kRowOne);
  // Weight pairs (first, second) for pmaddwd. The blended row has room for a 16-byte load
  // at its last pixel; what lies past the samples gets weight 0 there.
  std::vector<int32_t> weights(size_t(dest.width));
  for (int x = 0; x < dest.width; ++x) {
    const int w = xs.weight[size_t(x)];
    weights[size_t(x)] = (kColumnOne - w) | (w << 16);
  }
  std::vector<int16_t> blended(size_t(src.width) * 3 + 8);
  for (int y = 0; y < dest.height; ++y) {
    const int sy = ys.first[size_t(y)];
    const uint8_t* top = src.pixels + sy * src.rowLength;
    const uint8_t* bottom = sy + 1 < src.height ? top + src.rowLength : top;
    BlendRows(top, bottom, ys.weight[size_t(y)], blended.data(), src.width * 3);
    uint8_t* out = dest.pixels + y * dest.rowLength;
    int x = 0;
#if defined(__x86_64__)
    if (HasSSSE3()) x = InterpolateSSSE3(blended.data(), weights, xs, out, dest.width);
#endif
    InterpolateScalar(blended.data(), xs, src.width, out, x, dest.width);
  }
}

}  // namespace image_utils
