#include "core/base/text_helpers.h"

#include <gtest/gtest.h>

#include "core/base/windows1252.h"

using namespace ostravix;

namespace {

TEST(TrimTest, CutsEveryCharacterUpToSpaceOnBothEndsOnly) {
  EXPECT_EQ(Trim(" \t\r\n\x01 a b \x1F\x7F \x0B"), "a b \x1F\x7F");
  EXPECT_EQ(Trim("\xC2\xA0x\xC2\xA0"), "\xC2\xA0x\xC2\xA0");  // U+00A0 is above U+0020
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim(""), "");
}

TEST(SameTextLocaleTest, IgnoresCaseOfEveryScript) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"Camera", "CAMERA", true},
      {"Ação", "AÇÃO", true},
      {"Ωμέγα", "ΩΜΈΓΑ", true},
      {"Москва", "МОСКВА", true},
      {"abc", "abd", false},
      {"abc", "abcd", false},
      {"é", "e", false},
      {"\xFF", "\xFF", true},  // invalid bytes compare as themselves
      {"\xFF", "\xFE", false},
      {"", "", true},
  };
  for (const auto& c : cases) EXPECT_EQ(SameTextLocale(c.a, c.b), c.same) << c.a << " / " << c.b;
}

TEST(IncludeTrailingDelimiterTest, TrimsAndAddsOneSlash) {
  EXPECT_EQ(IncludeTrailingDelimiter(" /opt/ostravix "), "/opt/ostravix/");
  EXPECT_EQ(IncludeTrailingDelimiter("/opt/"), "/opt/");
  EXPECT_EQ(IncludeTrailingDelimiter("  "), "  ");
}

TEST(Windows1252Test, ConvertsBothWays) {
  EXPECT_EQ(Windows1252ToUtf8("a\x80\xE7\x81\xFF"), "a€ç\xC2\x81ÿ");
  EXPECT_EQ(Utf8ToWindows1252("a€çÿ"), AnsiString("a\x80\xE7\xFF"));
  EXPECT_EQ(Utf8ToWindows1252("Ω\xFFx"), AnsiString("??x"));
}

}  // namespace
