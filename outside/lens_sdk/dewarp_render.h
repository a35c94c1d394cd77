// Renders an output picture from an input picture through a sampling map.
#pragma once

#include <vector>

#include "outside/lens_sdk.h"
#include "outside/lens_sdk/dewarp_map.h"

namespace lens_sdk {

// The map was built for these pictures' sizes, bytesPerPixel (3 or 4) and filtering.
void RenderDewarp(const std::vector<Sample>& map, const IMV_Buffer& input, const IMV_Buffer& output,
                  uint32_t bytesPerPixel, bool bilinear);

}  // namespace lens_sdk
