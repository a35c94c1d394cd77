#include "core/base/text_helpers.h"

#include <locale.h>
#include <wctype.h>

#include <bit>
#include <cstdint>
#include <cstring>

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

constexpr uint64_t kEveryByte = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

bool IsAsciiWord(uint64_t Word) { return (Word & kHighBits) == 0; }

// Eight ASCII bytes with A-Z folded to a-z: a byte's high bit says, after the additions,
// whether it is past 'Z', and whether it is 'A' or past it.
uint64_t FoldAsciiWord(uint64_t Word) {
  if constexpr (std::endian::native == std::endian::big) Word = __builtin_bswap64(Word);
  const uint64_t pastZ = Word + (0x7F - 'Z') * kEveryByte;
  const uint64_t fromA = Word + (0x80 - 'A') * kEveryByte;
  return Word | ((fromA & ~pastZ & kHighBits) >> 2);
}

// The hash of a sequence of folded code points, whatever bytes they came from: ASCII ones
// are taken eight to a word (the first in the lowest byte), any other one on its own.
// Where a word begins depends only on the code points before it, so texts that fold alike
// hash alike, and a run of eight ASCII bytes can be taken at once.
class TFoldedHash {
public:
  bool Aligned() const { return count_ == 0; }
  void AsciiWord(uint64_t Word) { Mix(Word); }
  void Ascii(uint8_t Cp) {
    word_ |= uint64_t(Cp) << (8 * count_);
    if (++count_ == 8) Flush();
  }
  void Other(uint32_t Cp) {
    Flush();
    Mix(Cp | 0xFF00000000000000ull);  // byte 7 of no ASCII word
  }
  size_t Finish() {
    Flush();
    uint64_t h = hash_;  // splitmix64's finish
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
    return static_cast<size_t>(h ^ (h >> 31));
  }

private:
  void Flush() {
    if (count_ == 0) return;
    // A partial word is marked by a high bit just past its last byte.
    Mix(count_ == 8 ? word_ : word_ | uint64_t(0x80) << (8 * count_));
    word_ = 0;
    count_ = 0;
  }
  void Mix(uint64_t Word) {
    hash_ = (hash_ ^ Word) * 0x9E3779B97F4A7C15ull;
    hash_ ^= hash_ >> 29;
  }

  uint64_t hash_ = 14695981039346656037ull;
  uint64_t word_ = 0;
  int count_ = 0;
};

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
  TFoldedHash hash;
  for (size_t i = 0; i < text.size();) {
    uint64_t word;
    if (hash.Aligned() && text.size() - i >= 8 && (std::memcpy(&word, text.data() + i, 8), IsAsciiWord(word))) {
      hash.AsciiWord(FoldAsciiWord(word));
      i += 8;
    } else if (static_cast<unsigned char>(text[i]) < 0x80) {
      hash.Ascii(static_cast<uint8_t>(AsciiLower(text[i++])));
    } else {
      // A character may fold to an ASCII letter (KELVIN SIGN to 'k'): it is hashed as one.
      const uint32_t cp = FoldCase(DecodeUtf8(text, i));
      if (cp < 0x80) {
        hash.Ascii(static_cast<uint8_t>(cp));
      } else {
        hash.Other(cp);
      }
    }
  }
  return hash.Finish();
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
