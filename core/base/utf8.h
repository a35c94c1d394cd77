// UTF-8 checks and conversions. Text from peers may be any bytes; String values are kept
// valid UTF-8 so that a bad value never corrupts what is sent on later.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ostravix {

bool IsValidUtf8(std::string_view s);

// The text with every ill-formed sequence replaced by U+FFFD, the way a UTF-8 decoder that
// substitutes does (one replacement per maximal ill-formed subpart).
std::string SanitizeUtf8(std::string_view s);

// Length of valid UTF-8 text in UTF-16 code units: what the original's string lengths count.
size_t Utf16Length(std::string_view utf8);

// The longest prefix of valid UTF-8 text that is at most max_units UTF-16 units long
// (never splitting a surrogate pair).
std::string_view Utf16Prefix(std::string_view utf8, size_t max_units);

// The code point of the sequence at utf8[pos], moving pos past it. A byte that does not
// start a well-formed sequence moves pos by one and yields kInvalidUtf8Base + the byte, a
// value no code point has, so such bytes still compare as themselves.
inline constexpr uint32_t kInvalidUtf8Base = 0x110000;
uint32_t DecodeUtf8(std::string_view utf8, size_t& pos);

// UTF-16 text (as outside libraries hand it over) as UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);
// UTF-8 text as UTF-16; each ill-formed byte becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);

}  // namespace ostravix
