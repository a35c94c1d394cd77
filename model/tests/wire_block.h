// Test helper: a parameter block written byte by byte from the wire layout, independent of
// the block class, so tests pin the exact bytes a peer sees:
//   version 1 | count (int32 LE) | per entry: name length (1) | name | type id (1) |
//   value length (uint32 LE) | value (little-endian)
#pragma once

#include <cstdint>
#include <cstring>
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
  WireBlock& String(std::string_view name, std::string_view v) {
    return Entry(name, 8, reinterpret_cast<const uint8_t*>(v.data()), v.size());
  }
  WireBlock& Bytes(std::string_view name, const TBytes& v) { return Entry(name, 9, v.data(), v.size()); }
  WireBlock& Single(std::string_view name, float v) { return Fixed(name, 10, v); }

  TBytes Build() const {
    TBytes out{1};
    AppendLittleEndian(out, static_cast<uint32_t>(count_));
    out.insert(out.end(), entries_.begin(), entries_.end());
    return out;
  }

private:
  template <class T>
  WireBlock& Fixed(std::string_view name, uint8_t type, T v) {
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &v, sizeof(T));  // the test machine is little-endian, as the wire is
    return Entry(name, type, raw, sizeof(T));
  }

  WireBlock& Entry(std::string_view name, uint8_t type, const uint8_t* value, size_t size) {
    entries_.push_back(static_cast<uint8_t>(name.size()));
    entries_.insert(entries_.end(), name.begin(), name.end());
    entries_.push_back(type);
    AppendLittleEndian(entries_, static_cast<uint32_t>(size));
    entries_.insert(entries_.end(), value, value + size);
    ++count_;
    return *this;
  }

  static void AppendLittleEndian(TBytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }

  TBytes entries_;
  int count_ = 0;
};

}  // namespace ostravix
