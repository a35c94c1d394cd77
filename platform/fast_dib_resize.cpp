#include "platform/fast_dib_resize.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace ostravix {
namespace {

// Source rows in dest's pixel layout: the row itself when the bit counts agree, else a
// converted copy in a scratch row.
class RowSource {
public:
  RowSource(const TFastDIB& src, int dstBitCount)
      : src_(src), dstBitCount_(dstBitCount), scratch_(src.BitCount() == dstBitCount ? 0 : size_t(src.Width()) * 3) {}

  const uint8_t* Row(int y) {
    const uint8_t* row = src_.PictureRow(y);
    if (scratch_.empty()) return row;
    CopyDIBPixels(row, src_.BitCount(), src_.Colors(), scratch_.data(), dstBitCount_, src_.Width());
    return scratch_.data();
  }

private:
  const TFastDIB& src_;
  int dstBitCount_;
  std::vector<uint8_t> scratch_;
};

// Index of the source sample nearest to the centre of destination sample d.
inline int NearestIndex(int d, int srcSize, int dstSize) {
  return static_cast<int>((int64_t(2 * d + 1) * srcSize) / (int64_t(2) * dstSize));
}

// Bilinear taps of one destination sample: the two source samples and the weight of the
// second in 1/256.
struct Tap {
  int i0, i1, w1;
};

std::vector<Tap> BilinearTaps(int srcSize, int dstSize) {
  std::vector<Tap> taps(static_cast<size_t>(dstSize));
  for (int d = 0; d < dstSize; ++d) {
    // Centre-aligned position in 16.16 fixed point: (d + 0.5) * src / dst - 0.5.
    int64_t pos = (int64_t(2 * d + 1) * srcSize << 15) / dstSize - 32768;
    pos = std::max<int64_t>(pos, 0);
    Tap& t = taps[static_cast<size_t>(d)];
    t.i0 = static_cast<int>(pos >> 16);
    t.w1 = static_cast<int>((pos >> 8) & 255);
    if (t.i0 >= srcSize - 1) {
      t.i0 = srcSize - 1;
      t.w1 = 0;
    }
    t.i1 = std::min(t.i0 + 1, srcSize - 1);
  }
  return taps;
}

// The horizontal taps of a row in the form the row loops use: byte offsets of both source
// pixels and both weights, plus the count of leading pixels whose two source pixels can be
// fetched with one 8-byte load inside the row.
struct RowTaps {
  struct Entry {
    int32_t o0, o1;
    int16_t w0, w1;
  };
  std::vector<Entry> entries;
  size_t wideCount = 0;

  RowTaps(int srcWidth, int dstWidth, int channels) {
    for (const Tap& t : BilinearTaps(srcWidth, dstWidth)) {
      entries.push_back({t.i0 * channels, t.i1 * channels, int16_t(256 - t.w1), int16_t(t.w1)});
      if (channels == 3 && t.i1 == t.i0 + 1 && t.i0 * 3 + 8 <= srcWidth * 3) wideCount = entries.size();
    }
  }
};

template <int C>
void InterpolateRowScalar(const uint8_t* src, const RowTaps::Entry* taps, size_t count, uint16_t* out) {
  for (size_t i = 0; i < count; ++i, out += C) {
    const RowTaps::Entry& t = taps[i];
    for (int c = 0; c < C; ++c) out[c] = static_cast<uint16_t>(src[t.o0 + c] * t.w0 + src[t.o1 + c] * t.w1);
  }
}

#if defined(__x86_64__)
// Two destination pixels a step: each 8-byte load holds both source pixels of one
// destination pixel; pmaddwd weighs the interleaved pairs. Writes 4 bytes past the last
// pixel's samples (the row buffer has room).
__attribute__((target("sse4.1"))) void InterpolateRowBGR(const uint8_t* src, const RowTaps::Entry* taps, size_t count,
                                                         uint16_t* out) {
  const __m128i pairs = _mm_setr_epi8(0, 3, 1, 4, 2, 5, -1, -1, 8, 11, 9, 12, 10, 13, -1, -1);
  const __m128i squeeze = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, -1, -1, -1, -1);
  size_t i = 0;
  for (; i + 2 <= count; i += 2, out += 6) {
    const RowTaps::Entry& a = taps[i];
    const RowTaps::Entry& b = taps[i + 1];
    __m128i px = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + a.o0));
    px = _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(px), reinterpret_cast<const double*>(src + b.o0)));
    px = _mm_shuffle_epi8(px, pairs);
    const __m128i wa = _mm_set1_epi32(int32_t(uint16_t(a.w0)) | (int32_t(a.w1) << 16));
    const __m128i wb = _mm_set1_epi32(int32_t(uint16_t(b.w0)) | (int32_t(b.w1) << 16));
    const __m128i lo = _mm_madd_epi16(_mm_cvtepu8_epi16(px), wa);
    const __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi8(px, _mm_setzero_si128()), wb);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(_mm_packus_epi32(lo, hi), squeeze));
  }
  InterpolateRowScalar<3>(src, taps + i, count - i, out);
}

