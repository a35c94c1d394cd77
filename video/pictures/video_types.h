// Small types shared by the decoders, the encoders and the image helpers.
#pragma once

#include <cstdint>

namespace ostravix {

// What a decode produced: a picture, nothing yet (the data was taken), or a failure.
enum TDecodeResult : uint8_t { drOK = 0, drNotEnoughData = 1, drFailed = 2 };

// The row order of a bitmap: bottom-up bitmaps have a positive height, top-down bitmaps a
// negative one.
enum TBitmapOrientation : uint8_t { boBottomUp = 0, boTopDown = 1 };

}  // namespace ostravix
