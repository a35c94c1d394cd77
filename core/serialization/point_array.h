// Point arrays as a block: Integer "CO" = the number of points, then for each point i from 1
// (one-based) the Bytes "PT<i>" holding the point's field-list block ("X", "Y").
#pragma once

#include <cstdint>
#include <span>

#include "core/serialization/geometry.h"
#include "core/base/types.h"

namespace ostravix {

// Empty bytes when the block could not be made.
TBytes SerializePointArray(const TPointArray& points);

// True with points unchanged when "CO" is absent or not an Integer (bytes that do not parse
// hold no "CO"). False with points unchanged when "CO" is out of the block's bounds. Otherwise
// points takes "CO" zeroed entries and loads "PT1", "PT2", ... in turn; the first that is
// missing or fails to load ends the walk with False, leaving the rest zero.
bool DeserializePointArray(std::span<const uint8_t> data, TPointArray& points);

}  // namespace ostravix
