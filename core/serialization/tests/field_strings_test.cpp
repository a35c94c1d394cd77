/*
 * Tests the packed string list format, in which each item is written as its length in UTF-16
 * units, a dash, then its text. It also tests the readers that unpack, count and look up keys in
 * such text. Each table of cases runs under SCOPED_TRACE, so a failing case names itself.
 */
#include "core/serialization/field_strings.h"

#include <gtest/gtest.h>

namespace ostravix {
namespace {

TEST(FieldStrings, PackCountsUtf16UnitsAndLeavesOutEmptyStrings) {
  struct Case {
    TStringArray strings;
    const char* packed;
  };
  // Worked example: "AB:12" is 5 units and "x" is 1, giving "5-AB:121-x". A dash inside an item,
  // as in "1-2", needs no escape because the length alone decides where the item ends.
  const Case cases[] = {
      {{"AB:12", "x"}, "5-AB:121-x"},
      {{"abc", "", "de"}, "3-abc2-de"},
      {{"ção"}, "3-ção"},                  // 3 units in 5 bytes
      {{"a\xF0\x9F\x98\x80"}, "3-a\xF0\x9F\x98\x80"},  // an emoji is a surrogate pair: 2 units
      {{"1-2", "-"}, "3-1-21--"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.packed);
    EXPECT_EQ(PackStringList(c.strings), c.packed);
    // Empty strings are not written, so the round trip gives back the input without them.
    TStringArray expected;
    for (const String& s : c.strings) {
      if (!s.empty()) expected.push_back(s);
    }
    EXPECT_EQ(UnpackStringList(PackStringList(c.strings)), expected);
  }
}

TEST(FieldStrings, ReadingStopsAtTheFirstLengthThatIsNotANumber) {
  struct Case {
    const char* text;
    TStringArray items;
  };
  // A length must be plain decimal digits that fit an Integer, with no sign or space. The first
  // bad length ends reading and keeps the items already read. A zero length gives an empty item,
  // and an item cut short by the end of the text still counts.
  const Case cases[] = {
      {"3-abc2-de", {"abc", "de"}},
      {"3-abcX-de", {"abc"}},
      {"3-abc2-detrailing", {"abc", "de"}},  // no "-" after the last item
      {"-abc", {}},                          // empty length
      {"+3-abc", {}},
      {" 3-abc", {}},
      {"5-ab", {"ab"}},                      // cut short by the end
      {"0-2-ab", {"", "ab"}},
      {"2-ção", {"çã"}},
      {"1-\xF0\x9F\x98\x80", {""}},          // half a surrogate pair is not taken
      {"99999999999-a", {}},                 // beyond Integer range
      {"2147483647-a", {"a"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(UnpackStringList(c.text), c.items);
    // The count must agree with the unpacked items in every case, the truncated and malformed ones
    // included.
    EXPECT_EQ(PackedStringCount(c.text), static_cast<int>(c.items.size()));
  }
}

TEST(FieldStrings, UnpackCopiesAtMostTheRoomGiven) {
  String room[2];
  // The text holds three items but there is room for two, so the result is the number copied, not
  // the number in the text.
  EXPECT_EQ(UnpackStringList("1-a1-b1-c", room), 2);
  EXPECT_EQ(room[1], "b");
  EXPECT_EQ(UnpackStringList("1-z", std::span<String>()), 0);
}

TEST(FieldStrings, KeyLookupIgnoresCaseButHasKeyDoesNot) {
  EXPECT_EQ(PackedListGetValue("6-NAME:x", "name"), "x");
  // GetValue matches the key ignoring case while HasKey compares it exactly, so the same text
  // answers the two differently.
  EXPECT_FALSE(PackedListHasKey("6-NAME:x", "name"));
  EXPECT_TRUE(PackedListHasKey("6-NAME:x", "NAME"));

  const String packed = PackStringList(TStringArray{"ID:7", "Name:cão:2", "Empty:", "Name:second"});
  EXPECT_EQ(PackedListGetValue(packed, "name"), "cão:2");  // the first item of the key
  EXPECT_EQ(PackedListGetValue(packed, "Empty"), "");
  EXPECT_TRUE(PackedListHasKey(packed, "Empty"));
  EXPECT_EQ(PackedListGetValue(packed, "Nam"), "");          // a key is followed by ":"
  EXPECT_FALSE(PackedListHasKey(packed, "Missing"));
  EXPECT_EQ(StringArrayGetValue(TStringArray{"a:1", "A:2"}, "A"), "1");
}

TEST(FieldStrings, SeveralKeysAreLookedUpInOnePassAsTheOneKeyLookupFindsThem) {
  const String packed = PackStringList(TStringArray{"ID:7", "Name:cão:2", "Empty:", "Name:second", "x", "nam:e"});
  constexpr std::string_view kKeys[] = {"name", "Empty", "Nam", "Missing", "ID"};
  // The one-pass lookup returns one view per key, in key order. Here "Nam" finds "e" from "nam:e"
  // ignoring case, while "Name:" items do not match it.
  const std::vector<std::string_view> values = PackedListGetValues(packed, kKeys);
  ASSERT_EQ(values.size(), std::size(kKeys));
  for (size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(kKeys[i]);
    EXPECT_EQ(values[i], PackedListGetValue(packed, kKeys[i]));
    // Views into the text, not copies.
    if (!values[i].empty()) {
      EXPECT_TRUE(values[i].data() >= packed.data() && values[i].data() < packed.data() + packed.size());
    }
  }
  // An empty key list gives an empty result, whatever the text.
  EXPECT_TRUE(PackedListGetValues(packed, {}).empty());
}

}  // namespace
}  // namespace ostravix
