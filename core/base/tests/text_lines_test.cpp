/*
 * Tests of line reading and byte helpers: ReadTextLine across CR LF, lone CR and lone LF, and from
 * positions before, at and past the end; ReadBufferLine on raw bytes, on converted text and on no
 * buffer; FindBytes, which reports only whole patterns inside the given length; and small helpers
 * such as MoveBytes on overlapping ranges. Each line case checks both the count returned and the
 * line written.
 */
#include "core/base/text_lines.h"

#include <gtest/gtest.h>

#include "core/base/byte_helpers.h"

using namespace ostravix;

namespace {

struct LineCase {
  const char* text;
  int from;
  const char* line;
  int result;
};

// "ab\n\rcd" from 1 gives 3 because CR is taken only before LF; from 4 the lone CR then ends an
// empty line of 1 byte.
TEST(ReadTextLineTest, EachLineEndIsTakenOnce) {
  const LineCase cases[] = {
      {"ab\r\ncd", 1, "ab", 4},   {"ab\r\ncd", 5, "cd", 2},  {"ab\r\ncd", 0, "ab", 4},
      {"ab\r\ncd", -3, "ab", 4},  {"ab\rcd", 1, "ab", 3},    {"ab\ncd", 1, "ab", 3},
      {"ab\n\rcd", 1, "ab", 3},   {"ab\n\rcd", 4, "", 1},    {"\r\n", 1, "", 2},
      {"ab", 3, "", 0},           {"ab", 99, "", 0},         {"", 1, "", -1},
  };
  for (const auto& c : cases) {
    // Starting from "stale" shows the line is cleared even when the result is 0 or -1.
    String line = "stale";
    EXPECT_EQ(ReadTextLine(c.text, c.from, line), c.result) << c.text << " from " << c.from;
    EXPECT_EQ(line, c.line) << c.text << " from " << c.from;
  }
}

TEST(ReadBufferLineTest, ReadsTheFirstLineOfBytes) {
  const uint8_t bytes[] = {'G', 'E', 'T', 0xE7, '\r', '\n', 'x'};
  AnsiString raw;
  // 6 is the four text bytes plus CR and LF; 'x' is left for the next read.
  EXPECT_EQ(ReadBufferLine(bytes, sizeof bytes, raw), 6);
  EXPECT_EQ(raw, AnsiString("GET\xE7"));
  String text;
  EXPECT_EQ(ReadBufferLine(bytes, sizeof bytes, text), 6);
  EXPECT_EQ(text, "GETç");
  EXPECT_EQ(ReadBufferLine(bytes, 0, raw), -1);
  EXPECT_EQ(ReadBufferLine(nullptr, 5, raw), -1);
}

TEST(FindBytesTest, FindsWholePatternsOnly) {
  const uint8_t bytes[] = {0xFF, 0xD8, 0xFF, 0xD9, 0, 'a', 'b'};
  EXPECT_EQ(FindBytes(bytes, sizeof bytes, "\xFF\xD9"), 2);
  EXPECT_EQ(FindBytes(bytes, sizeof bytes, std::string_view("\0ab", 3)), 4);
  // With len 6 only 'a' lies in range, so "ab" is not found.
  EXPECT_EQ(FindBytes(bytes, 6, "ab"), -1);  // only partly inside len
  EXPECT_EQ(FindBytes(bytes, sizeof bytes, ""), -1);
  EXPECT_EQ(FindBytes(bytes, 1, "\xFF\xD8"), -1);
  EXPECT_EQ(FindBytes(bytes, -1, "a"), -1);
}

TEST(ByteHelpersTest, SmallHelpers) {
  // The test expects 3 MiB less one byte to give 2, so whole megabytes are counted.
  EXPECT_EQ(BytesToMegabytes(3 * 1024 * 1024 - 1), 2);
  uint8_t buf[6] = {1, 2, 3, 4, 5, 6};
  MoveBytes(buf, buf + 2, 4);  // overlapping
  EXPECT_TRUE(BytesMatch(buf, "\x01\x02\x01\x02\x03\x04", 6));
  FillBytes(buf, 3, 0xAA);
  EXPECT_TRUE(BytesMatch(buf, "\xAA\xAA\xAA\x02", 4));
  EXPECT_FALSE(BytesMatch(buf, "\xAA\xAB", 2));
  EXPECT_EQ(AnsiStringToBytes(AnsiString("\xE7z")), (TBytes{0xE7, 'z'}));
}

}  // namespace
