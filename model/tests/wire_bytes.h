// Test helper: bytes written the way wire layouts are noted, hexadecimal pairs and quoted
// text separated by spaces, so a test can pin a layout exactly as documented:
//   WireBytes(R"(01 01 00 00 00 04 "List" 09 11 00 00 00)")
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "core/base/types.h"

namespace ostravix {

inline TBytes WireBytes(std::string_view notation) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw std::invalid_argument("not a hexadecimal digit in a wire notation");
  };
  TBytes out;
  size_t i = 0;
  while (i < notation.size()) {
    const char c = notation[i];
    if (c == ' ' || c == '\n') {
      ++i;
    } else if (c == '"') {
      const size_t end = notation.find('"', i + 1);
      if (end == std::string_view::npos) throw std::invalid_argument("unterminated text in a wire notation");
      out.insert(out.end(), notation.begin() + i + 1, notation.begin() + end);
      i = end + 1;
    } else {
      if (i + 1 >= notation.size()) throw std::invalid_argument("odd hexadecimal digit in a wire notation");
      out.push_back(static_cast<uint8_t>(hex(c) << 4 | hex(notation[i + 1])));
      i += 2;
    }
  }
  return out;
}

}  // namespace ostravix
