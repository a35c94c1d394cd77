// The JPEG pictures of events: a bitmap encoded through the JPEG codec library's encoder
// at a chosen size.
#pragma once

#include <cstdint>

#include "core/base/types.h"
#include "core/threading/buffer.h"
#include "platform/fast_dib.h"

namespace ostravix {

// The JPEG of the bitmap through the JPEG codec library's encoder, written into Buffer (its
// content replaced), at Width x Height (each 0 or less: the bitmap's own), fitted into that
// size keeping the aspect ratio when asked, at Quality. False when the library is absent or
// the encoding fails.
bool EncodeBitmapJPEGToBuffer(const TFastDIB& Bitmap, TBuffer& Buffer, int32_t Width, int32_t Height,
                              bool KeepAspectRatio, int32_t Quality);
// The same into a byte array, which is left unchanged on failure.
bool EncodeBitmapJPEG(const TFastDIB& Bitmap, TBytes& Data, int32_t Width, int32_t Height, bool KeepAspectRatio,
                      int32_t Quality);

}  // namespace ostravix
