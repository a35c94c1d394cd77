// Small text helpers over UTF-8 String values.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/base/types.h"

namespace ostravix {

// Without the leading and trailing characters up to U+0020 (blanks and control
// characters): the original's Trim. Bytes of multi-byte UTF-8 characters are never cut.
std::string_view TrimView(std::string_view text);
inline String Trim(std::string_view text) { return String(TrimView(text)); }

// Equal ignoring case, for letters of every script (not only A-Z): the comparison of
// key/value keys and listed values. Bytes that are not valid UTF-8 compare as themselves.
bool SameTextLocale(std::string_view a, std::string_view b);

// A hash that agrees with SameTextLocale: texts it finds equal hash alike (the code points
// after its case folding are hashed, so spellings of different byte lengths agree too).
size_t HashTextLocale(std::string_view text);

// Hash and equality functors for unordered containers keyed by names that peers spell in
// any script.
struct TextLocaleHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return HashTextLocale(s); }
};
struct TextLocaleEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return SameTextLocale(a, b); }
};

// Three-way order (<0, 0, >0) that agrees with SameTextLocale: code points compared after the
// same case folding, a prefix first. The order of sorted lists of names that ignore case.
int CompareTextLocale(std::string_view a, std::string_view b);

// The trimmed path with a trailing "/" (added when missing); an all-blank path is returned
// unchanged.
String IncludeTrailingDelimiter(std::string_view path);

}  // namespace ostravix
