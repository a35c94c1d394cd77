/*
 * Converts bytes to Base64 text and back. Encoding packs each three bytes into four alphabet
 * characters, and decoding looks each character up in a 256-entry table and gathers 6 bits at a
 * time. The string wrappers only choose which bytes go in or how the decoded bytes come out.
 */
#include "core/base/base64.h"

#include <array>

#include "core/base/utf8.h"
#include "core/base/windows1252.h"

namespace ostravix {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr int8_t kSkip = -2;
constexpr int8_t kBad = -1;

// Every byte starts as kBad, then the 64 alphabet characters get their index and space, tab, CR
// and LF get kSkip; '=' stays kBad here because the decoder handles it before the lookup.
constexpr std::array<int8_t, 256> MakeDecodeTable() {
  std::array<int8_t, 256> table{};
  for (auto& v : table) v = kBad;
  for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
  for (char c : {' ', '\t', '\r', '\n'}) table[static_cast<uint8_t>(c)] = kSkip;
  return table;
}
constexpr auto kDecode = MakeDecodeTable();

std::span<const uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

String BytesToBase64(std::span<const uint8_t> bytes) {
  String out;
  // Whole groups of four: 5 bytes give (5 + 2) / 3 * 4 = 8 characters.
  out.resize((bytes.size() + 2) / 3 * 4);
  char* p = out.data();
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
    *p++ = kAlphabet[v >> 18];
    *p++ = kAlphabet[(v >> 12) & 63];
    *p++ = kAlphabet[(v >> 6) & 63];
    *p++ = kAlphabet[v & 63];
  }
  const size_t rest = bytes.size() - i;
  if (rest != 0) {
    // A tail of one byte yields two characters and "==", and a tail of two bytes yields three
    // characters and one "=".
    const uint32_t v = (uint32_t(bytes[i]) << 16) | (rest == 2 ? uint32_t(bytes[i + 1]) << 8 : 0);
    *p++ = kAlphabet[v >> 18];
    *p++ = kAlphabet[(v >> 12) & 63];
    *p++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    *p++ = '=';
  }
  return out;
}

TBytes Base64ToBytes(std::string_view text) {
  TBytes out;
  out.reserve(text.size() / 4 * 3 + 3);
  uint32_t acc = 0;
  int bits = 0;
  size_t padding = 0;
  for (char c : text) {
    if (c == '=') {
      ++padding;
      continue;
    }
    const int8_t v = kDecode[static_cast<uint8_t>(c)];
    if (v == kSkip) continue;
    // Any alphabet character after an '=' makes the whole text invalid.
    if (v == kBad || padding != 0) return {};
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    // Example: characters with values 19, 22 and 4 emit bytes 77 and 97 and leave 2 zero bits,
    // which are dropped.
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(acc >> bits));
      acc &= (1u << bits) - 1;
    }
  }
  // 6 leftover bits (one character of a group) or more than two "=" end no encoding.
  if (bits == 6 || padding > 2) return {};
  return out;
}

String AnsiToBase64(const AnsiString& text) { return BytesToBase64(AsBytes(text)); }

String StringToBase64(std::string_view text) { return AnsiToBase64(Utf8ToWindows1252(text)); }

String StringToBase64UTF8(std::string_view text) { return BytesToBase64(AsBytes(text)); }

AnsiString Base64ToUTF8(std::string_view text) {
  const TBytes bytes = Base64ToBytes(text);
  return AnsiString(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

String Base64ToUTF8String(std::string_view text) { return SanitizeUtf8(Base64ToUTF8(text)); }

}  // namespace ostravix
