/*
 * Tests the string array, which travels as a block holding an integer Count and one string per
 * index under Item0, Item1 and so on. Loading is lenient about items: a missing or mistyped item
 * reads as empty, and a missing Count gives an empty array. It is strict about the block and the
 * count: bytes that do not parse, or a Count that is negative or beyond the block, fail.
 */
#include "core/serialization/string_array.h"

#include <gtest/gtest.h>

#include "core/serialization/comm_params.h"
#include "core/tests/block_of.h"

namespace ostravix {
namespace {

TEST(StringArray, WritesCountThenItemsFromZero) {
  TSerializableStringArray a{.Strings = {"x", "ção"}};
  const TBytes expected = {
      1, 3, 0, 0, 0,
      5, 'C', 'o', 'u', 'n', 't', 1, 4, 0, 0, 0, 2, 0, 0, 0,
      5, 'I', 't', 'e', 'm', '0', 8, 1, 0, 0, 0, 'x',
      5, 'I', 't', 'e', 'm', '1', 8, 5, 0, 0, 0, 0xC3, 0xA7, 0xC3, 0xA3, 'o',
  };
  EXPECT_EQ(a.Serialize(), expected);
  TSerializableStringArray b;
  ASSERT_TRUE(b.Deserialize(expected));
  EXPECT_EQ(b.Strings, a.Strings);
}

TEST(StringArray, LoadResults) {
  struct Case {
    const char* name;
    TBytes data;
    bool ok;
    TStringArray strings;
  };
  // Every case starts from old, so failed cases show the strings left untouched and successful
  // ones show them replaced.
  const TStringArray old = {"old"};
  const Case cases[] = {
      {"not a block", {1, 2, 3}, false, old},
      {"empty bytes", {}, false, old},
      {"no Count", BlockOf([&](TCommParams& p) { p.CreateStringParam("Item0", "a"); }), true, {}},
      {"missing item reads empty",
       BlockOf([&](TCommParams& p) { p.CreateIntegerParam("Count", 2); p.CreateStringParam("Item1", "b"); }), true, {"", "b"}},
      {"mistyped item reads empty",
       BlockOf([&](TCommParams& p) { p.CreateIntegerParam("Count", 1); p.CreateIntegerParam("Item0", 5); }), true, {""}},
      {"Count beyond the block", BlockOf([&](TCommParams& p) { p.CreateIntegerParam("Count", 2); }), false, old},
      {"huge Count", BlockOf([&](TCommParams& p) { p.CreateIntegerParam("Count", 0x7fffffff); }), false, old},
      {"negative Count", BlockOf([&](TCommParams& p) { p.CreateIntegerParam("Count", -1); }), false, old},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSerializableStringArray a{.Strings = old};
    EXPECT_EQ(a.Deserialize(c.data), c.ok);
    EXPECT_EQ(a.Strings, c.strings);
  }
}

}  // namespace
}  // namespace ostravix
