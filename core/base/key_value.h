// "Key=Value" items: splitting one, and finding the value of a key among many.
#pragma once

#include <string_view>

#include "core/base/delimited_text.h"
#include "core/base/types.h"

namespace ostravix {

// False when separator does not occur; otherwise key is the trimmed text before its first
// occurrence and value the trimmed text after it (later separators included).
bool SplitKeyValue(std::string_view text, char separator, String& key, String& value);

// The value of the first item that splits and whose key equals key ignoring case
// (SameTextLocale); False, and value untouched, when there is none.
bool FindKeyValue(const TStringArray& items, char separator, std::string_view key, String& value);
// The items are the parts of text split on delimiter (SplitToStringArray).
bool FindKeyValue(std::string_view text, char delimiter, char separator, std::string_view key, String& value);
// The items are the CR/LF lines of text (ReadTextLine).
bool FindKeyValue(std::string_view text, char separator, std::string_view key, String& value);

}  // namespace ostravix
