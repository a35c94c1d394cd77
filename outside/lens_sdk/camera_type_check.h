// Whether a picture looks like the picture of a fisheye lens: dark corners around a
// brighter image circle.
#pragma once

#include <cstdint>

#include "outside/lens_sdk.h"

namespace lens_sdk {

// buffer is valid for bytesPerPixel (3 or 4). Means are of B, G and R over squares of a
// sixteenth of the smaller side (at least one pixel) at the four corners and the centre.
bool LooksLikeFisheye(const IMV_Buffer& buffer, uint32_t bytesPerPixel);

}  // namespace lens_sdk
