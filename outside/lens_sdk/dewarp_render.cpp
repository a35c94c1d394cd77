#include "outside/lens_sdk/dewarp_render.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lens_sdk {

namespace {

// Walks the output picture and its samples: black where the lens sees nothing, else
// pixel(top-left input pixel, sample, output pixel).
template <int Bpp, class Pixel>
void ForEachSample(const Sample* map, const IMV_Buffer& in, const IMV_Buffer& out, Pixel&& pixel) {
  for (uint32_t y = 0; y < out.Height; ++y) {
    uint8_t* dst = out.Data + ptrdiff_t(y) * out.Stride;
    for (uint32_t x = 0; x < out.Width; ++x, ++map, dst += Bpp) {
      if (!map->Inside) {
        std::memset(dst, 0, Bpp);
        continue;
      }
      pixel(in.Data + ptrdiff_t(map->Row) * in.Stride + map->XByte, *map, dst);
    }
  }
}

template <int Bpp>
void RenderNearest(const Sample* map, const IMV_Buffer& in, const IMV_Buffer& out) {
  ForEachSample<Bpp>(map, in, out, [](const uint8_t* p, const Sample&, uint8_t* dst) { std::memcpy(dst, p, Bpp); });
}

// The weights of the four pixels a sample reads, in 14 bits: top left, top right, bottom
// left, bottom right.
struct Weights {
  int topLeft, topRight, bottomLeft, bottomRight;
  explicit Weights(const Sample& s)
      : topLeft((kFractionOne - s.FractionX) * (kFractionOne - s.FractionY)),
        topRight(s.FractionX * (kFractionOne - s.FractionY)),
        bottomLeft((kFractionOne - s.FractionX) * s.FractionY),
        bottomRight(s.FractionX * s.FractionY) {}
};

constexpr int kWeightBits = 2 * kFractionBits;
constexpr int kRound = 1 << (kWeightBits - 1);

template <int Bpp>
void BlendPlain(const uint8_t* p, const uint8_t* q, ptrdiff_t right, const Weights& w, uint8_t* dst) {
  for (int c = 0; c < Bpp; ++c) {
    dst[c] = uint8_t((p[c] * w.topLeft + p[c + right] * w.topRight + q[c] * w.bottomLeft +
                      q[c + right] * w.bottomRight + kRound) >> kWeightBits);
  }
}

#if defined(__SSE2__)
uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// A pixel and its right neighbour as 16-bit values, channel by channel:
// (a0, b0, a1, b1, a2, b2, a3, b3). Whole 32-bit loads, all within the two pixels: a 24-bit
// pair is read as its first four bytes and as its last four (needs right == 3).
template <int Bpp>
__m128i PixelPair(const uint8_t* p, ptrdiff_t right) {
  const uint32_t a = Bpp == 4 ? Load32(p) : Load32(p) & 0xFFFFFFu;
  const uint32_t b = Bpp == 4 ? Load32(p + right) : Load32(p + 2) >> 8;
  const __m128i interleaved = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(a)), _mm_cvtsi32_si128(int(b)));
  return _mm_unpacklo_epi8(interleaved, _mm_setzero_si128());
}

template <int Bpp>
void Blend(const uint8_t* p, const uint8_t* q, ptrdiff_t right, const Weights& w, uint8_t* dst) {
  if (Bpp == 3 && right == 0) return BlendPlain<Bpp>(p, q, right, w, dst);  // a one-pixel-wide input
  const __m128i top = _mm_madd_epi16(PixelPair<Bpp>(p, right), _mm_set1_epi32(w.topLeft | w.topRight << 16));
  const __m128i bottom =
      _mm_madd_epi16(PixelPair<Bpp>(q, right), _mm_set1_epi32(w.bottomLeft | w.bottomRight << 16));
  __m128i sum = _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(top, bottom), _mm_set1_epi32(kRound)), kWeightBits);
  sum = _mm_packs_epi32(sum, sum);
  const uint32_t pixel = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
  if (Bpp == 4) {
    std::memcpy(dst, &pixel, 4);
  } else {
    const uint16_t low = uint16_t(pixel);
    std::memcpy(dst, &low, 2);
    dst[2] = uint8_t(pixel >> 16);
  }
}
#else
template <int Bpp>
void Blend(const uint8_t* p, const uint8_t* q, ptrdiff_t right, const Weights& w, uint8_t* dst) {
  BlendPlain<Bpp>(p, q, right, w, dst);
}
#endif

// Both neighbours exist unless the picture is one pixel wide or high; the map's weight of
// a missing neighbour is 0, and the step of 0 keeps the read on the pixel itself.
template <int Bpp>
void RenderBilinear(const Sample* map, const IMV_Buffer& in, const IMV_Buffer& out) {
  const ptrdiff_t right = in.Width > 1 ? Bpp : 0, below = in.Height > 1 ? in.Stride : 0;
  ForEachSample<Bpp>(map, in, out, [right, below](const uint8_t* p, const Sample& s, uint8_t* dst) {
    Blend<Bpp>(p, p + below, right, Weights(s), dst);
  });
}

}  // namespace

void RenderDewarp(const std::vector<Sample>& map, const IMV_Buffer& input, const IMV_Buffer& output,
                  uint32_t bytesPerPixel, bool bilinear) {
  const Sample* m = map.data();
  if (bytesPerPixel == 4) {
    bilinear ? RenderBilinear<4>(m, input, output) : RenderNearest<4>(m, input, output);
  } else {
    bilinear ? RenderBilinear<3>(m, input, output) : RenderNearest<3>(m, input, output);
  }
}

}  // namespace lens_sdk
