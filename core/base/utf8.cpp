/*
 * Validates, repairs and converts UTF-8. SequenceLength decides whether a well-formed sequence
 * starts at a byte and underlies validation, UTF-16 counting, prefix cutting and decoding;
 * IllFormedLength sizes the span that one U+FFFD stands for when sanitizing. DecodeUtf8 yields
 * code points, or kInvalidUtf8Base plus the byte, which Utf8ToUtf16 turns into U+FFFD; AppendUtf8
 * and the surrogate tests serve the UTF-16 to UTF-8 direction.
 */
#include "core/base/utf8.h"

#include <cstdint>

namespace ostravix {
namespace {

// Length of the well-formed sequence starting at s[i], or 0 when it is ill-formed.
// Follows the Unicode table of well-formed byte sequences (no overlongs, no surrogates).
size_t SequenceLength(std::string_view s, size_t i) {
  const auto b0 = static_cast<uint8_t>(s[i]);
  if (b0 < 0x80) return 1;
  // at gives -1 past the end, which fails every range test, so a sequence cut off by the end is
  // ill-formed and nothing is read beyond the text.
  auto at = [&](size_t k) -> int { return i + k < s.size() ? static_cast<uint8_t>(s[i + k]) : -1; };
  auto cont = [](int b) { return b >= 0x80 && b <= 0xBF; };
  // C0 and C1 are left out because they could only encode overlong forms of ASCII.
  if (b0 >= 0xC2 && b0 <= 0xDF) return cont(at(1)) ? 2 : 0;
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    const int b1 = at(1);
    // After E0 the second byte must be A0 or more to rule out overlong forms; after ED it must be
    // 9F or less to rule out the surrogates D800-DFFF.
    const int lo = b0 == 0xE0 ? 0xA0 : 0x80;
    const int hi = b0 == 0xED ? 0x9F : 0xBF;
    if (b1 < lo || b1 > hi) return 0;
    return cont(at(2)) ? 3 : 0;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    const int b1 = at(1);
    // After F0 at least 90 rules out overlong forms; after F4 at most 8F keeps code points at or
    // below U+10FFFF.
    const int lo = b0 == 0xF0 ? 0x90 : 0x80;
    const int hi = b0 == 0xF4 ? 0x8F : 0xBF;
    if (b1 < lo || b1 > hi) return 0;
    return cont(at(2)) && cont(at(3)) ? 4 : 0;
  }
  return 0;
}

// Bytes of the maximal ill-formed subpart at s[i] (at least 1), for U+FFFD substitution.
size_t IllFormedLength(std::string_view s, size_t i) {
  size_t n = 1;
  // Grows up to 4 bytes while each next byte keeps the prefix valid: "\xE2\x82" then 'a' gives 2,
  // one replacement for both, while "\xE0\x80" stops at 1 since 80 is below A0.
  while (i + n < s.size() && n < 4) {
    // Extend while the prefix could still be the start of a well-formed sequence.
    std::string_view probe = s.substr(i, n + 1);
    const auto b0 = static_cast<uint8_t>(probe[0]);
    const auto bn = static_cast<uint8_t>(probe[n]);
    bool ok;
    if (n == 1) {
      int lo = 0x80, hi = 0xBF;
      if (b0 == 0xE0) lo = 0xA0;
      if (b0 == 0xED) hi = 0x9F;
      if (b0 == 0xF0) lo = 0x90;
      if (b0 == 0xF4) hi = 0x8F;
      ok = b0 >= 0xC2 && b0 <= 0xF4 && bn >= lo && bn <= hi;
    } else {
      ok = bn >= 0x80 && bn <= 0xBF;
    }
    if (!ok) break;
    ++n;
  }
  return n;
}

}  // namespace

bool IsValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const size_t n = SequenceLength(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string SanitizeUtf8(std::string_view s) {
  if (IsValidUtf8(s)) return std::string(s);
  std::string out;
  // The extra 8 leaves room for a few three-byte replacements.
  out.reserve(s.size() + 8);
  for (size_t i = 0; i < s.size();) {
    const size_t n = SequenceLength(s, i);
    if (n != 0) {
      out.append(s.substr(i, n));
      i += n;
    } else {
      out.append("\xEF\xBF\xBD");
      // Skipping the maximal subpart makes a truncated three-byte sequence one U+FFFD rather than
      // two.
      i += IllFormedLength(s, i);
    }
  }
  return out;
}

size_t Utf16Length(std::string_view utf8) {
  size_t units = 0;
  for (size_t i = 0; i < utf8.size();) {
    const size_t n = SequenceLength(utf8, i);
    // Counted per byte, as DecodeUtf8 and so Utf8ToUtf16 replace each ill-formed byte separately.
    if (n == 0) {
      ++units;  // an ill-formed byte decodes to one U+FFFD
      ++i;
      continue;
    }
    units += n == 4 ? 2 : 1;
    i += n;
  }
  return units;
}

std::string_view Utf16Prefix(std::string_view utf8, size_t max_units) {
  size_t units = 0;
  size_t i = 0;
  while (i < utf8.size()) {
    size_t n = SequenceLength(utf8, i);
    const size_t u = n == 4 ? 2 : 1;
    // An ill-formed byte counts as one unit and one byte, as in Utf16Length.
    if (n == 0) n = 1;
    // A four-byte character needing two units that do not both fit is left out whole, so no
    // surrogate pair is split.
    if (units + u > max_units) break;
    units += u;
    i += n;
  }
  return utf8.substr(0, i);
}

uint32_t DecodeUtf8(std::string_view utf8, size_t& pos) {
  const auto b0 = static_cast<uint8_t>(utf8[pos]);
  const size_t n = SequenceLength(utf8, pos);
  if (n == 0) {
    ++pos;
    // Bytes 0x80-0xFF give 0x110080-0x1100FF, above every code point, so they order after all
    // valid text and among themselves by byte value.
    return kInvalidUtf8Base + b0;
  }
  // Indexed by the sequence length, the mask keeps the lead byte's payload bits: 7, 5, 4 or 3.
  static constexpr uint8_t kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  uint32_t cp = b0 & kLeadMask[n];
  // E2 82 AC: 0x2, then (0x2 << 6) | 0x02 = 0x82, then (0x82 << 6) | 0x2C = 0x20AC.
  for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<uint8_t>(utf8[pos + k]) & 0x3F);
  pos += n;
  return cp;
}

namespace {

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

constexpr uint32_t kReplacementCharacter = 0xFFFD;

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    const char16_t u = utf16[i];
    // Only a high surrogate followed by a low one forms a pair: D83D DE00 gives 0x10000 + (0x3D <<
    // 10) + 0x200 = 0x1F600.
    if (IsHighSurrogate(u) && i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1])) {
      AppendUtf8(out, 0x10000 + ((uint32_t(u) - 0xD800) << 10) + (uint32_t(utf16[i + 1]) - 0xDC00));
      ++i;
    } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
      AppendUtf8(out, kReplacementCharacter);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (size_t pos = 0; pos < utf8.size();) {
    uint32_t cp = DecodeUtf8(utf8, pos);
    // Each ill-formed byte becomes one U+FFFD.
    if (cp >= kInvalidUtf8Base) cp = kReplacementCharacter;
    if (cp >= 0x10000) {
      // 0x1F600 - 0x10000 = 0xF600; its top ten bits 0x3D give D83D and its low ten bits 0x200
      // give DE00.
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

}  // namespace ostravix
