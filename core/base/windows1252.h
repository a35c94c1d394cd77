// Conversions between UTF-8 text and 8-bit Windows-1252 text, the code page of the
// original's 8-bit strings.
#pragma once

#include <string_view>

#include "core/base/types.h"

namespace ostravix {

// Every byte becomes its character (the five unassigned bytes their C1 controls).
String Windows1252ToUtf8(std::string_view text);
// The same into Out, whose storage is kept where it suffices: for a text decoded again and
// again, such as each received frame's command name.
void Windows1252ToUtf8(std::string_view text, String& Out);
// The same appended to Out.
void AppendWindows1252ToUtf8(std::string_view text, String& Out);

// Characters outside the code page, and bytes that are not valid UTF-8, become '?'.
AnsiString Utf8ToWindows1252(std::string_view text);

}  // namespace ostravix
