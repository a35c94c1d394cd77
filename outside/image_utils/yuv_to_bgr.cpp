/*
 * Converts 4:2:0 YUV, held either as separate U and V planes or as interleaved Cb, Cr pairs, to
 * 24-bit B, G, R or R, G, B pixels in BT.601 studio-range fixed point. Convert walks two luma rows
 * at a time, as both share one chroma row. It runs the 16-pixel SSSE3 span where the CPU has SSSE3
 * and lets the scalar span finish the row. Both paths use the same 16-bit high-half products, so
 * where the vector part stops does not change any pixel.
 */
#include "outside/image_utils/yuv_to_bgr.h"

#include <array>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace image_utils {
namespace {

// BT.601 studio range. Every term is a 16-bit product's high half, so the scalar and the
// vector paths give identical pixels: Y' = (Y << 7) * kY >> 16 is 1.164 Y in 1/32 units,
// and chroma C' = ((C - 128) << 8) * k >> 16 is the coefficient times C - 128 in 1/32.
constexpr int kY = 19077;       // 1.164383 * 2^14
constexpr int kUB = 16525;      // 2.017232 * 2^13
constexpr int kUG = 3209;       // 0.391762 * 2^13
constexpr int kVG = 6660;       // 0.812968 * 2^13
constexpr int kVR = 13075;      // 1.596027 * 2^13
constexpr int kYBias = 596 - 16;  // 16 * 1.164 in 1/32 units, less half a unit for rounding

// An arithmetic shift floors, as pmulhw's high half does; the products here stay within 32 bits.
inline int MulHi(int a, int c) { return (a * c) >> 16; }

inline uint8_t Clamp(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

struct Terms {
  int b, g, r;
};

// Example: u = 200 gives 18432 x 16525 >> 16 = 4647, about 145.2 in 1/32 units; u = v = 128 gives
// all terms 0.
inline Terms ChromaTerms(int u, int v) {
  u = (u - 128) * 256;
  v = (v - 128) * 256;
  return {MulHi(u, kUB), MulHi(u, kUG) + MulHi(v, kVG), MulHi(v, kVR)};
}

template <bool Rgb>
inline void WritePixel(uint8_t* out, int y, const Terms& t) {
  // Example: Y = 235 gives 30080 x 19077 >> 16 = 8756; less 580 that is 8176, which shifts to 255.
  // Y = 16 gives 596 - 580 = 16, which shifts to 0.
  const int luma = MulHi(y << 7, kY) - kYBias;
  out[Rgb ? 2 : 0] = Clamp((luma + t.b) >> 5);
  out[1] = Clamp((luma - t.g) >> 5);
  out[Rgb ? 0 : 2] = Clamp((luma + t.r) >> 5);
}

// Pixels [x, width) of one or two rows that share a chroma row (y1 and d1 null for one).
template <bool Interleaved, bool Rgb>
void ConvertSpan(const uint8_t* y0, const uint8_t* y1, const uint8_t* u, const uint8_t* v, uint8_t* d0, uint8_t* d1,
                 int x, int width) {
  for (; x < width; ++x) {
    // Each chroma sample covers two pixels; interleaved rows hold Cb at 2c and Cr at 2c + 1.
    const int c = x / 2;
    const Terms t = Interleaved ? ChromaTerms(u[2 * c], u[2 * c + 1]) : ChromaTerms(u[c], v[c]);
    WritePixel<Rgb>(d0 + 3 * x, y0[x], t);
    if (y1 != nullptr) WritePixel<Rgb>(d1 + 3 * x, y1[x], t);
  }
}

#if defined(__x86_64__)
// pshufb masks that interleave 16 B, 16 G and 16 R bytes into 48 bytes of pixels: mask
// [k][c] picks channel c's bytes for output block k.
struct InterleaveMasks {
  alignas(16) std::array<std::array<std::array<int8_t, 16>, 3>, 3> m{};
  constexpr InterleaveMasks() {
    for (int k = 0; k < 3; ++k) {
      for (int c = 0; c < 3; ++c) {
        for (int j = 0; j < 16; ++j) {
          const int n = 16 * k + j;
          // Output byte n is channel n % 3 of pixel n / 3. A -1 makes pshufb write zero, so the
          // three shuffles of a block can be ORed. alignas(16) keeps every 16-byte mask fit for
          // the aligned load.
          m[k][c][j] = static_cast<int8_t>(n % 3 == c ? n / 3 : -1);
        }
      }
    }
  }
};
constexpr InterleaveMasks kInterleave;

struct ChromaVectors {
  __m128i b, g, r;  // 8 terms, one per chroma sample
};

template <bool Interleaved>
__attribute__((target("ssse3"))) inline ChromaVectors LoadChroma(const uint8_t* u, const uint8_t* v, int c) {
  const __m128i zero = _mm_setzero_si128();
  // XOR with 0x8000 turns C << 8 into the signed (C - 128) << 8. Example: C = 200 gives 0xC800 ^
  // 0x8000 = 18432, which is 72 x 256.
  const __m128i flip = _mm_set1_epi16(static_cast<int16_t>(0x8000));
  __m128i us, vs;  // (C - 128) << 8
  if (Interleaved) {
    // Each little-endian 16-bit lane holds one pair, Cb low and Cr high. A left shift by 8
    // isolates Cb << 8, and the 0xFF00 mask keeps Cr << 8.
    const __m128i pairs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + 2 * c));
    us = _mm_xor_si128(_mm_slli_epi16(pairs, 8), flip);
    vs = _mm_xor_si128(_mm_and_si128(pairs, _mm_set1_epi16(static_cast<int16_t>(0xFF00))), flip);
  } else {
    us = _mm_xor_si128(_mm_unpacklo_epi8(zero, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(u + c))), flip);
    vs = _mm_xor_si128(_mm_unpacklo_epi8(zero, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + c))), flip);
  }
  return {_mm_mulhi_epi16(us, _mm_set1_epi16(kUB)),
          _mm_add_epi16(_mm_mulhi_epi16(us, _mm_set1_epi16(kUG)), _mm_mulhi_epi16(vs, _mm_set1_epi16(kVG))),
          _mm_mulhi_epi16(vs, _mm_set1_epi16(kVR))};
}

