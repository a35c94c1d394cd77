/*
 * Splits a delimited text into trimmed parts and answers whether a value is among them. The
 * counter sizes the split's vector up front, and the lookup splits first and then compares each
 * part ignoring case.
 */
#include "core/base/delimited_text.h"

#include <algorithm>

#include "core/base/text_helpers.h"

namespace ostravix {

int CountDelimitedParts(std::string_view text, char delimiter) {
  const std::string_view trimmed = TrimView(text);
  if (trimmed.empty()) return 0;
  const auto delimiters = static_cast<int>(std::count(trimmed.begin(), trimmed.end(), delimiter));
  // A trailing delimiter opens no part: "a,b," has two delimiters and ends with one, so 2; "a,,b"
  // has two and ends with a letter, so 3.
  return trimmed.back() == delimiter ? delimiters : delimiters + 1;
}

int SplitToStringArray(std::string_view text, TStringArray& parts, char delimiter) {
  const std::string_view trimmed = TrimView(text);
  parts.clear();
  parts.reserve(static_cast<size_t>(CountDelimitedParts(trimmed, delimiter)));
  size_t start = 0;
  for (size_t i = 0; i < trimmed.size(); ++i) {
    if (trimmed[i] == delimiter) {
      parts.push_back(Trim(trimmed.substr(start, i - start)));
      start = i + 1;
    }
  }
  // The last part is added only when text follows the last delimiter, which keeps the result equal
  // to CountDelimitedParts.
  if (start < trimmed.size()) parts.push_back(Trim(trimmed.substr(start)));
  return static_cast<int>(parts.size());
}

bool StringArrayContains(const TStringArray& parts, std::string_view value) {
  const std::string_view wanted = TrimView(value);
  return std::any_of(parts.begin(), parts.end(),
                     [&](const String& part) { return SameTextLocale(TrimView(part), wanted); });
}

bool DelimitedListContains(std::string_view text, std::string_view value, char delimiter) {
  TStringArray parts;
  SplitToStringArray(text, parts, delimiter);
  return StringArrayContains(parts, value);
}

}  // namespace ostravix
