// Splitting of delimited texts ("a, b, c") into trimmed parts. The delimiter is one ASCII
// character, so it never matches inside a multi-byte UTF-8 character.
#pragma once

#include <string_view>
#include <vector>

#include "core/base/types.h"

namespace ostravix {

using TStringArray = std::vector<String>;

// 0 for an all-blank text; otherwise the delimiters in the trimmed text, plus 1 unless it
// ends with one. So "a,,b" has 3 parts and "a,b," has 2.
int CountDelimitedParts(std::string_view text, char delimiter);

// Replaces parts with the trimmed parts of the text (empty parts between two delimiters
// included, a trailing delimiter adding none); the number of parts.
int SplitToStringArray(std::string_view text, TStringArray& parts, char delimiter);

// Whether some part, trimmed, equals value, trimmed, ignoring case (SameTextLocale).
bool StringArrayContains(const TStringArray& parts, std::string_view value);

bool DelimitedListContains(std::string_view text, std::string_view value, char delimiter);

}  // namespace ostravix
