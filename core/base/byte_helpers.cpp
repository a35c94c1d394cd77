/*
 * Finds a text pattern inside a raw byte buffer by viewing the buffer as a string_view.
 */
#include "core/base/byte_helpers.h"

namespace ostravix {

int FindBytes(const uint8_t* buffer, int len, std::string_view pattern) {
  // A null buffer also answers -1, and a negative len fails the size test.
  if (buffer == nullptr || pattern.empty() || len < static_cast<int64_t>(pattern.size())) return -1;
  const std::string_view haystack(reinterpret_cast<const char*>(buffer), static_cast<size_t>(len));
  const size_t at = haystack.find(pattern);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

}  // namespace ostravix
