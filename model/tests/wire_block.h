// Test helper: a parameter block written byte by byte from the wire layout, independent of
// the block class, so tests pin the exact bytes a peer sees:
//   version 1 | count (int32 LE) | per entry: name length (1) | name | type id (1) |
//   value length (uint32 LE) | value (little-endian)
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/base/types.h"

namespace ostravix {

class WireBlock {
public:
  WireBlock& Integer(std::string_view name, int32_t v) { return Fixed(name, 1, v); }
  WireBlock& Cardinal(std::string_view name, uint32_t v) { return Fixed(name, 2, v); }
  WireBlock& Int64(std::string_view name, int64_t v) { return Fixed(name, 3, v); }
  WireBlock& Double(std::string_view name, double v) { return Fixed(name, 4, v); }
  WireBlock& DateTime(std::string_view name, double v) { return Fixed(name, 5, v); }
  WireBlock& Boolean(std::string_view name, bool v) { return Fixed(name, 6, static_cast<uint8_t>(v ? 1 : 0)); }
  WireBlock& String(std::string_view name, std::string_view v) { return Entry(name, 8, v.data(), v.size()); }
  WireBlock& Bytes(std::string_view name, const TBytes& v) {
    return Entry(name, 9, reinterpret_cast<const char*>(v.data()), v.size());
  }
  WireBlock& Single(std::string_view name, float v) { return Fixed(name, 10, v); }

  TBytes Build() const {
    std::string head(1, '\x01');
    AppendLittleEndian(head, static_cast<uint32_t>(count_));
    // The bytes grow in a string and go into the TBytes sized once: a TBytes grown a piece
    // at a time of known sizes leads GCC's -O3 into reallocation paths it cannot rule out,
    // where it warns of overflows (-Wstringop-overflow) that never happen.
    TBytes out(head.size() + entries_.size());
    std::memcpy(out.data(), head.data(), head.size());
    if (!entries_.empty()) std::memcpy(out.data() + head.size(), entries_.data(), entries_.size());
    return out;
  }

private:
  template <class T>
  WireBlock& Fixed(std::string_view name, uint8_t type, T v) {
    char raw[sizeof(T)];
    std::memcpy(raw, &v, sizeof(T));  // the test machine is little-endian, as the wire is
    return Entry(name, type, raw, sizeof(T));
  }

  WireBlock& Entry(std::string_view name, uint8_t type, const char* value, size_t size) {
    entries_ += static_cast<char>(name.size());
    entries_ += name;
    entries_ += static_cast<char>(type);
    AppendLittleEndian(entries_, static_cast<uint32_t>(size));
    entries_.append(value, size);
    ++count_;
    return *this;
  }

  static void AppendLittleEndian(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
  }

  std::string entries_;  // the entries' bytes as they go on the wire
  int count_ = 0;
};

}  // namespace ostravix
