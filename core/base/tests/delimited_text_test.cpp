/*
 * Checks splitting a separated list into trimmed parts, counting those parts, and searching the
 * parts for a value while ignoring case.
 */
#include "core/base/delimited_text.h"

#include <gtest/gtest.h>

using namespace ostravix;

namespace {

struct SplitCase {
  const char* text;
  TStringArray parts;
};

TEST(DelimitedTextTest, CountAndSplitAgree) {
  // An empty or all-blank text has no parts and a trailing separator adds none, yet a lone
  // separator yields one empty part and a leading one yields an empty first part.
  const SplitCase cases[] = {
      {"a,,b", {"a", "", "b"}},
      {"a,b,", {"a", "b"}},
      {"  ", {}},
      {"", {}},
      {" a , b ", {"a", "b"}},
      {",", {""}},
      {",a", {"", "a"}},
      {"única, Ação ,x", {"única", "Ação", "x"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Starting with a stale entry shows that the split replaces the array's contents instead of
    // appending to them.
    TStringArray parts{"stale"};
    EXPECT_EQ(SplitToStringArray(c.text, parts, ','), static_cast<int>(c.parts.size()));
    EXPECT_EQ(parts, c.parts);
    EXPECT_EQ(CountDelimitedParts(c.text, ','), static_cast<int>(c.parts.size()));
  }
}

// Case is ignored for accented letters too, the searched value is trimmed as the parts are, and an
// empty array holds nothing, not even the empty string.
TEST(DelimitedTextTest, ContainsComparesTrimmedIgnoringCase) {
  EXPECT_TRUE(DelimitedListContains("H264; MJPEG ;MPEG4", " mjpeg", ';'));
  EXPECT_TRUE(DelimitedListContains("açÃo;b", "AÇão ", ';'));
  EXPECT_FALSE(DelimitedListContains("H264;MJPEG", "MPEG", ';'));
  EXPECT_TRUE(DelimitedListContains("a,,b", "", ','));  // the empty part between two commas
  EXPECT_FALSE(StringArrayContains({}, ""));
}

}  // namespace
