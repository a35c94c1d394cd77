// Pictures for the image tests: four coloured quadrants, so that a flip or a mirror shows,
// and a JPEG decoder to look at what the encoders made.
#pragma once

#include <turbojpeg.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/fast_dib.h"

namespace ostravix::test {

using Colour = std::array<uint8_t, 3>;  // B, G, R

constexpr Colour kRed{0, 0, 255}, kGreen{0, 200, 0}, kBlue{255, 0, 0}, kWhite{255, 255, 255};

// The colour of the quadrant of (x, y), counted from the top left of the picture.
inline Colour QuadrantColour(int x, int y, int width, int height) {
  const bool left = x < width / 2, top = y < height / 2;
  return top ? (left ? kRed : kGreen) : (left ? kBlue : kWhite);
}

// A 24-bit quadrant picture (height: positive bottom-up, negative top-down).
inline TFastDIB QuadrantPicture(int width, int height) {
  TFastDIB bmp(width, height, 24);
  for (int y = 0; y < bmp.AbsHeight(); ++y) {
    for (int x = 0; x < width; ++x) {
      const Colour c = QuadrantColour(x, y, width, bmp.AbsHeight());
      for (int i = 0; i < 3; ++i) bmp.PictureRow(y)[3 * x + i] = c[size_t(i)];
    }
  }
  return bmp;
}

inline Colour PixelAt(const TFastDIB& bmp, int x, int y) {
  const uint8_t* p = bmp.PictureRow(y) + 3 * x;
  return {p[0], p[1], p[2]};
}

inline bool Near(const Colour& a, const Colour& b, int tolerance) {
  for (size_t i = 0; i < 3; ++i) {
    if (std::abs(int(a[i]) - int(b[i])) > tolerance) return false;
  }
  return true;
}

// A decoded JPEG, BGR, top row first, rows of width * 3 bytes.
struct DecodedJPEG {
  int width = 0, height = 0;
  std::vector<uint8_t> bgr;
  Colour At(int x, int y) const {
    const uint8_t* p = bgr.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
    return {p[0], p[1], p[2]};
  }
  // The colour at the middle of each quadrant matches the quadrant picture's.
  bool ShowsQuadrants(int tolerance = 24) const {
    for (int qy : {height / 4, height * 3 / 4}) {
      for (int qx : {width / 4, width * 3 / 4}) {
        if (!Near(At(qx, qy), QuadrantColour(qx, qy, width, height), tolerance)) return false;
      }
    }
    return true;
  }
};

// Empty (width 0) when the bytes are no JPEG.
inline DecodedJPEG DecodeJPEG(const uint8_t* data, size_t size) {
  DecodedJPEG out;
  tjhandle handle = tjInitDecompress();
  int subsampling = 0, colourspace = 0;
  if (handle && tjDecompressHeader3(handle, data, static_cast<unsigned long>(size), &out.width, &out.height,
                                    &subsampling, &colourspace) == 0) {
    out.bgr.resize(size_t(out.width) * size_t(out.height) * 3);
    if (tjDecompress2(handle, data, static_cast<unsigned long>(size), out.bgr.data(), out.width, 0, out.height,
                      TJPF_BGR, 0) != 0) {
      out = {};
    }
  } else {
    out = {};
  }
  if (handle) tjDestroy(handle);
  return out;
}

template <class Bytes>
DecodedJPEG DecodeJPEG(const Bytes& bytes) {
  return DecodeJPEG(bytes.data(), bytes.size());
}

// The JPEG of a bitmap, made by TurboJPEG: a 24-bit bitmap as colour (4:4:4, so that no
// colour bleeds between rows), an 8-bit one as greyscale.
inline std::vector<uint8_t> EncodeJPEG(const TFastDIB& bmp, int quality = 95) {
  tjhandle handle = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  const bool grey = bmp.BitCount() == 8;
  const int flags = bmp.IsTopDown() ? 0 : TJFLAG_BOTTOMUP;
  std::vector<uint8_t> jpeg;
  if (tjCompress2(handle, bmp.Bits(), bmp.Width(), bmp.RowLength(), bmp.AbsHeight(), grey ? TJPF_GRAY : TJPF_BGR,
                  &out, &size, grey ? TJSAMP_GRAY : TJSAMP_444, quality, flags) == 0) {
    jpeg.assign(out, out + size);
  }
  tjFree(out);
  tjDestroy(handle);
  return jpeg;
}

// The grey level of the quadrant of (x, y), counted from the top left of the picture.
inline uint8_t QuadrantGrey(int x, int y, int width, int height) {
  const bool left = x < width / 2, top = y < height / 2;
  return top ? (left ? 20 : 100) : (left ? 160 : 240);
}

// An 8-bit grey quadrant picture (height: positive bottom-up, negative top-down).
inline TFastDIB GreyQuadrantPicture(int width, int height) {
  TFastDIB bmp(width, height, 8);
  for (int y = 0; y < bmp.AbsHeight(); ++y) {
    for (int x = 0; x < width; ++x) bmp.PictureRow(y)[x] = QuadrantGrey(x, y, width, bmp.AbsHeight());
  }
  return bmp;
}

// The grey level at (x, y) of an 8-bit bitmap, or the blue byte of a 24-bit one.
inline int GreyAt(const TFastDIB& bmp, int x, int y) { return bmp.PictureRow(y)[x * bmp.BytesPerPixel()]; }

}  // namespace ostravix::test
