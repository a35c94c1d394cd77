// The choice of a JPEG decoder's DCT scale. libjpeg can decode a picture at 1/2, 1/4 or
// 1/8 of its size for little more than the entropy decoding, which is most of the saving
// when the picture is only going to be shrunk further: an analytics engine sees just the
// picture resampled to its own size.
#pragma once

#include <cstdint>

namespace ostravix {

// A side of Size pixels at 1/Denominator, rounded up as libjpeg rounds its scaled output.
constexpr int32_t JPEGScaledSize(int32_t Size, int32_t Denominator) { return (Size + Denominator - 1) / Denominator; }

// The largest denominator among 8, 4, 2 whose scaled picture of Width x Height is still at
// least MinWidth x MinHeight in both directions; 1 when none is, or when either minimum is
// 0 or less (no hint: the full picture).
int32_t ChooseJPEGScaleDenominator(int32_t Width, int32_t Height, int32_t MinWidth, int32_t MinHeight);

}  // namespace ostravix