bool HasSSE41() {
  static const bool has = __builtin_cpu_supports("sse4.1");
  return has;
}
#endif

// One source row interpolated across: sample values x 256.
template <int C>
void InterpolateRow(const uint8_t* src, const RowTaps& taps, uint16_t* out) {
  size_t done = 0;
#if defined(__x86_64__)
  if (C == 3 && HasSSE41()) {
    InterpolateRowBGR(src, taps.entries.data(), taps.wideCount, out);
    done = taps.wideCount;
  }
#endif
  InterpolateRowScalar<C>(src, taps.entries.data() + done, taps.entries.size() - done, out + done * C);
}

// Blends two interpolated rows with the weight w1 (in 1/256) of the second. The weights
// are scaled to 1/16384 so that each product's top 16 bits keep 6 fraction bits. A plain
// loop that the compiler vectorizes, built for AVX2 and for the baseline.
#if defined(__x86_64__)
__attribute__((target_clones("avx2", "default")))
#endif
void BlendRows(const uint16_t* r0, const uint16_t* r1, int w1, uint8_t* out, int count) {
  const auto v0 = static_cast<uint16_t>((256 - w1) << 6);
  const auto v1 = static_cast<uint16_t>(w1 << 6);
  for (int i = 0; i < count; ++i) {
    const auto a = static_cast<uint16_t>((uint32_t(r0[i]) * v0) >> 16);
    const auto b = static_cast<uint16_t>((uint32_t(r1[i]) * v1) >> 16);
    out[i] = static_cast<uint8_t>((a + b + 32) >> 6);
  }
}

// The two most recent interpolated rows, so that enlarging interpolates each source row once.
class RowCache {
public:
  // Rows get 8 spare samples for the vector loops' overlapping stores.
  explicit RowCache(size_t length) : rows_{std::vector<uint16_t>(length + 8), std::vector<uint16_t>(length + 8)} {}

  // Row y, computed with `fill` unless cached; never evicts the row `keep`.
  template <class Fill>
  const uint16_t* Get(int y, int keep, Fill&& fill) {
    for (int s = 0; s < 2; ++s) {
      if (index_[s] == y) return rows_[s].data();
    }
    const int s = index_[0] == keep ? 1 : 0;
    fill(y, rows_[s].data());
    index_[s] = y;
    return rows_[s].data();
  }

private:
  std::vector<uint16_t> rows_[2];
  int index_[2] = {-1, -1};
};

template <int C>
void Bilinear(const TFastDIB& src, TFastDIB& dest) {
  const RowTaps xs(src.Width(), dest.Width(), C);
  const std::vector<Tap> ys = BilinearTaps(src.AbsHeight(), dest.AbsHeight());
  RowSource rows(src, dest.BitCount());
  RowCache cache(size_t(dest.Width()) * C);
  auto fill = [&](int y, uint16_t* out) { InterpolateRow<C>(rows.Row(y), xs, out); };
  for (int y = 0; y < dest.AbsHeight(); ++y) {
    const Tap& t = ys[static_cast<size_t>(y)];
    const uint16_t* r0 = cache.Get(t.i0, t.i1, fill);
    const uint16_t* r1 = cache.Get(t.i1, t.i0, fill);
    BlendRows(r0, r1, t.w1, dest.PictureRow(y), dest.Width() * C);
  }
}

template <int C>
void Nearest(const TFastDIB& src, TFastDIB& dest) {
  std::vector<int> offsets(static_cast<size_t>(dest.Width()));
  for (int x = 0; x < dest.Width(); ++x) offsets[static_cast<size_t>(x)] = NearestIndex(x, src.Width(), dest.Width()) * C;
  RowSource rows(src, dest.BitCount());
  for (int y = 0; y < dest.AbsHeight(); ++y) {
    const uint8_t* in = rows.Row(NearestIndex(y, src.AbsHeight(), dest.AbsHeight()));
    uint8_t* out = dest.PictureRow(y);
    for (int offset : offsets) {
      for (int c = 0; c < C; ++c) *out++ = in[offset + c];
    }
  }
}

}  // namespace

void ResizeNearest(const TFastDIB& src, TFastDIB& dest) {
  if (src.IsEmpty() || dest.IsEmpty() || &src == &dest) return;
  if (dest.BitCount() == 24) {
    Nearest<3>(src, dest);
  } else {
    Nearest<1>(src, dest);
  }
}

void ResizeBilinear(const TFastDIB& src, TFastDIB& dest) {
  if (src.IsEmpty() || dest.IsEmpty() || &src == &dest) return;
  if (dest.BitCount() == 24) {
    Bilinear<3>(src, dest);
  } else {
    Bilinear<1>(src, dest);
  }
}

}  // namespace ostravix
