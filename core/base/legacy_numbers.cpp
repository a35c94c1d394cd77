/*
 * Parses legacy signed 32-bit numbers that have no whitespace or prefix. The parser is wrapped as
 * a lenient form with a default, a strict form that raises EConvertError, and a bounded list
 * count. Error messages quote at most 64 characters of the text.
 */
#include "core/base/legacy_numbers.h"

#include "core/base/date_text.h"
#include "core/base/types.h"

namespace ostravix {
namespace {

// A peer's text may be long: an error message quotes only its start.
String Quoted(std::string_view text) {
  constexpr size_t kMaxQuoted = 64;
  String quoted = "'";
  quoted.append(text.substr(0, kMaxQuoted));
  quoted.append(text.size() > kMaxQuoted ? "...'" : "'");
  return quoted;
}

}  // namespace

bool TryParseLegacyInteger(std::string_view text, int32_t& value) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // A lone sign, or an empty text, is not a number.
  if (text.empty()) return false;
  // Accumulated as a magnitude, so INT32_MIN fits and nothing overflows on the way.
  const int64_t limit = negative ? int64_t{INT32_MAX} + 1 : int64_t{INT32_MAX};
  int64_t magnitude = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    magnitude = magnitude * 10 + (c - '0');
    // The check runs after every digit, so magnitude stays below 2147483648 * 10 + 10, far inside
    // int64. "-2147483648" reaches its limit 2147483648 exactly and passes; "2147483648" exceeds
    // 2147483647 and fails.
    if (magnitude > limit) return false;
  }
  value = static_cast<int32_t>(negative ? -magnitude : magnitude);
  return true;
}

int32_t LegacyIntegerOrDefault(std::string_view text, int32_t defaultValue) {
  int32_t value = defaultValue;
  TryParseLegacyInteger(text, value);
  return value;
}

int32_t LegacyStrictInteger(std::string_view text) {
  int32_t value = 0;
  if (!TryParseLegacyInteger(text, value)) throw EConvertError(Quoted(text) + " is not a valid integer value");
  return value;
}

int32_t LegacyListCount(std::string_view text) {
  const int32_t count = LegacyIntegerOrDefault(text, 0);
  if (count < 0 || count > kMaxLegacyListCount) throw EConvertError(Quoted(text) + " is not a valid list count");
  return count;
}

}  // namespace ostravix
