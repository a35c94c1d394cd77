/*
 * Tests the YUV 4:2:0 to RGB and BGR converters and the RGB24 resizers against double-precision
 * references. A fixed-seed generator fills the pictures, so every run sees the same bytes. Yuv
 * builds planes of exact size plus an interleaved copy of the chroma, and Planar and Pairs send
 * one picture to the planar and the paired-chroma entry points. Each result is compared pixel by
 * pixel with ReferencePixel or LinearReference, or with hand-picked nearest samples. Other tests
 * check that malformed arguments are refused and that zero-sized work succeeds.
 */
#include "outside/image_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A linear congruential step that updates the caller's state through the reference, so successive
// calls continue one sequence. The result is bits 24 to 31 of the new state, so it always fits a
// byte.
uint32_t Next(uint32_t& seed) { return (seed = seed * 1103515245u + 12345u) >> 24; }

// The same seed always gives the same bytes, so failures reproduce. Yuv uses seeds 1, 2 and 3, so
// its three planes differ.
std::vector<uint8_t> Random(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = uint8_t(Next(seed));
  return v;
}

// BT.601 studio range in double precision: blue, green, red.
void ReferencePixel(int y, int u, int v, double out[3]) {
  // Studio-range luma runs from 16 to 235 and chroma is centred on 128. For example, y=235 with
  // u=v=128 gives 1.164383*219 ≈ 255.0 in all three channels, which is the white case checked
  // below.
  const double l = 1.164383 * (y - 16);
  out[0] = l + 2.017232 * (u - 128);
  out[1] = l - 0.391762 * (u - 128) - 0.812968 * (v - 128);
  out[2] = l + 1.596027 * (v - 128);
  // Clamping to 0..255 means saturated colours are compared with 0 or 255, the most a byte output
  // can hold, rather than with values out of range.
  for (int c = 0; c < 3; ++c) out[c] = std::clamp(out[c], 0.0, 255.0);
}

// A YUV 4:2:0 picture whose planes are exactly as large as the format needs, so that any
// read past them is caught by the address sanitizer.
struct Yuv {
  // cw and ch round up. A 17-pixel-wide picture has 9 chroma columns, and the last one covers a
  // single luma column.
  int w, h, cw, ch;
  std::vector<uint8_t> y, u, v, uv;

  Yuv(int width, int height) : w(width), h(height), cw((width + 1) / 2), ch((height + 1) / 2) {
    y = Random(size_t(w) * h, 1);
    u = Random(size_t(cw) * ch, 2);
    v = Random(size_t(cw) * ch, 3);
    // uv holds u and v alternately per chroma sample (u0 v0 u1 v1 …), with rows 2 * cw bytes long,
    // as the paired converters take them.
    uv.resize(size_t(2 * cw) * ch);
    for (size_t i = 0; i < u.size(); ++i) uv[2 * i] = u[i], uv[2 * i + 1] = v[i];
  }
};

using Converter = int32_t (*)(const Yuv&, std::vector<uint8_t>&, int32_t destRowLength);

// The luma rows are w bytes and the chroma rows cw bytes, the tightest row lengths the format
// allows.
int32_t Planar(const Yuv& p, std::vector<uint8_t>& d, int32_t rl, bool rgb) {
  const uint8_t* planes[3] = {p.y.data(), p.u.data(), p.v.data()};
  const int32_t rowLengths[3] = {p.w, p.cw, p.cw};
  return (rgb ? ConvertYUV420ToRGB : ConvertYUV420ToBGR)(planes, rowLengths, d.data(), rl, p.w, p.h);
}

int32_t Pairs(const Yuv& p, std::vector<uint8_t>& d, int32_t rl, bool rgb) {
  return (rgb ? ConvertYCbCr420ToRGB : ConvertYCbCr420ToBGR)(p.y.data(), p.w, p.uv.data(), 2 * p.cw, d.data(), rl,
                                                               p.w, p.h);
}

TEST(ImageUtils, YuvConversionsFollowBT601AtEverySize) {
  // Widths and heights around the 16-pixel vector step, odd ones included.
  const std::pair<int, int> sizes[] = {{1, 1}, {3, 3}, {16, 2}, {17, 5}, {37, 9}, {64, 4}, {99, 7}};
  // Each size runs all four combinations: planar or paired chroma, RGB or BGR output.
  for (auto [w, h] : sizes) {
    const Yuv p(w, h);
    for (bool pairs : {false, true}) {
      for (bool rgb : {false, true}) {
        // Output rows are exactly w * 3 bytes with no padding, so a store past the last pixel
        // leaves the vector.
        std::vector<uint8_t> out(size_t(w) * 3 * h);
        ASSERT_TRUE(pairs ? Pairs(p, out, w * 3, rgb) : Planar(p, out, w * 3, rgb));
        for (int y = 0; y < h; ++y) {
          for (int x = 0; x < w; ++x) {
            // Each 2x2 block of luma shares one chroma sample at (x/2, y/2). For example, pixel
            // (16, 4) of the 17x5 picture uses chroma index 2*9+8 = 26.
            const size_t c = size_t(y / 2) * p.cw + x / 2;
            double ref[3];
            ReferencePixel(p.y[size_t(y) * w + x], p.u[c], p.v[c], ref);
            const uint8_t* px = &out[(size_t(y) * w + x) * 3];
            for (int k = 0; k < 3; ++k) {
              // ReferencePixel gives blue, green, red. RGB output stores the channels reversed, so
              // channel k sits at byte 2 - k.
              ASSERT_NEAR(px[rgb ? 2 - k : k], ref[k], 1.0)
                  << w << "x" << h << " pairs=" << pairs << " rgb=" << rgb << " at " << x << "," << y;
            }
          }
        }
      }
    }
  }
}

