// Reading one line at a time from a text or a byte buffer. A line ends at CR LF, a lone CR,
// a lone LF or the end. Positions and counts are in bytes.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/base/types.h"

namespace ostravix {

// The line starting at the 1-based position from (0 or less means 1): line gets its
// characters, and the result counts them plus the one CR and then the one LF that end it,
// so from + result is where the next line starts. -1 for an empty text; a position past
// the end gives an empty line and 0.
int ReadTextLine(std::string_view text, int from, String& line);

// The first line of the len bytes, as ReadTextLine; -1 for no buffer or len 0 or less.
int ReadBufferLine(const uint8_t* buffer, int len, AnsiString& line);
// The same, the 8-bit line converted from Windows-1252 to UTF-8.
int ReadBufferLine(const uint8_t* buffer, int len, String& line);

}  // namespace ostravix
