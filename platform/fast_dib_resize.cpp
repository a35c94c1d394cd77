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
// converted copy in one of two scratch rows (a bilinear row reads two source rows at once).
class RowSource {
public:
  RowSource(const TFastDIB& src, int dstBitCount) : src_(src), dstBitCount_(dstBitCount) {
    if (src.BitCount() != dstBitCount) {
      for (auto& row : scratch_) row.resize(size_t(src.Width()) * 3);
    }
  }

  const uint8_t* Row(int y, int slot = 0) {
    const uint8_t* row = src_.PictureRow(y);
    std::vector<uint8_t>& scratch = scratch_[slot];
    if (scratch.empty()) return row;
    CopyDIBPixels(row, src_.BitCount(), src_.Colors(), scratch.data(), dstBitCount_, src_.Width());
    return scratch.data();
  }

private:
  const TFastDIB& src_;
  int dstBitCount_;
  std::vector<uint8_t> scratch_[2];
};

// Index of the source sample nearest to the centre of destination sample d.
inline int NearestIndex(int d, int srcSize, int dstSize) {
  return static_cast<int>((int64_t(2 * d + 1) * srcSize) / (int64_t(2) * dstSize));
}

// Bilinear taps of one destination sample: the two source samples and the weight of the
// second in 1/2^bits.
struct Tap {
  int i0, i1, w1;
};

std::vector<Tap> BilinearTaps(int srcSize, int dstSize, int bits) {
  const int64_t one = int64_t(1) << bits;
  std::vector<Tap> taps(static_cast<size_t>(dstSize));
  for (int d = 0; d < dstSize; ++d) {
    // Centre-aligned position (d + 0.5) * src / dst - 0.5, rounded to the weight's step.
    const int64_t pos = std::max<int64_t>((int64_t(2 * d + 1) * srcSize * one + dstSize) / (2 * int64_t(dstSize)) - one / 2, 0);
    Tap& t = taps[static_cast<size_t>(d)];
    t.i0 = static_cast<int>(pos >> bits);
    t.w1 = static_cast<int>(pos & (one - 1));
    if (t.i0 >= srcSize - 1) {
      t.i0 = srcSize - 1;
      t.w1 = 0;
    }
    t.i1 = std::min(t.i0 + 1, srcSize - 1);
  }
  return taps;
}

// Vertical weights are in 1/128, so a row blend (value x 128) fits a signed 16-bit lane;
// horizontal weights are in 1/256. A pixel is (blend0 * w0 + blend1 * w1) / 2^15, rounded.
constexpr int kRowBits = 7;
constexpr int kColumnBits = 8;

// The horizontal taps in the form the row loops use: byte offsets of both source pixels and
// both weights packed for pmaddwd (first in the low half), plus the count of leading pixels
// whose two source pixels can be fetched with one 8-byte load inside the row.
struct RowTaps {
  struct Entry {
    int32_t o0, o1;
    int32_t weights;
    int W0() const { return weights & 0xFFFF; }
    int W1() const { return weights >> 16; }
  };
  std::vector<Entry> entries;
  size_t wideCount = 0;

  RowTaps(int srcWidth, int dstWidth, int channels) {
    for (const Tap& t : BilinearTaps(srcWidth, dstWidth, kColumnBits)) {
      entries.push_back({t.i0 * channels, t.i1 * channels, ((1 << kColumnBits) - t.w1) | (t.w1 << 16)});
      if (channels == 3 && t.i1 == t.i0 + 1 && t.i0 * 3 + 8 <= srcWidth * 3) wideCount = entries.size();
    }
  }
};

// Destination pixels [from, to) of a row from its two source rows; wy weighs the bottom one.
template <int C>
void BilinearPixels(const uint8_t* top, const uint8_t* bottom, int wy, const RowTaps& taps, size_t from, size_t to,
                    uint8_t* out) {
  const int wy0 = (1 << kRowBits) - wy;
  for (size_t i = from; i < to; ++i) {
    const RowTaps::Entry& t = taps.entries[i];
    for (int c = 0; c < C; ++c) {
      const int v0 = top[t.o0 + c] * wy0 + bottom[t.o0 + c] * wy;
      const int v1 = top[t.o1 + c] * wy0 + bottom[t.o1 + c] * wy;
      out[i * C + c] = static_cast<uint8_t>((v0 * t.W0() + v1 * t.W1() + (1 << 14)) >> 15);
    }
  }
}

