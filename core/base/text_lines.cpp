/*
 * Reads one line from a text or a byte buffer. Both public readers clear the output and reject
 * empty input, then pass a view to FirstLine, which splits at the first CR or LF and counts the
 * terminator. The String overload of ReadBufferLine reads the raw bytes first and then converts
 * them from Windows-1252.
 */
#include "core/base/text_lines.h"

#include "core/base/windows1252.h"

namespace ostravix {

namespace {

// The line at the start of text; the bytes it takes with its terminator.
int FirstLine(std::string_view text, std::string_view& line) {
  size_t end = text.find_first_of("\r\n");
  if (end == std::string_view::npos) end = text.size();
  line = text.substr(0, end);
  size_t used = end;
  // CR is taken before LF, so "\r\n" uses 2 bytes but "\n\r" uses only the LF, leaving the CR to
  // end an empty next line.
  if (used < text.size() && text[used] == '\r') ++used;
  if (used < text.size() && text[used] == '\n') ++used;
  return static_cast<int>(used);
}

}  // namespace

int ReadTextLine(std::string_view text, int from, String& line) {
  line.clear();
  if (text.empty()) return -1;
  // from is 1-based: from 5 on "ab\r\ncd" is index 4, the 'c'.
  const size_t start = from <= 0 ? 0 : static_cast<size_t>(from) - 1;
  // Past the end gives 0, kept apart from the -1 of an empty text.
  if (start >= text.size()) return 0;
  std::string_view found;
  const int used = FirstLine(text.substr(start), found);
  line.assign(found);
  return used;
}

int ReadBufferLine(const uint8_t* buffer, int len, AnsiString& line) {
  line.clear();
  if (buffer == nullptr || len <= 0) return -1;
  std::string_view found;
  const int used = FirstLine({reinterpret_cast<const char*>(buffer), static_cast<size_t>(len)}, found);
  line.assign(found);
  return used;
}

int ReadBufferLine(const uint8_t* buffer, int len, String& line) {
  AnsiString raw;
  const int used = ReadBufferLine(buffer, len, raw);
  line = Windows1252ToUtf8(raw);
  return used;
}

}  // namespace ostravix