TEST(ImageUtils, YuvConversionKnowsBlackWhiteAndRed) {
  struct Case {
    uint8_t y, u, v, b, g, r;
  };
  // Each case gives Y, U, V and then the expected B, G, R: studio black, studio white and a
  // saturated red.
  const Case cases[] = {{16, 128, 128, 0, 0, 0}, {235, 128, 128, 255, 255, 255}, {81, 90, 240, 0, 0, 255}};
  for (const Case& c : cases) {
    const uint8_t y[4] = {c.y, c.y, c.y, c.y};
    const uint8_t* planes[3] = {y, &c.u, &c.v};
    const int32_t rowLengths[3] = {2, 1, 1};
    uint8_t out[12];
    // A 2x2 picture with a single chroma sample. Bytes 9 to 11 are the last pixel, (1, 1), in rows
    // of 6 bytes.
    ASSERT_TRUE(ConvertYUV420ToBGR(planes, rowLengths, out, 6, 2, 2));
    EXPECT_NEAR(out[9], c.b, 1);
    EXPECT_NEAR(out[10], c.g, 1);
    EXPECT_NEAR(out[11], c.r, 1);
  }
}

TEST(ImageUtils, NegativeRowLengthsWalkUpwards) {
  const Yuv p(20, 4);
  std::vector<uint8_t> down(20 * 3 * 4), up(20 * 3 * 4);
  ASSERT_TRUE(Planar(p, down, 60, false));
  std::vector<uint8_t> shifted(up.size());
  const uint8_t* planes[3] = {p.y.data(), p.u.data(), p.v.data()};
  const int32_t rowLengths[3] = {20, 10, 10};
  // The output starts at the last row (offset 3 * 60) with row length -60, so source row 0 must
  // land at the bottom. Each row of up must equal the mirrored row of down.
  ASSERT_TRUE(ConvertYUV420ToBGR(planes, rowLengths, up.data() + 3 * 60, -60, 20, 4));
  for (int row = 0; row < 4; ++row) {
    EXPECT_TRUE(std::equal(down.begin() + row * 60, down.begin() + row * 60 + 60, up.begin() + (3 - row) * 60)) << row;
  }
}

TEST(ImageUtils, YuvConversionRefusesBadArguments) {
  const Yuv p(8, 8);
  std::vector<uint8_t> out(8 * 3 * 8);
  const uint8_t* planes[3] = {p.y.data(), p.u.data(), p.v.data()};
  const int32_t good[3] = {8, 4, 4};
  // shortChroma gives chroma rows of 3 bytes, where an 8-wide picture needs 4. The later calls
  // pass a destination row of 23 (one short of 8 * 3), a negative width, null planes, a null
  // destination, and a paired chroma row of 7 (8 is needed).
  const int32_t shortChroma[3] = {8, 3, 4};
  EXPECT_FALSE(ConvertYUV420ToBGR(planes, shortChroma, out.data(), 24, 8, 8));
  EXPECT_FALSE(ConvertYUV420ToBGR(planes, good, out.data(), 23, 8, 8));
  EXPECT_FALSE(ConvertYUV420ToBGR(planes, good, out.data(), 24, -1, 8));
  EXPECT_FALSE(ConvertYUV420ToBGR(nullptr, good, out.data(), 24, 8, 8));
  EXPECT_FALSE(ConvertYUV420ToBGR(planes, good, nullptr, 24, 8, 8));
  EXPECT_FALSE(ConvertYCbCr420ToBGR(p.y.data(), 8, p.uv.data(), 7, out.data(), 24, 8, 8));
  EXPECT_TRUE(ConvertYUV420ToBGR(planes, good, out.data(), 24, 0, 8));  // nothing to do
}