#if defined(__x86_64__)
// The 8 bytes at two destination pixels' first source pixel (holding both of each one's
// source pixels) in the low and high half, with each pixel's samples paired for pmaddwd:
// B0 B1 G0 G1 R0 R1 0 0.
__attribute__((target("sse4.1"))) inline __m128i LoadPairs(const uint8_t* row, const RowTaps::Entry& a,
                                                           const RowTaps::Entry& b) {
  const __m128i pairs = _mm_setr_epi8(0, 3, 1, 4, 2, 5, -1, -1, 8, 11, 9, 12, 10, 13, -1, -1);
  const __m128i px = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + a.o0));
  return _mm_shuffle_epi8(
      _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(px), reinterpret_cast<const double*>(row + b.o0))), pairs);
}

// Two destination pixels as 16-bit B G R 0 B G R 0: the rows blended, then the pairs weighed.
__attribute__((target("sse4.1"))) inline __m128i TwoPixels(const uint8_t* top, const uint8_t* bottom,
                                                           const RowTaps::Entry& a, const RowTaps::Entry& b,
                                                           __m128i wy0, __m128i wy1) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi32(1 << 14);
  const __m128i t = LoadPairs(top, a, b);
  const __m128i d = LoadPairs(bottom, a, b);
  const __m128i va = _mm_add_epi16(_mm_mullo_epi16(_mm_cvtepu8_epi16(t), wy0), _mm_mullo_epi16(_mm_cvtepu8_epi16(d), wy1));
  const __m128i vb = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), wy0),
                                   _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), wy1));
  const __m128i pa = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(va, _mm_set1_epi32(a.weights)), half), 15);
  const __m128i pb = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(vb, _mm_set1_epi32(b.weights)), half), 15);
  return _mm_packs_epi32(pa, pb);
}

// Four destination pixels a step, each store 16 bytes of which 12 are pixels; stops where
// a load would leave the source row or a store the destination row. Answers the pixels done.
__attribute__((target("sse4.1"))) size_t BilinearPixelsBGR(const uint8_t* top, const uint8_t* bottom, int wy,
                                                           const RowTaps& taps, size_t count, uint8_t* out) {
  const __m128i squeeze = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const __m128i wy0 = _mm_set1_epi16(static_cast<int16_t>((1 << kRowBits) - wy));
  const __m128i wy1 = _mm_set1_epi16(static_cast<int16_t>(wy));
  const RowTaps::Entry* e = taps.entries.data();
  size_t i = 0;
  for (; i + 4 <= taps.wideCount && 3 * i + 16 <= 3 * count; i += 4) {
    const __m128i bytes = _mm_packus_epi16(TwoPixels(top, bottom, e[i], e[i + 1], wy0, wy1),
                                           TwoPixels(top, bottom, e[i + 2], e[i + 3], wy0, wy1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * i), _mm_shuffle_epi8(bytes, squeeze));
  }
  return i;
}

bool HasSSE41() {
  static const bool has = __builtin_cpu_supports("sse4.1");
  return has;
}
#endif

template <int C>
void BilinearRow(const uint8_t* top, const uint8_t* bottom, int wy, const RowTaps& taps, uint8_t* out) {
  size_t done = 0;
#if defined(__x86_64__)
  if (C == 3 && HasSSE41()) done = BilinearPixelsBGR(top, bottom, wy, taps, taps.entries.size(), out);
#endif
  BilinearPixels<C>(top, bottom, wy, taps, done, taps.entries.size(), out);
}

template <int C>
void Bilinear(const TFastDIB& src, TFastDIB& dest) {
  const RowTaps xs(src.Width(), dest.Width(), C);
  const std::vector<Tap> ys = BilinearTaps(src.AbsHeight(), dest.AbsHeight(), kRowBits);
  RowSource rows(src, dest.BitCount());
  for (int y = 0; y < dest.AbsHeight(); ++y) {
    const Tap& t = ys[static_cast<size_t>(y)];
    BilinearRow<C>(rows.Row(t.i0, 0), rows.Row(t.i1, 1), t.w1, xs, dest.PictureRow(y));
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
