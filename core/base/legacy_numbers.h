// Numbers inside the old key-colon-value texts (alarm actions, presets, outputs and the
// other legacy field strings): an optional sign and decimal digits that fit 32 bits.
// Anything else ("1 ", "$1F", "0x10", "", an overflow) is not a number.
//
// Those texts come from peers and from old stored configurations, so every count read from
// them is checked against one ceiling before anything is sized by it.
#pragma once

#include <cstdint>
#include <string_view>

namespace ostravix {

// The most entries a legacy list may declare. Real lists hold a few dozen.
inline constexpr int32_t kMaxLegacyListCount = 4096;

// True, and value set, when text is a number; value untouched otherwise.
bool TryParseLegacyInteger(std::string_view text, int32_t& value);

// The number, or defaultValue when text is not one.
int32_t LegacyIntegerOrDefault(std::string_view text, int32_t defaultValue);

// The number; raises EConvertError (core/base/date_text.h) when text is not one.
int32_t LegacyStrictInteger(std::string_view text);

// A list's "CO" value: 0 when text is not a number; raises EConvertError when the count is
// negative or above kMaxLegacyListCount.
int32_t LegacyListCount(std::string_view text);

}  // namespace ostravix
