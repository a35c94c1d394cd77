/*
 * Tests the lookups that read key:value items from a packed string list, both several keys in one
 * pass and keys numbered from one into a fixed count of slots.
 */
#include "core/serialization/field_string_lookup.h"

#include <gtest/gtest.h>

namespace ostravix {
namespace {

String Pack(TStringArray items) { return PackStringList(items); }

TEST(FieldStringLookup, FirstValuesIgnoreCaseAndTakeTheFirstItemOfAKey) {
  const String text = Pack({"no colon", "na:x", "NA:y", "DE:", "NAME:z"});
  // Each key gets the first item that matches it ignoring case, so "NA" finds "x" and not "y"; a
  // key with no item gives an empty optional.
  const auto [na, de, no] = PackedListFirstValues<3>(text, {"NA", "de", "NO"});
  EXPECT_EQ(na, "x");
  EXPECT_EQ(de, "");  // present and empty
  EXPECT_FALSE(no.has_value());
}

TEST(FieldStringLookup, NumberedValuesTakeOnlyKeysSpeltAsWritersSpellThem) {
  // EV01 and EV+3 are skipped because the number must be plain digits with no sign or leading
  // zero. EV4 is past the count of 3, and the later EV1 loses to the first.
  const String text = Pack({"EV2:b", "ev1:a", "EV01:zero", "EV+3:sign", "EV4:past", "EV1:second", "EV:none"});
  const std::vector<TPackedValue> values = PackedListNumberedValues(text, "EV", 3);
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0], "a");
  EXPECT_EQ(values[1], "b");
  EXPECT_FALSE(values[2].has_value());
  EXPECT_TRUE(PackedListNumberedValues(text, "EV", 0).empty());
  EXPECT_TRUE(PackedListNumberedValues(text, "EV", -5).empty());
}

}  // namespace
}  // namespace ostravix
