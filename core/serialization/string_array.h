// TSerializableStringArray: an array of strings that travels as its own block:
// Integer "Count", then String "Item<i>" for i from 0 to Count - 1.
#pragma once

#include <cstdint>
#include <span>

#include "core/base/delimited_text.h"
#include "core/base/types.h"

namespace ostravix {

struct TSerializableStringArray {
  TStringArray Strings;

  void Clear() { Strings.clear(); }
  int Count() const { return static_cast<int>(Strings.size()); }
  bool operator==(const TSerializableStringArray&) const = default;

  TBytes Serialize() const;
  // False, and the array unchanged, when the bytes do not parse or "Count" is out of the
  // block's bounds. Otherwise True: the array takes "Count" entries (0 when absent), each
  // missing or mistyped item empty.
  bool Deserialize(std::span<const uint8_t> data);
};

}  // namespace ostravix
