/*
 * Checks Base64 encoding and decoding: the standard test vectors round-trip, decoding skips line
 * breaks, spaces and missing padding but gives an empty result on any stray character or misplaced
 * padding, and the text helpers differ in which bytes they encode and how they decode invalid
 * UTF-8.
 */
#include "core/base/base64.h"

#include <gtest/gtest.h>

using namespace ostravix;

namespace {

// Views the characters as bytes without copying; because each case is a const char*, its
// string_view stops at the first NUL, so no case can hold a zero byte.
std::span<const uint8_t> Span(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

TEST(Base64Test, StandardVectors) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xFB\xFF", "+/8="},
  };
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(BytesToBase64(Span(plain)), encoded);
    const TBytes back = Base64ToBytes(encoded);
    EXPECT_EQ(std::string(back.begin(), back.end()), plain);
  }
}

// "Zm9vY" and "Z" fail because one leftover character cannot carry a whole byte, and "Zg==Zg=="
// fails because padding is only allowed at the end.
TEST(Base64Test, DecodingToleratesBreaksAndMissingPaddingButNotJunk) {
  EXPECT_EQ(Base64ToBytes("Zm9v\r\nYmE"), (TBytes{'f', 'o', 'o', 'b', 'a'}));
  EXPECT_EQ(Base64ToBytes(" Zg = = "), (TBytes{'f'}));
  for (const char* bad : {"Zm9v!", "Zg==Zg==", "Z", "Zm9vY", "Zg===", "Zm-v"}) {
    EXPECT_TRUE(Base64ToBytes(bad).empty()) << bad;
  }
}

TEST(Base64Test, TextForms) {
  EXPECT_EQ(AnsiToBase64(AnsiString("\xE7")), "5w==");
  EXPECT_EQ(StringToBase64("ç"), "5w==");           // the 8-bit byte
  EXPECT_EQ(StringToBase64UTF8("ç"), "w6c=");       // the UTF-8 bytes
  EXPECT_EQ(Base64ToUTF8("w6c="), AnsiString("\xC3\xA7"));
  EXPECT_EQ(Base64ToUTF8String("w6c="), "ç");
  EXPECT_EQ(Base64ToUTF8String("5w=="), "\xEF\xBF\xBD");  // not UTF-8: replaced
}

}  // namespace
