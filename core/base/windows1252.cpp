/*
 * Converts between Windows-1252 bytes and UTF-8. Bytes 0x80-0x9F map through kHighControls and all
 * others as Latin-1; an all-ASCII text is copied with no per-byte work. Decoding into a String
 * clears it first while the Append form keeps what it held; encoding decodes UTF-8 code points and
 * writes '?' for any the code page lacks.
 */
#include "core/base/windows1252.h"

#include <cstdint>
#include <cstring>

#include "core/base/utf8.h"

namespace ostravix {

namespace {

// Characters of the bytes 0x80-0x9F; the rest of the code page equals Latin-1.
constexpr uint16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

uint32_t CharOfByte(uint8_t b) { return (b >= 0x80 && b <= 0x9F) ? kHighControls[b - 0x80] : b; }

// A linear scan of the 32 entries; of the code points 0x80-0x9F only those the table holds (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) map back, so U+0080 gives -1.
int ByteOfChar(uint32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] == cp) return 0x80 + i;
  }
  return -1;
}

// Three bytes at most suffice, since CharOfByte never yields a value above U+FFFF.
void AppendUtf8(String& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Eight bytes at a time: texts may be long (a datagram's names, 64 KB).
bool IsAscii(std::string_view text) {
  uint64_t high = 0;
  size_t i = 0;
  // Words are ORed together and the high bits tested once at the end, with no branch per byte.
  for (uint64_t word; i + 8 <= text.size(); i += 8) {
    std::memcpy(&word, text.data() + i, 8);
    high |= word;
  }
  for (; i < text.size(); ++i) high |= static_cast<uint8_t>(text[i]);
  return (high & 0x8080808080808080ull) == 0;
}

}  // namespace

String Windows1252ToUtf8(std::string_view text) {
  String out;
  Windows1252ToUtf8(text, out);
  return out;
}

void Windows1252ToUtf8(std::string_view text, String& Out) {
  Out.clear();
  AppendWindows1252ToUtf8(text, Out);
}

void AppendWindows1252ToUtf8(std::string_view text, String& Out) {
  // ASCII is the same in both; command names and most texts are nothing else.
  if (IsAscii(text)) {
    Out.append(text);
    return;
  }
  // Each input byte yields at least one output byte.
  Out.reserve(Out.size() + text.size());
  for (char c : text) AppendUtf8(Out, CharOfByte(static_cast<uint8_t>(c)));
}

AnsiString Utf8ToWindows1252(std::string_view text) {
  AnsiString out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const int b = ByteOfChar(DecodeUtf8(text, pos));
    out += static_cast<char>(b < 0 ? '?' : b);
  }
  return out;
}

}  // namespace ostravix
