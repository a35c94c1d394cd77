// The exported entry points of libQRV32ImageUtils.so: argument checks, then the kernels.
// Everything else in the library is hidden.
#pragma GCC visibility push(default)
#include "outside/image_utils.h"
#pragma GCC visibility pop

#include <cstdlib>

#include "outside/image_utils/bgr_resize.h"
#include "outside/image_utils/yuv_to_bgr.h"

using image_utils::BgrPicture;

namespace {

// A plane of `height` rows with at least `bytes` bytes each.
bool ValidPlane(const void* p, int64_t rowLength, int64_t bytes) { return p != nullptr && std::llabs(rowLength) >= bytes; }

// Shared checks of both resizes, in the order the header's rules need. Negative sizes fail first.
// A zero-size destination then succeeds before the source is looked at, so a 0 x 0 source still
// gives 1 there. Only after that must the source be non-empty and both planes hold their rows.
int32_t Resize(const void* src, int32_t srcRowLength, int32_t srcWidth, int32_t srcHeight, void* dest,
               int32_t destRowLength, int32_t destWidth, int32_t destHeight,
               void (*resize)(const BgrPicture&, const BgrPicture&)) {
  if (srcWidth < 0 || srcHeight < 0 || destWidth < 0 || destHeight < 0) return 0;
  if (destWidth == 0 || destHeight == 0) return 1;
  if (srcWidth == 0 || srcHeight == 0) return 0;
  // Widths are widened to 64 bits before tripling, so a width near INT32_MAX cannot overflow. A
  // row length counts by its magnitude, since a negative one walks upwards. Example: srcWidth 100
  // needs an srcRowLength of at least 300 or at most -300.
  if (!ValidPlane(src, srcRowLength, 3 * int64_t(srcWidth)) || !ValidPlane(dest, destRowLength, 3 * int64_t(destWidth))) {
    return 0;
  }
  // BgrPicture has one non-const pointer type for both sides; the resize kernels only read the
  // source's pixels.
  resize({static_cast<uint8_t*>(const_cast<void*>(src)), srcRowLength, srcWidth, srcHeight},
         {static_cast<uint8_t*>(dest), destRowLength, destWidth, destHeight});
  return 1;
}

// A zero width or height succeeds before any pointer is checked, so null planes pass for an empty
// picture. Chroma rows need (width + 1) / 2 samples. Example: width 5 needs 3 bytes per U and V
// row, or 6 bytes per interleaved row, which carries a Cb, Cr pair per sample.
int32_t Convert(const image_utils::Yuv420Picture& picture, void* dest, int32_t destRowLength, bool rgb) {
  if (picture.width < 0 || picture.height < 0) return 0;
  if (picture.width == 0 || picture.height == 0) return 1;
  const int64_t chromaWidth = (int64_t(picture.width) + 1) / 2;
  const auto& c = picture.chroma;
  const bool valid = ValidPlane(picture.y, picture.yRowLength, picture.width) &&
                     ValidPlane(dest, destRowLength, 3 * int64_t(picture.width)) &&
                     (c.interleaved ? ValidPlane(c.u, c.uRowLength, 2 * chromaWidth)
                                    : ValidPlane(c.u, c.uRowLength, chromaWidth) && ValidPlane(c.v, c.vRowLength, chromaWidth));
  if (!valid) return 0;
  image_utils::ConvertYuv420(picture, static_cast<uint8_t*>(dest), destRowLength, rgb);
  return 1;
}

// Both arrays are checked before their three entries are read. The entries themselves are then
// checked by Convert like any other plane.
int32_t ConvertPlanar(const uint8_t* const* planes, const int32_t* rowLengths, void* dest, int32_t destRowLength,
                      int32_t width, int32_t height, bool rgb) {
  if (planes == nullptr || rowLengths == nullptr) return 0;
  return Convert({planes[0], rowLengths[0], {planes[1], planes[2], rowLengths[1], rowLengths[2], false}, width, height},
                 dest, destRowLength, rgb);
}

// The pair plane goes in the U slot, with V null and its row length 0. The interleaved flag makes
// Convert check and read only the U slot, at twice the chroma width.
int32_t ConvertPairs(const uint8_t* y, int32_t yRowLength, const uint8_t* cbcr, int32_t cbcrRowLength, void* dest,
                     int32_t destRowLength, int32_t width, int32_t height, bool rgb) {
  return Convert({y, yRowLength, {cbcr, nullptr, cbcrRowLength, 0, true}, width, height}, dest, destRowLength, rgb);
}

}  // namespace

extern "C" {

int32_t ResizeRGB24Nearest(const void* src, int32_t srcRowLength, int32_t srcWidth, int32_t srcHeight, void* dest,
                           int32_t destRowLength, int32_t destWidth, int32_t destHeight) {
  return Resize(src, srcRowLength, srcWidth, srcHeight, dest, destRowLength, destWidth, destHeight,
                image_utils::ResizeNearestBgr);
}

int32_t ResizeRGB24Linear(const void* src, int32_t srcRowLength, int32_t srcWidth, int32_t srcHeight, void* dest,
                          int32_t destRowLength, int32_t destWidth, int32_t destHeight) {
  return Resize(src, srcRowLength, srcWidth, srcHeight, dest, destRowLength, destWidth, destHeight,
                image_utils::ResizeLinearBgr);
}

// rgb false writes bytes in B, G, R order; true writes R, G, B.
int32_t ConvertYUV420ToBGR(const uint8_t* const* planes, const int32_t* rowLengths, void* dest, int32_t destRowLength,
                           int32_t width, int32_t height) {
  return ConvertPlanar(planes, rowLengths, dest, destRowLength, width, height, false);
}

int32_t ConvertYUV420ToRGB(const uint8_t* const* planes, const int32_t* rowLengths, void* dest, int32_t destRowLength,
                           int32_t width, int32_t height) {
  return ConvertPlanar(planes, rowLengths, dest, destRowLength, width, height, true);
}

int32_t ConvertYCbCr420ToBGR(const uint8_t* y, int32_t yRowLength, const uint8_t* cbcr, int32_t cbcrRowLength,
                             void* dest, int32_t destRowLength, int32_t width, int32_t height) {
  return ConvertPairs(y, yRowLength, cbcr, cbcrRowLength, dest, destRowLength, width, height, false);
}

int32_t ConvertYCbCr420ToRGB(const uint8_t* y, int32_t yRowLength, const uint8_t* cbcr, int32_t cbcrRowLength,
                             void* dest, int32_t destRowLength, int32_t width, int32_t height) {
  return ConvertPairs(y, yRowLength, cbcr, cbcrRowLength, dest, destRowLength, width, height, true);
}

int32_t GetMajorVersion(void) { return QRV_IMAGE_UTILS_MAJOR_VERSION; }
int32_t GetMinorVersion(void) { return QRV_IMAGE_UTILS_MINOR_VERSION; }
int32_t GetBugfixVersion(void) { return QRV_IMAGE_UTILS_BUGFIX_VERSION; }

}  // extern "C"