// One channel of 8 pixels: (luma + term) >> 5, or luma - term for green.
template <bool Subtract>
__attribute__((target("ssse3"))) inline __m128i Channel(__m128i luma, __m128i term) {
  return _mm_srai_epi16(Subtract ? _mm_sub_epi16(luma, term) : _mm_add_epi16(luma, term), 5);
}

template <bool Rgb>
__attribute__((target("ssse3"))) inline void ConvertRow16(const uint8_t* y, const ChromaVectors& lo,
                                                          const ChromaVectors& hi, uint8_t* out) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
  const __m128i bias = _mm_set1_epi16(kYBias);
  // Zero below the byte makes Y << 8, and the shift by 1 gives the scalar path's Y << 7 (at most
  // 32640, within a signed lane).
  const __m128i lumaLo = _mm_sub_epi16(_mm_mulhi_epi16(_mm_srli_epi16(_mm_unpacklo_epi8(zero, pixels), 1), _mm_set1_epi16(kY)), bias);
  const __m128i lumaHi = _mm_sub_epi16(_mm_mulhi_epi16(_mm_srli_epi16(_mm_unpackhi_epi8(zero, pixels), 1), _mm_set1_epi16(kY)), bias);
  __m128i ch[3];
  // packus clamps to 0..255 as Clamp does.
  ch[Rgb ? 2 : 0] = _mm_packus_epi16(Channel<false>(lumaLo, lo.b), Channel<false>(lumaHi, hi.b));
  ch[1] = _mm_packus_epi16(Channel<true>(lumaLo, lo.g), Channel<true>(lumaHi, hi.g));
  ch[Rgb ? 0 : 2] = _mm_packus_epi16(Channel<false>(lumaLo, lo.r), Channel<false>(lumaHi, hi.r));
  for (int k = 0; k < 3; ++k) {
    __m128i block = zero;
    for (int c = 0; c < 3; ++c) {
      const __m128i mask = _mm_load_si128(reinterpret_cast<const __m128i*>(kInterleave.m[k][c].data()));
      block = _mm_or_si128(block, _mm_shuffle_epi8(ch[c], mask));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * k), block);
  }
}

