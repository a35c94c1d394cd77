/*
 * Checks splitting a key=value pair and finding a key's value in an array, in a separated list or
 * in CR LF or LF separated lines, with keys compared trimmed and ignoring case.
 */
#include "core/base/key_value.h"

#include <gtest/gtest.h>

using namespace ostravix;

namespace {

// Only the first separator splits, so the value keeps its own '=' characters; both sides are
// trimmed.
TEST(SplitKeyValueTest, SplitsAtTheFirstSeparatorAndTrims) {
  String key = "k";
  String value = "v";
  EXPECT_TRUE(SplitKeyValue(" url = http://h/?a=b ", '=', key, value));
  EXPECT_EQ(key, "url");
  EXPECT_EQ(value, "http://h/?a=b");
  EXPECT_TRUE(SplitKeyValue("=", '=', key, value));
  EXPECT_EQ(key, "");
  EXPECT_EQ(value, "");
  EXPECT_FALSE(SplitKeyValue("novalue", '=', key, value));
}

// The first matching entry wins, so "a" is found, not "b"; on failure the output value keeps what
// it held.
TEST(FindKeyValueTest, AllThreeFormsFindTheFirstMatchingKey) {
  String value;
  EXPECT_TRUE(FindKeyValue(TStringArray{"junk", "Name=a", "name=b"}, '=', "NAME", value));
  EXPECT_EQ(value, "a");
  EXPECT_TRUE(FindKeyValue("x=1; Ação = 2 ;y=3", ';', '=', "AÇÃO", value));
  EXPECT_EQ(value, "2");
  EXPECT_TRUE(FindKeyValue("HTTP/1.1 200 OK\r\nContent-Length: 12\r\nX: y", ':', "content-length", value));
  EXPECT_EQ(value, "12");
  EXPECT_TRUE(FindKeyValue("a:1\nb:2\n", ':', "b", value));
  EXPECT_EQ(value, "2");

  value = "untouched";
  EXPECT_FALSE(FindKeyValue("a:1\r\nb:2", ':', "c", value));
  EXPECT_FALSE(FindKeyValue("", ':', "c", value));
  // "a=1" is never a key, because each part is split at '=' before the key is compared.
  EXPECT_FALSE(FindKeyValue("a=1,b=2", ',', '=', "a=1", value));
  EXPECT_EQ(value, "untouched");
}

}  // namespace
