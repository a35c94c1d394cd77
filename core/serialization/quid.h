// TQUID: the 16-byte object identifier, laid out as a GUID (a 32-bit number, two 16-bit
// numbers, then 8 bytes; the numbers little-endian). Its text is the GUID's without braces:
// 36 characters, lower-case hexadecimal, 8-4-4-4-12. Hand-written codecs carry the 16
// stored bytes; field lists carry the text.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "core/base/types.h"

namespace ostravix {

struct TQUID {
  static constexpr size_t kTextLength = 36;

  // The stored bytes, in memory order.
  std::array<uint8_t, 16> Data{};

  static TQUID Empty() { return {}; }
  void Clear() { Data.fill(0); }
  bool IsEmpty() const;
  friend bool operator==(const TQUID&, const TQUID&) = default;

  String ToString() const;
  // Clears, then reads the text. False unless it is exactly 36 characters with "-" at the
  // four group boundaries and hexadecimal digits (either case) elsewhere; reading stops at
  // the first character that breaks this and keeps the bytes completed before it.
  bool FromString(std::string_view text);
  // The identifier of a text, whatever FromString answered.
  static TQUID CreateNew(std::string_view text);

  TBytes ToBytes() const;
  // False, and the identifier unchanged, unless bytes holds exactly 16 bytes.
  bool FromBytes(std::span<const uint8_t> bytes);
};

}  // namespace ostravix

template <>
struct std::hash<ostravix::TQUID> {
  size_t operator()(const ostravix::TQUID& q) const noexcept;
};