// Converts 16 pixels a step while whole steps fit; answers how many pixels it did.
template <bool Interleaved, bool Rgb>
__attribute__((target("ssse3"))) int ConvertSpanSSSE3(const uint8_t* y0, const uint8_t* y1, const uint8_t* u,
                                                      const uint8_t* v, uint8_t* d0, uint8_t* d1, int width) {
  int x = 0;
  // The test x + 16 <= width keeps the 8 chroma samples read at x / 2 inside the (width + 1) / 2
  // samples of the row.
  for (; x + 16 <= width; x += 16) {
    const ChromaVectors t = LoadChroma<Interleaved>(u, v, x / 2);
    // The first four terms, each doubled, serve pixels 0 to 7; the last four serve pixels 8 to 15.
    const ChromaVectors lo{_mm_unpacklo_epi16(t.b, t.b), _mm_unpacklo_epi16(t.g, t.g), _mm_unpacklo_epi16(t.r, t.r)};
    const ChromaVectors hi{_mm_unpackhi_epi16(t.b, t.b), _mm_unpackhi_epi16(t.g, t.g), _mm_unpackhi_epi16(t.r, t.r)};
    ConvertRow16<Rgb>(y0 + x, lo, hi, d0 + 3 * x);
    if (y1 != nullptr) ConvertRow16<Rgb>(y1 + x, lo, hi, d1 + 3 * x);
  }
  return x;
}

bool HasSSSE3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
#endif

template <bool Interleaved, bool Rgb>
void Convert(const Yuv420Picture& p, uint8_t* dest, ptrdiff_t destRowLength) {
  // With an odd height the last row goes alone. Example: height 5 does rows 0-1, 2-3 and 4, on
  // chroma rows 0, 1 and 2.
  for (int row = 0; row < p.height; row += 2) {
    const uint8_t* y0 = p.y + row * p.yRowLength;
    const bool pair = row + 1 < p.height;
    const uint8_t* y1 = pair ? y0 + p.yRowLength : nullptr;
    const uint8_t* u = p.chroma.u + (row / 2) * p.chroma.uRowLength;
    const uint8_t* v = Interleaved ? nullptr : p.chroma.v + (row / 2) * p.chroma.vRowLength;
    uint8_t* d0 = dest + row * destRowLength;
    uint8_t* d1 = pair ? d0 + destRowLength : nullptr;
    int x = 0;
#if defined(__x86_64__)
    // Example: for width 37 the vector span does 32 pixels and the scalar span does the last 5.
    if (HasSSSE3()) x = ConvertSpanSSSE3<Interleaved, Rgb>(y0, y1, u, v, d0, d1, p.width);
#endif
    ConvertSpan<Interleaved, Rgb>(y0, y1, u, v, d0, d1, x, p.width);
  }
}

}  // namespace

// Choosing the instance once per call keeps the layout and order tests out of the per-pixel loops.
void ConvertYuv420(const Yuv420Picture& picture, uint8_t* dest, ptrdiff_t destRowLength, bool rgb) {
  if (picture.chroma.interleaved) {
    rgb ? Convert<true, true>(picture, dest, destRowLength) : Convert<true, false>(picture, dest, destRowLength);
  } else {
    rgb ? Convert<false, true>(picture, dest, destRowLength) : Convert<false, false>(picture, dest, destRowLength);
  }
}

}  // namespace image_utils
