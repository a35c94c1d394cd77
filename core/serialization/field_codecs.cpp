/*
 * Saves and loads a char16_t field as a string parameter. Save encodes the one UTF-16 unit as one
 * to three UTF-8 bytes and sends any surrogate as U+FFFD. Load decodes only the first character of
 * the stored text, and for a character above U+FFFF keeps just its high surrogate.
 */
#include "core/serialization/field_codecs.h"

#include "core/base/utf8.h"

namespace ostravix {
namespace {

String Utf16UnitToUtf8(char16_t unit) {
  uint32_t cp = unit;
  if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;  // half a pair has no UTF-8 form
  String out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // Two bytes cover U+0080 to U+07FF: 0x00E9 becomes 0xC3 (0xC0 | 0xE9 >> 6), then 0xA9 (0x80 |
    // 0x29).
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// The first UTF-16 unit of valid UTF-8 text (the high surrogate of a pair); 0 when empty.
char16_t FirstUtf16Unit(std::string_view text) {
  if (text.empty()) return 0;
  const auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(text[i])); };
  const uint32_t b0 = b(0);
  if (b0 < 0x80) return static_cast<char16_t>(b0);
  if (b0 < 0xE0) return static_cast<char16_t>((b0 & 0x1F) << 6 | (b(1) & 0x3F));
  if (b0 < 0xF0) return static_cast<char16_t>((b0 & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F));
  const uint32_t cp = (b0 & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
  // Four-byte text: U+1F600 gives (0x1F600 - 0x10000) >> 10 = 0x3D, so the answer is 0xD83D.
  return static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
}

}  // namespace

void TFieldCodec<char16_t>::Save(TCommParams& p, std::string_view name, const char16_t& v,
                                 const TUnsupportedFieldTypeProc&) {
  p.CreateStringParam(name, Utf16UnitToUtf8(v));
}

// An empty string loads as NUL, and any characters after the first are dropped.
void TFieldCodec<char16_t>::Load(TCommParams& p, std::string_view name, char16_t& v,
                                 const TUnsupportedFieldTypeProc&) {
  // String parameters always hold valid UTF-8.
  v = FirstUtf16Unit(p.ReadStringParam(name, true));
}

}  // namespace ostravix
