// Field strings: a list of strings packed into one text as, for each non-empty string in
// order, its length in decimal, "-" and the string itself ('AB:12', 'x' -> '5-AB:121-x').
// Lengths count UTF-16 units, as the original's strings do ("ção" is 3). An item made of
// a key, ":" and a value is the item of that key.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/serialization/string_array.h"
#include "core/base/types.h"

namespace ostravix {

// Empty strings are left out.
String PackStringList(std::span<const String> strings);

// Reading stops at the first length that is not a decimal number (ASCII digits, at most
// 2147483647); text after the last item that holds no "-" is ignored. An item cut short by
// the end of the text is what remains of it.
int PackedStringCount(std::string_view text);
// Copies the items into strings, at most strings.size() of them; answers how many.
int UnpackStringList(std::string_view text, std::span<String> strings);
TStringArray UnpackStringList(std::string_view text);
// Calls fn with each item in order, as a view into text, while fn answers true: reads as
// UnpackStringList does without copying, for texts a peer may have inflated to millions
// of items.
void ForEachPackedString(std::string_view text, const std::function<bool(std::string_view item)>& fn);

// The text after Key + ":" of the first item that begins with it, A-Z case ignored; empty
// when there is none.
String StringArrayGetValue(std::span<const String> strings, std::string_view key);
String PackedListGetValue(std::string_view text, std::string_view key);
// The values of keys' items as PackedListGetValue finds them, in the order of keys, as views
// into text, into values (one per key; nullopt for a key without an item): one pass without
// a copy, for texts a peer may have inflated to millions of items.
void PackedListFirstValues(std::string_view text, std::span<const std::string_view> keys,
                           std::span<std::optional<std::string_view>> values);
// The same, empty for a key without an item.
std::vector<std::string_view> PackedListGetValues(std::string_view text, std::span<const std::string_view> keys);
// Whether some item begins with Key + ":", compared exactly (case-sensitive), unlike
// PackedListGetValue.
bool PackedListHasKey(std::string_view text, std::string_view key);

}  // namespace ostravix
