// Resizes of raw 24-bit pictures (no row reordering). Arguments are checked by the callers:
// both pictures non-empty, row lengths long enough for the widths.
#pragma once

#include <cstddef>
#include <cstdint>

namespace image_utils {

struct BgrPicture {
  uint8_t* pixels;  // first pixel of memory row 0
  ptrdiff_t rowLength;
  int width, height;
};

void ResizeNearestBgr(const BgrPicture& src, const BgrPicture& dest);
// Bilinear at pixel centres: each destination row blends its two source rows first, then
// interpolates across the blended row.
void ResizeLinearBgr(const BgrPicture& src, const BgrPicture& dest);

}  // namespace image_utils
