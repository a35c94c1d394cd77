/*
 * Finds a key's value among items given as a list, as delimited text, or as text lines. Every form
 * ends in MatchItem, which splits one item and compares its key ignoring case.
 */
#include "core/base/key_value.h"

#include "core/base/text_helpers.h"
#include "core/base/text_lines.h"

namespace ostravix {

namespace {

bool MatchItem(std::string_view item, char separator, std::string_view key, String& value) {
  String itemKey;
  String itemValue;
  if (!SplitKeyValue(item, separator, itemKey, itemValue) || !SameTextLocale(itemKey, key)) return false;
  // Assigned only on a match, so a search that fails leaves the caller's value as it was.
  value = std::move(itemValue);
  return true;
}

}  // namespace

bool SplitKeyValue(std::string_view text, char separator, String& key, String& value) {
  const size_t at = text.find(separator);
  if (at == std::string_view::npos) return false;
  key = Trim(text.substr(0, at));
  value = Trim(text.substr(at + 1));
  return true;
}

bool FindKeyValue(const TStringArray& items, char separator, std::string_view key, String& value) {
  for (const String& item : items) {
    if (MatchItem(item, separator, key, value)) return true;
  }
  return false;
}

bool FindKeyValue(std::string_view text, char delimiter, char separator, std::string_view key, String& value) {
  TStringArray items;
  SplitToStringArray(text, items, delimiter);
  return FindKeyValue(items, separator, key, value);
}

bool FindKeyValue(std::string_view text, char separator, std::string_view key, String& value) {
  String line;
  // from starts at 1 and advances by what ReadTextLine returns; a result of 0 or less ends the
  // search with no match.
  for (int from = 1;;) {
    const int used = ReadTextLine(text, from, line);
    if (used <= 0) return false;
    if (MatchItem(line, separator, key, value)) return true;
    from += used;
  }
}

}  // namespace ostravix
