/*
 * Round-trips text with two-, three- and four-byte characters through UTF-16, and checks that lone
 * surrogates and ill-formed bytes become U+FFFD.
 */
#include "core/base/utf8.h"

#include <gtest/gtest.h>

namespace ostravix {
namespace {

TEST(Utf8Test, Utf16ConversionsRoundTripEveryPlane) {
  const std::string text = "Português \xE2\x82\xAC \xF0\x9F\x98\x80";  // euro sign, emoji
  const std::u16string wide = Utf8ToUtf16(text);
  EXPECT_EQ(wide, u"Português € \U0001F600");
  // The emoji takes two UTF-16 units, so Utf16Length must count it twice to match.
  EXPECT_EQ(wide.size(), Utf16Length(text));
  EXPECT_EQ(Utf16ToUtf8(wide), text);
}

TEST(Utf8Test, BrokenInputBecomesReplacementCharacters) {
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"a"), "\xEF\xBF\xBD" "a");
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
  EXPECT_EQ(Utf8ToUtf16("a\xFF" "b"), u"a\uFFFDb");
  EXPECT_EQ(Utf16ToUtf8(u""), "");
}

}  // namespace
}  // namespace ostravix
