// Test helper: the names a loop numbers ("P0", "P1", ...).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ostravix {

// Appended rather than written "P" + std::to_string(n): GCC 12 at -O3 inlines that
// concatenation's insert at the front and warns (-Wrestrict) of an overlap that cannot
// happen.
inline std::string NumberedName(std::string_view Prefix, int64_t Number) {
  std::string name(Prefix);
  name += std::to_string(Number);
  return name;
}

}  // namespace ostravix
