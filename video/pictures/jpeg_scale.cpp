/*
 * Tries the denominators from the strongest shrink down, so the first one meeting both minimums is
 * the largest.
 */
#include "video/pictures/jpeg_scale.h"

#include <initializer_list>

namespace ostravix {

int32_t ChooseJPEGScaleDenominator(int32_t Width, int32_t Height, int32_t MinWidth, int32_t MinHeight) {
  if (MinWidth <= 0 || MinHeight <= 0) return 1;
  for (int32_t denominator : {8, 4, 2}) {
    if (JPEGScaledSize(Width, denominator) >= MinWidth && JPEGScaledSize(Height, denominator) >= MinHeight) {
      return denominator;
    }
  }
  return 1;
}

}  // namespace ostravix
