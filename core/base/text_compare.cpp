/*
 * Equality, hash and order that ignore the case of A-Z only; all three fold through AsciiLower, so
 * names that TextEquals finds equal also hash alike and compare as 0, and bytes above 0x7F pass
 * through unfolded.
 */
#include "core/base/text_compare.h"

namespace ostravix {

bool TextEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Names are nearly always written in the case they were declared in.
  if (a == b) return true;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

uint32_t HashTextNoCase(std::string_view s) {
  // Seeded with the length, then each folded byte is XORed in and multiplied by the 32-bit FNV
  // prime.
  uint32_t hash = static_cast<uint32_t>(s.size());
  for (char c : s) {
    hash ^= static_cast<uint8_t>(AsciiLower(c));
    hash *= 16777619u;
  }
  return hash;
}

int CompareText(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const auto ca = static_cast<uint8_t>(AsciiLower(a[i]));
    const auto cb = static_cast<uint8_t>(AsciiLower(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  // Equal up to the shorter length: the shorter text ("abc" against "abcd") orders first.
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace ostravix
