/*
 * Packs strings into field strings and reads them back. Every reader walks the text through
 * ForEachPackedItem, which hands out each item as a view into the text for as long as its callback
 * answers true. The count, copy and lookup functions differ only in that callback. Key lookups
 * test items with StartsWithKey, ignoring case except in PackedListHasKey.
 */
#include "core/serialization/field_strings.h"

#include <algorithm>
#include <cstdint>

#include "core/base/text_compare.h"
#include "core/base/utf8.h"

namespace ostravix {
namespace {

// A length field: ASCII digits only, within Integer range; -1 otherwise.
int64_t ParseLength(std::string_view digits) {
  // At most 10 digits keeps the value below 10^10, so the int64 sum cannot overflow before the
  // INT32_MAX check; an empty field, as in "-x", ends the reading.
  if (digits.empty() || digits.size() > 10) return -1;
  int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value <= INT32_MAX ? value : -1;
}

// Calls fn(item) for each packed item in order while fn answers true.
template <class Fn>
void ForEachPackedItem(std::string_view text, Fn&& fn) {
  size_t pos = 0;
  while (true) {
    const size_t dash = text.find('-', pos);
    if (dash == std::string_view::npos) return;
    const int64_t length = ParseLength(text.substr(pos, dash - pos));
    if (length < 0) return;
    const std::string_view item = Utf16Prefix(text.substr(dash + 1), static_cast<size_t>(length));
    if (!fn(item)) return;
    // The next length starts right after the item's bytes: for "5-AB:121-x" the item "AB:12" ends
    // at 7, the next dash is at 8, and after "x" pos is 10, where no dash remains.
    pos = dash + 1 + item.size();
  }
}

bool StartsWithKey(std::string_view item, std::string_view key, bool ignoreCase) {
  // The key must be followed directly by ':', so key "AB" rejects "ABC:1" and a bare "AB" but
  // accepts "AB:" with an empty value.
  if (item.size() <= key.size() || item[key.size()] != ':') return false;
  const std::string_view head = item.substr(0, key.size());
  return ignoreCase ? TextEquals(head, key) : head == key;
}

}  // namespace

String PackStringList(std::span<const String> strings) {
  String packed;
  for (const String& s : strings) {
    if (s.empty()) continue;
    // The length counts UTF-16 units, not the bytes of s, so "ção" is written as 3.
    packed += std::to_string(Utf16Length(s));
    packed += '-';
    packed += s;
  }
  return packed;
}

int PackedStringCount(std::string_view text) {
  int count = 0;
  ForEachPackedItem(text, [&](std::string_view) {
    ++count;
    return true;
  });
  return count;
}

int UnpackStringList(std::string_view text, std::span<String> strings) {
  size_t copied = 0;
  ForEachPackedItem(text, [&](std::string_view item) {
    // Once strings is full, answering false stops the walk, and later items are not read.
    if (copied == strings.size()) return false;
    strings[copied++] = String(item);
    return true;
  });
  return static_cast<int>(copied);
}

TStringArray UnpackStringList(std::string_view text) {
  TStringArray items;
  ForEachPackedItem(text, [&](std::string_view item) {
    items.emplace_back(item);
    return true;
  });
  return items;
}

void ForEachPackedString(std::string_view text, const std::function<bool(std::string_view item)>& fn) {
  ForEachPackedItem(text, fn);
}

String StringArrayGetValue(std::span<const String> strings, std::string_view key) {
  for (const String& item : strings) {
    if (StartsWithKey(item, key, true)) return item.substr(key.size() + 1);
  }
  return {};
}

String PackedListGetValue(std::string_view text, std::string_view key) {
  return StringArrayGetValue(UnpackStringList(text), key);
}

void PackedListFirstValues(std::string_view text, std::span<const std::string_view> keys,
                           std::span<std::optional<std::string_view>> values) {
  std::fill(values.begin(), values.end(), std::nullopt);
  size_t left = keys.size();
  ForEachPackedItem(text, [&](std::string_view item) {
    for (size_t k = 0; k < keys.size(); ++k) {
      // A filled slot is skipped, so the first matching item wins for each key; left reaches zero
      // once every slot is filled, and that stops the walk early.
      if (values[k] || !StartsWithKey(item, keys[k], true)) continue;
      values[k] = item.substr(keys[k].size() + 1);
      --left;
    }
    return left > 0;
  });
}

std::vector<std::string_view> PackedListGetValues(std::string_view text, std::span<const std::string_view> keys) {
  std::vector<std::optional<std::string_view>> found(keys.size());
  PackedListFirstValues(text, keys, found);
  std::vector<std::string_view> values(keys.size());
  for (size_t k = 0; k < keys.size(); ++k) values[k] = found[k].value_or(std::string_view());
  return values;
}

bool PackedListHasKey(std::string_view text, std::string_view key) {
  bool found = false;
  ForEachPackedItem(text, [&](std::string_view item) {
    found = StartsWithKey(item, key, false);
    return !found;
  });
  return found;
}

}  // namespace ostravix
