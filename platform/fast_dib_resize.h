// Picture resizes between TFastDIBs, the graphics pack's routines that the image helpers
// fall back on when the image-utility library is absent.
//
// Both scale src's whole picture onto dest's whole picture at dest's current size and bit
// count, in picture coordinates (row order is converted as in TFastDIB::Draw); 8-bit
// pictures go through src's palette when dest is 24-bit, 24-bit pictures become grey in an
// 8-bit dest, and 8-bit into 8-bit keeps the indices. Sampling is pixel-centre aligned. An
// empty src or dest, or
// src and dest being one bitmap, leaves dest as it is.
#pragma once

#include "platform/fast_dib.h"

namespace ostravix {

void ResizeNearest(const TFastDIB& src, TFastDIB& dest);
void ResizeBilinear(const TFastDIB& src, TFastDIB& dest);

}  // namespace ostravix
