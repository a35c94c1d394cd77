// Test helper: a distinct, recognisable identifier whose stored bytes count up from first.
#pragma once

#include <cstdint>

#include "core/serialization/quid.h"

namespace ostravix {

inline TQUID SequentialQUID(uint8_t first) {
  TQUID id;
  for (size_t i = 0; i < id.Data.size(); ++i) id.Data[i] = static_cast<uint8_t>(first + i);
  return id;
}

}  // namespace ostravix
