// Base64 (RFC 4648 alphabet, "=" padding, no line breaks): 4 * ((n + 2) / 3) characters
// for n bytes. Decoding skips blanks and line breaks and accepts missing padding; any
// other character outside the alphabet, or a length no encoding has, gives an empty result.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/base/types.h"

namespace ostravix {

String BytesToBase64(std::span<const uint8_t> bytes);
TBytes Base64ToBytes(std::string_view text);

String AnsiToBase64(const AnsiString& text);
// Base64 of the text's 8-bit (Windows-1252) bytes; characters outside it become '?'.
String StringToBase64(std::string_view text);
// Base64 of the text's UTF-8 bytes.
String StringToBase64UTF8(std::string_view text);

// The decoded bytes as they are (UTF-8 in the callers' hands).
AnsiString Base64ToUTF8(std::string_view text);
// The decoded bytes as text, ill-formed UTF-8 replaced by U+FFFD.
String Base64ToUTF8String(std::string_view text);

}  // namespace ostravix
