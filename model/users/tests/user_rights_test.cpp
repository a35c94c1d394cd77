/*
 * Tests the legacy rights text and the extended-info records built on it. The text is a packed
 * string list: each item is written as its length, a dash and its text. A CO item holds the count,
 * and items REC1 to RECn are each a packed list of RT, OD and ON. The compressed form is that text
 * deflated and then Base64 encoded. A reader table pins failures, counting, key matching and the
 * count ceiling. Further tests pin the extended-info item keys, the order items are read in, and
 * case-insensitive sorting of the lists.
 */
#include "model/users/user_rights.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/compression.h"
#include "core/base/text_helpers.h"
#include "core/serialization/field_strings.h"
#include "core/tests/numbered_name.h"
#include "core/base/legacy_numbers.h"
#include "model/tests/wire_block.h"

namespace ostravix {
namespace {

using TRights = std::vector<TSystemObjectRightsData>;

String Pack(std::vector<String> items) { return PackStringList(items); }

// One "REC<k>" item of the legacy text.
String Entry(int k, const String& rt, const String& od, const String& on) {
  // Entry(1, "1", "a", "b") gives "REC1:4-RT:14-OD:a4-ON:b", which is 23 characters once it is
  // packed as an item.
  return "REC" + std::to_string(k) + ":" + Pack({"RT:" + rt, "OD:" + od, "ON:" + on});
}

TEST(LegacyRightsTextTest, WritesTheExactText) {
  // An empty list is the single 4-character item "CO:0". For one maps entry, "CO:1" is followed by
  // the 23-character REC1 item (5+6+6+6), with urMaps written as RT 1.
  EXPECT_EQ(SystemObjectsRightsToText({}, false), "4-CO:0");
  const TRights maps = {{urMaps, "a", "b"}};
  EXPECT_EQ(SystemObjectsRightsToText(maps, false), "4-CO:123-REC1:4-RT:14-OD:a4-ON:b");
  // Lengths count UTF-16 units: "ON:Câmera" is 9 of them in 10 bytes.
  const TRights camera = {{urCameraLiveView, "q", "Câmera"}};
  // The outer length 28 also counts UTF-16 units: 5 + 6 + 6 + 11.
  EXPECT_EQ(SystemObjectsRightsToText(camera, false), "4-CO:128-REC1:4-RT:64-OD:q9-ON:Câmera");
  // The compressed form is the same text, deflated and in Base64.
  EXPECT_EQ(DecompressTextFromBase64(SystemObjectsRightsToText(maps, true)), "4-CO:123-REC1:4-RT:14-OD:a4-ON:b");
}

TEST(LegacyRightsTextTest, ReadsBackWhatItWrites) {
  // The round trip covers commas, non-ASCII names and an empty urNone entry. Each read starts from
  // a stale entry, showing that the reader replaces the vector rather than appending to it.
  const TRights rights = {{urMaps, "a", "b"}, {urOperationalMaps, "q1,q2", "Câmera, Portão"}, {urNone, "", ""}};
  for (bool compress : {false, true}) {
    SCOPED_TRACE(compress);
    TRights read = {{urWebPages, "stale", ""}};
    EXPECT_TRUE(TextToSystemObjectsRights(SystemObjectsRightsToText(rights, compress), read, compress));
    EXPECT_EQ(read, rights);

    TRights none = {{urWebPages, "stale", ""}};
    EXPECT_TRUE(TextToSystemObjectsRights(SystemObjectsRightsToText({}, compress), none, compress));
    EXPECT_TRUE(none.empty());
  }
}

// Each case starts from a stale entry. The vector is sized to the count first, then REC1 onward
// are read in order until one fails, and the rest stay default. RT must be plain decimal and keeps
// its low byte (257 gives 1, urMaps). Keys match ignoring A-Z case, with exact digits, and the
// first duplicate wins. A missing or non-numeric CO counts 0. A negative count, or one past the
// ceiling, fails with an empty vector. With decompression, input that is not Base64 or not zlib
// reads as an empty text.
TEST(LegacyRightsTextTest, ReaderTable) {
  struct Case {
    const char* name;
    String text;
    bool decompress;
    bool reads;
    TRights rights;
  };
  const Case cases[] = {
      {"a missing entry leaves it and the rest empty", Pack({"CO:2", Entry(1, "1", "a", "b")}), false, false,
       {{urMaps, "a", "b"}, {}}},
      {"RT not a number", Pack({"CO:1", Entry(1, "x", "a", "b")}), false, false, {{}}},
      {"RT with a trailing blank", Pack({"CO:1", Entry(1, "1 ", "a", "b")}), false, false, {{}}},
      {"RT in hexadecimal", Pack({"CO:1", Entry(1, "$1F", "a", "b")}), false, false, {{}}},
      {"RT keeps its low byte", Pack({"CO:1", Entry(1, "257", "a", "b")}), false, true, {{urMaps, "a", "b"}}},
      {"an entry after a failed one is not read",
       Pack({"CO:3", Entry(1, "1", "a", "b"), Entry(2, "x", "c", "d"), Entry(3, "2", "e", "f")}), false, false,
       {{urMaps, "a", "b"}, {}, {}}},
      {"an empty entry fails", Pack({"CO:1", "REC1:"}), false, false, {{}}},
      {"CO that is not a number counts 0", Pack({"CO:abc", Entry(1, "1", "a", "b")}), false, true, {}},
      {"no CO counts 0", Pack({Entry(1, "1", "a", "b")}), false, true, {}},
      {"REC10 never answers for REC1", Pack({"CO:1", Entry(10, "1", "a", "b")}), false, false, {{}}},
      {"REC01 never answers for REC1", Pack({"CO:1", Entry(1, "1", "a", "b").insert(3, "0")}), false, false, {{}}},
      {"keys ignore the case of A-Z", Pack({"co:1", "rec1:" + Pack({"rt:2", "od:a", "On:b"})}), false, true,
       {{urGlobalEvents, "a", "b"}}},
      {"the first item of a key wins",
       Pack({"CO:1", "CO:2", Entry(1, "1", "a", "b"), Entry(1, "2", "c", "d")}), false, true, {{urMaps, "a", "b"}}},
      {"entries in any order", Pack({Entry(2, "2", "c", "d"), "CO:2", Entry(1, "1", "a", "b")}), false, true,
       {{urMaps, "a", "b"}, {urGlobalEvents, "c", "d"}}},
      {"a negative count", Pack({"CO:-1", Entry(1, "1", "a", "b")}), false, false, {}},
      {"a count far past the ceiling", Pack({"CO:2000000000"}), false, false, {}},
      {"a count one past the ceiling", Pack({"CO:" + std::to_string(kMaxLegacyListCount + 1)}), false, false, {}},
      {"not Base64 with decompression", "not base64!", true, true, {}},
      {"Base64 but not zlib with decompression", "AAECAwQ=", true, true, {}},
      {"an empty text", "", false, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TRights read = {{urWebPages, "stale", "stale"}};
    EXPECT_EQ(TextToSystemObjectsRights(c.text, read, c.decompress), c.reads);
    EXPECT_EQ(read, c.rights);
  }
}

// The entries are written from the highest number down to show that the reader goes by key, not by
// position. RT 3 reads as urAnalyticsConfigurations, and REC1 fills the front.
TEST(LegacyRightsTextTest, AListAtTheCeilingReads) {
  std::vector<String> items = {"CO:" + std::to_string(kMaxLegacyListCount)};
  for (int k = kMaxLegacyListCount; k >= 1; --k) items.push_back(Entry(k, "3", NumberedName("o", k), "n"));
  TRights read;
  EXPECT_TRUE(TextToSystemObjectsRights(Pack(items), read, false));
  ASSERT_EQ(read.size(), static_cast<size_t>(kMaxLegacyListCount));
  EXPECT_EQ(read.front(), (TSystemObjectRightsData{urAnalyticsConfigurations, "o1", "n"}));
  EXPECT_EQ(read.back().ObjQUIDs, "o" + std::to_string(kMaxLegacyListCount));
}

TExtendedUserInfo Bob() { return {"bob", "ops", {{{urMaps, "a", "b"}}}}; }

// The item block has its own keys. The rights go as the legacy text, compressed and in Base64, and
// an empty rights list still writes "4-CO:0".
TEST(ExtendedUserInfoTest, ItemBlockHasItsOwnKeysWithTheRightsCompressed) {
  EXPECT_EQ(Bob().Serialize(), WireBlock()
                                   .String("User", "bob")
                                   .String("Groups", "ops")
                                   .String("SystemObjectsRights",
                                           CompressTextToBase64("4-CO:123-REC1:4-RT:14-OD:a4-ON:b"))
                                   .Build());
  const TExtendedUserGroupInfo group{"ops", {}};
  EXPECT_EQ(group.Serialize(), WireBlock()
                                   .String("Group", "ops")
                                   .String("SystemObjectsRights", CompressTextToBase64("4-CO:0"))
                                   .Build());
}

// Bytes that are no block read as empty and succeed, clearing every field. In the broken group,
// REC1's RT "x" fails after Group was read and after CO 1 sized the rights to one default entry.
TEST(ExtendedUserInfoTest, ReadsWhatItWritesAndAnswersTheRightsReader) {
  TExtendedUserInfo read;
  EXPECT_TRUE(read.Deserialize(Bob().Serialize()));
  EXPECT_EQ(read, Bob());

  // Bytes that are no block read as an empty one: empty strings and no rights.
  TExtendedUserInfo empty = Bob();
  EXPECT_TRUE(empty.Deserialize(TBytes{0xff, 0x00}));
  EXPECT_EQ(empty, TExtendedUserInfo{});

  // Strings are read before the rights, whose failure is the item's.
  TExtendedUserGroupInfo group;
  const TBytes broken = WireBlock()
                            .String("Group", "ops")
                            .String("SystemObjectsRights", CompressTextToBase64(Pack({"CO:1", "REC1:5-RT:x"})))
                            .Build();
  EXPECT_FALSE(group.Deserialize(broken));
  EXPECT_EQ(group.Group, "ops");
  EXPECT_EQ(group.SystemObjectsRights.Rights, TRights(1));
}

// Add keeps the list sorted ignoring case, accented Latin letters included, and keeps names that
// are equal ignoring case. Deserialize sorts too, whatever order the sender used.
TEST(ExtendedUserInfoListTest, KeepsItemsSortedIgnoringCaseInEveryScriptAndKeepsEqualNames) {
  TExtendedUserInfoList list;
  for (const char* user : {"bob", "Alice", "Bob", "Élodie", "élodie"}) list.Add({user, "", {}});
  ASSERT_EQ(list.Count(), 5);
  EXPECT_EQ(list[0].User, "Alice");
  EXPECT_TRUE(SameTextLocale(list[1].User, "bob") && SameTextLocale(list[2].User, "bob"));
  EXPECT_TRUE(SameTextLocale(list[3].User, "élodie") && SameTextLocale(list[4].User, "élodie"));

  // A received list is sorted as it loads, whatever the sender's order.
  TExtendedUserInfoList received;
  EXPECT_TRUE(received.Deserialize(WireBlock()
                                       .Integer("CO", 2)
                                       .Bytes("REC0", TExtendedUserInfo{"zoe", "", {}}.Serialize())
                                       .Bytes("REC1", TExtendedUserInfo{"Ana", "", {}}.Serialize())
                                       .Build()));
  ASSERT_EQ(received.Count(), 2);
  EXPECT_EQ(received[0].User, "Ana");

  TExtendedUserGroupInfoList groups;
  for (const char* group : {"ops", "Admins", "OPS"}) groups.Add({group, {}});
  EXPECT_EQ(groups[0].Group, "Admins");
  EXPECT_EQ(groups.Count(), 3);
}

}  // namespace
}  // namespace ostravix