// Centre-aligned bilinear sample in double precision.
double LinearReference(const std::vector<uint8_t>& src, int sw, int sh, int dw, int dh, int x, int y, int c) {
  // Maps destination index d to a source coordinate with pixel centres aligned: pos = (d + 0.5) *
  // s / n - 0.5, raised to at least 0. For example, shrinking 192 to 32 with d = 0 gives 0.5*6 -
  // 0.5 = 2.5, so pixels 2 and 3 are mixed half and half.
  auto axis = [](int d, int s, int n, int& i0, int& i1, double& f) {
    const double pos = std::max(0.0, (d + 0.5) * s / n - 0.5);
    i0 = std::min(int(pos), s - 1);
    i1 = std::min(i0 + 1, s - 1);
    // At the last source pixel, i1 equals i0 and the weight is zero, so the edge pixel repeats
    // instead of a read past the row.
    f = i0 == s - 1 ? 0.0 : pos - i0;
  };
  int x0, x1, y0, y1;
  double fx, fy;
  axis(x, sw, dw, x0, x1, fx);
  axis(y, sh, dh, y0, y1, fy);
  auto p = [&](int px, int py) { return double(src[(size_t(py) * sw + px) * 3 + c]); };
  // The two horizontal blends, one per source row, are then mixed by fy.
  return (p(x0, y0) * (1 - fx) + p(x1, y0) * fx) * (1 - fy) + (p(x0, y1) * (1 - fx) + p(x1, y1) * fx) * fy;
}

TEST(ImageUtils, LinearResizeFollowsTheCentreAlignedReference) {
  struct Case {
    int sw, sh, dw, dh;
  };
  // The cases cover strong and uneven shrinking, enlarging, a 1x1 source, a 1x1 destination and a
  // size kept unchanged.
  const Case cases[] = {{192, 108, 32, 24}, {77, 58, 32, 24}, {16, 12, 33, 25}, {1, 1, 5, 3}, {7, 3, 1, 1}, {40, 30, 40, 30}};
  for (const Case& c : cases) {
    // Rows without padding: a store past a row's last pixel would land outside the buffer.
    const auto src = Random(size_t(c.sw) * 3 * c.sh, 9);
    std::vector<uint8_t> dst(size_t(c.dw) * 3 * c.dh);
    ASSERT_TRUE(ResizeRGB24Linear(src.data(), c.sw * 3, c.sw, c.sh, dst.data(), c.dw * 3, c.dw, c.dh));
    for (int y = 0; y < c.dh; ++y) {
      for (int x = 0; x < c.dw; ++x) {
        for (int k = 0; k < 3; ++k) {
          // A tolerance of 1.6 levels lets the resizer's rounding differ from the exact double
          // reference.
          ASSERT_NEAR(dst[(size_t(y) * c.dw + x) * 3 + k], LinearReference(src, c.sw, c.sh, c.dw, c.dh, x, y, k), 1.6)
              << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh << " at " << x << "," << y;
        }
      }
    }
    // When the size is unchanged, pos equals d exactly and every weight is zero, so the output
    // must be a byte-for-byte copy.
    if (c.sw == c.dw && c.sh == c.dh) {
      EXPECT_EQ(dst, src);
    }
  }
}

TEST(ImageUtils, NearestResizePicksThePixelUnderEachCentre) {
  // A 4x2 source, grey levels 0..3 in the top row and 10..13 below.
  const uint8_t src[2 * 12] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 10, 10, 10, 11, 11, 11, 12, 12, 12, 13, 13, 13};
  uint8_t half[6];
  // Halving to 2x1 puts destination pixel 0's centre at source (1.0, 1.0), so it takes column 1 of
  // row 1, value 11. Pixel 1's centre is at x = 3.0, value 13.
  ASSERT_TRUE(ResizeRGB24Nearest(src, 12, 4, 2, half, 6, 2, 1));
  EXPECT_EQ(half[0], 11);
  EXPECT_EQ(half[3], 13);
  uint8_t twice[8 * 3];
  // Widening to 8 puts destination x=2's centre at 2.5*0.5 = 1.25. That is column 1, and the
  // single row centres on row 1, so the value is 11.
  ASSERT_TRUE(ResizeRGB24Nearest(src, 12, 4, 2, twice, 24, 8, 1));
  EXPECT_EQ(twice[3 * 2], 11);
}

TEST(ImageUtils, ResizesRefuseBadArguments) {
  std::vector<uint8_t> src(4 * 3 * 4), dst(2 * 3 * 2);
  for (auto resize : {ResizeRGB24Linear, ResizeRGB24Nearest}) {
    // For each resizer, these are refused: a source stride of 11, short of 4 * 3; a destination
    // stride of 5, short of 2 * 3; a negative width; a null source; a source width of 0. A
    // destination width of 0 is accepted as empty work.
    EXPECT_FALSE(resize(src.data(), 11, 4, 4, dst.data(), 6, 2, 2));
    EXPECT_FALSE(resize(src.data(), 12, 4, 4, dst.data(), 5, 2, 2));
    EXPECT_FALSE(resize(src.data(), 12, -4, 4, dst.data(), 6, 2, 2));
    EXPECT_FALSE(resize(nullptr, 12, 4, 4, dst.data(), 6, 2, 2));
    EXPECT_FALSE(resize(src.data(), 12, 0, 4, dst.data(), 6, 2, 2));
    EXPECT_TRUE(resize(src.data(), 12, 4, 4, dst.data(), 6, 0, 2));
  }
}

}  // namespace
