// The weave of a picture whose two interlaced fields arrive stacked (first field in the
// upper half of memory, second in the lower) back into one full frame.
#pragma once

#include "platform/fast_dib.h"

namespace ostravix {

class TFrameInterlacing {
public:
  // Weaves Bitmap in place, in memory-row order: memory row 2k takes scanline k and row
  // 2k + 1 takes scanline Half + k (Half = rows / 2); with an odd row count the last row
  // takes scanline Half again and the last scanline is dropped. The work bitmap is kept
  // between frames and resized only when the geometry changes.
  void Interlace(TFastDIB& Bitmap);

private:
  TFastDIB WorkBitmap;
};

}  // namespace ostravix
