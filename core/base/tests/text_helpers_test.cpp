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
      {"\u212A", "k", true},  // KELVIN SIGN folds to a one-byte letter
      // Long enough to be hashed eight letters at a time, with the words falling at other
      // bytes in each spelling.
      {"Camera Kitchen Entrance 01", "cAMERA kITCHEN eNTRANCE 01", true},
      {"Camera \u212Aitchen Entrance 01 and the yard", "camera kitchen entrance 01 AND THE YARD", true},
      {"Ab\u212Acdefghijklmno", "abkCDEFGHIJKLMNO", true},
      {"Produção Análise Câmera Norte", "PRODUÇÃO ANÁLISE CÂMERA NORTE", true},
      {"Camera Kitchen Entrance 01", "Camera Kitchen Entrance 02", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(SameTextLocale(c.a, c.b), c.same);
    // The hash of a hashed look-up agrees with the comparison.
    if (c.same) {
      EXPECT_EQ(HashTextLocale(c.a), HashTextLocale(c.b));
    }
  }
  EXPECT_NE(HashTextLocale("Cam1"), HashTextLocale("Cam2"));
  EXPECT_NE(HashTextLocale("Camera Kitchen Entrance 01"), HashTextLocale("Camera Kitchen Entrance 02"));
  // A word of eight letters and a shorter one are told apart, whatever their bytes.
  EXPECT_NE(HashTextLocale(std::string("abcdefg") + '\0'), HashTextLocale("abcdefg"));
}

TEST(CompareTextLocaleTest, OrdersFoldedCodePointsAndAgreesWithSameTextLocale) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  const Case cases[] = {
      {"Produção", "PRODUÇÃO", 0},
      {"écluse", "Élan", -1},  // 'c' before 'l' once folded, though 'É' is a lower byte than 'é'
      {"Zeta", "alpha", 1},
      {"zeta", "Écluse", -1},  // code point order: 'z' before 'é'
      {"abc", "ABCD", -1},     // a prefix comes first
      {"", "", 0},
      {"\xFF", "\xFE", 1},     // invalid bytes order as themselves, after every code point
      {"\xFE", "\xC3\xBF", 1},
  };
  const auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(sign(CompareTextLocale(c.a, c.b)), c.order);
    EXPECT_EQ(sign(CompareTextLocale(c.b, c.a)), -c.order);
    EXPECT_EQ(SameTextLocale(c.a, c.b), c.order == 0);
  }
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

TEST(Windows1252Test, DecodingIntoAStringReplacesWhatItHeld) {
  String out = "a much longer text than either name below";
  Windows1252ToUtf8("TCommCommandAnalyticsPong", out);
  EXPECT_EQ(out, "TCommCommandAnalyticsPong");
  Windows1252ToUtf8("C\xE2mera", out);
  EXPECT_EQ(out, "Câmera");
}

}  // namespace
