// Checks of the picture descriptors a caller hands over (see outside/lens_sdk.h).
#pragma once

#include <cstdint>

#include "outside/lens_sdk.h"

namespace lens_sdk {

// 3 for 24 bits, 4 for 32 bits, 0 for anything else.
uint32_t BytesPerPixel(uint32_t bits);

// Data set, sides 1..16384, |Stride| >= Width * bytesPerPixel, and every byte of the
// picture addressable without wrapping around.
bool ValidBuffer(const IMV_Buffer& buffer, uint32_t bytesPerPixel);

// Whether two valid pictures share no byte (padding between rows counts as theirs).
bool BuffersApart(const IMV_Buffer& a, const IMV_Buffer& b, uint32_t bytesPerPixel);

}  // namespace lens_sdk
