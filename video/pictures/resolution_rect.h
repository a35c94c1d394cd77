// TResolutionRect: a rectangle given against a reference picture size, and its parameter
// block: Integer "RWI" (the width), Integer "RHE" (the height) and Bytes "RCT" (the
// rectangle's own field-list block: Left, Top, Right, Bottom, TopLeft, BottomRight).
#pragma once

#include <cstdint>
#include <span>

#include "core/serialization/geometry.h"
#include "core/base/types.h"

namespace ostravix {

struct TResolutionRect {
  int32_t Width = 0;
  int32_t Height = 0;
  TRect Rect;

  friend bool operator==(const TResolutionRect&, const TResolutionRect&) = default;
};

// The parameter block as bytes; empty when it cannot be made.
TBytes SerializeResolutionRect(const TResolutionRect& R);

// Clears R, then reads it: a missing width or height reads as 0, a missing rectangle as
// the cleared one, and bytes that are no parameter block read as an empty block (True, all
// zero). True when the rectangle was read; false, keeping what was read before, when the
// rectangle's block lacks a side.
bool DeserializeResolutionRect(TResolutionRect& R, std::span<const uint8_t> Data);

}  // namespace ostravix
