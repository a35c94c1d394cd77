/*
 * Collects an old list's numbered entries in one walk over its items, stopping once every number
 * from 1 to count has a value.
 */
#include "core/serialization/field_string_lookup.h"

#include "core/base/legacy_numbers.h"

namespace ostravix {
namespace {

// k for a key prefix + k; 0 for any other key.
int32_t EntryNumber(std::string_view key, std::string_view prefix) {
  if (key.size() <= prefix.size() || !TextEquals(key.substr(0, prefix.size()), prefix)) return 0;
  const std::string_view digits = key.substr(prefix.size());
  // Rejects a leading zero or a sign, so for prefix REC the key REC01 answers 0, which no slot
  // uses.
  if (digits.front() < '1' || digits.front() > '9') return 0;
  int32_t k = 0;
  return TryParseLegacyInteger(digits, k) ? k : 0;
}

}  // namespace

std::vector<TPackedValue> PackedListNumberedValues(std::string_view text, std::string_view prefix, int32_t count) {
  if (count <= 0) return {};
  std::vector<TPackedValue> entries(static_cast<size_t>(count));
  int32_t missing = count;
  ForEachPackedString(text, [&](std::string_view item) {
    const auto end = field_string_detail::KeyEnd(item);
    if (!end) return true;
    const int32_t k = EntryNumber(item.substr(0, *end), prefix);
    // Only the first item of each number fills its slot; later duplicates and out-of-range numbers
    // are skipped.
    if (k >= 1 && k <= count && !entries[k - 1]) {
      entries[k - 1] = item.substr(*end + 1);
      --missing;
    }
    return missing > 0;
  });
  return entries;
}

}  // namespace ostravix
