// The image-utility library "QRV32ImageUtils.dll" (ours: outside/image_utils.h): resizes
// of 24-bit pictures and YUV 4:2:0 conversions. Gated only when it tells its version:
// major 1, minor 2 on.
#pragma once

#include "outside/image_utils.h"
#include "video/libraries/library_binding.h"

namespace ostravix {

#define QRV_IMAGE_UTILS_ENTRIES(X)              \
  X(TResizeRGB24, ResizeRGB24Nearest)           \
  X(TResizeRGB24, ResizeRGB24Linear)            \
  X(TConvertYUV420, ConvertYUV420ToBGR)         \
  X(TConvertYUV420, ConvertYUV420ToRGB)         \
  X(TConvertYCbCr420, ConvertYCbCr420ToBGR)     \
  X(TConvertYCbCr420, ConvertYCbCr420ToRGB)     \
  QRV_VERSION_ENTRIES(X)

struct TImageUtilsEntries {
  QRV_ENTRY_LIST(QRV_IMAGE_UTILS_ENTRIES)
};
using TImageUtilsLibrary = TLibraryBinding<TImageUtilsEntries>;

extern const TLibrarySpec<TImageUtilsEntries> kImageUtilsSpec;

TImageUtilsLibrary& ImageUtilsLibrary();
bool ImageUtilsLoaded();

}  // namespace ostravix
