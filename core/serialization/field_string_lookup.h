// Lookups in field strings (field_strings.h) that walk the text once and copy nothing: a
// text inflated from a peer's few bytes may hold millions of items, and looking each key up
// with PackedListGetValue would read it once per key.
//
// An item's key is the text before its first colon; keys compare with A-Z case ignored and
// the first item of a key wins. For keys without a colon this finds the same items as
// PackedListGetValue. The values returned are views into the text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/base/text_compare.h"
#include "core/serialization/field_strings.h"

namespace ostravix {

using TPackedValue = std::optional<std::string_view>;

namespace field_string_detail {

// The end of an item's key: its first colon; none for an item without one.
inline std::optional<size_t> KeyEnd(std::string_view item) {
  const size_t colon = item.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  return colon;
}

}  // namespace field_string_detail

// The values of the first items of the given keys, in the keys' order; nullopt for a key
// without an item.
template <size_t N>
std::array<TPackedValue, N> PackedListFirstValues(std::string_view text,
                                                  const std::array<std::string_view, N>& keys) {
  std::array<TPackedValue, N> values;
  PackedListFirstValues(text, keys, values);
  return values;
}

// The numbered entries of an old list: for k = 1 ... count, at index k - 1, the value of the
// first item whose key is prefix followed by k as writers spell it (no sign, no leading
// zero, so "REC01" never answers for "REC1"). The caller bounds count before calling, since
// the answer is sized by it; a count of 0 or below answers none.
std::vector<TPackedValue> PackedListNumberedValues(std::string_view text, std::string_view prefix, int32_t count);

}  // namespace ostravix
