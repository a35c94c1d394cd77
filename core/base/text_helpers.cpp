#include "core/base/text_helpers.h"

#include <locale.h>
#include <wctype.h>

#include <cstdint>

#include "core/base/text_compare.h"
#include "core/base/utf8.h"

namespace ostravix {

namespace {

constexpr bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// glibc's C.UTF-8 locale carries Unicode case mappings whatever the process locale is.
locale_t CaseLocale() {
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
  return locale;
}

uint32_t FoldCase(uint32_t cp) {
  if (cp < 0x80) return static_cast<uint8_t>(AsciiLower(static_cast<char>(cp)));
  const locale_t locale = CaseLocale();
  if (cp >= kInvalidUtf8Base || locale == locale_t(0)) return cp;
  return static_cast<uint32_t>(towlower_l(static_cast<wint_t>(cp), locale));
}

}  // namespace

std::string_view TrimView(std::string_view text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && IsTrimmed(text[first])) ++first;
  while (last > first && IsTrimmed(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// Names are looked up per frame (a session's for each of its frames): the same bytes
// need no folding.
bool SameTextLocale(std::string_view a, std::string_view b) { return a == b || CompareTextLocale(a, b) == 0; }

size_t HashTextLocale(std::string_view text) {
  uint64_t hash = 14695981039346656037ull;  // FNV-1a over the folded code points
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    uint32_t cp;
    if (byte < 0x80) {
      cp = static_cast<uint8_t>(AsciiLower(text[i++]));
    } else {
      cp = FoldCase(DecodeUtf8(text, i));
    }
    hash = (hash ^ cp) * 1099511628211ull;
  }
  return static_cast<size_t>(hash);
}

int CompareTextLocale(std::string_view a, std::string_view b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    uint32_t ca;
    uint32_t cb;
    if (static_cast<unsigned char>(a[i]) < 0x80 && static_cast<unsigned char>(b[j]) < 0x80) {
      // ASCII on both sides, as names mostly are: folded without decoding.
      ca = static_cast<uint8_t>(AsciiLower(a[i++]));
      cb = static_cast<uint8_t>(AsciiLower(b[j++]));
    } else {
      ca = FoldCase(DecodeUtf8(a, i));
      cb = FoldCase(DecodeUtf8(b, j));
    }
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (i == a.size() && j == b.size()) return 0;
  return i == a.size() ? -1 : 1;
}

String IncludeTrailingDelimiter(std::string_view path) {
  const std::string_view trimmed = TrimView(path);
  if (trimmed.empty()) return String(path);
  String result(trimmed);
  if (result.back() != '/') result += '/';
  return result;
}

}  // namespace ostravix
