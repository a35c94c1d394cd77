/*
 * Checks system objects against their wire and list rules: each object type's keyword by ordinal,
 * the exact bytes of one object's item block, how a load fills fields up to the first bad required
 * key, and a list whose camera-group index must match its contents after every add, insert,
 * delete, clear, assign and failed load. ExpectIndexMatchesGroups is the shared check, run after
 * each change so any drift shows at the step that caused it. The sorting tests pin the order a
 * sorted list keeps: keyword, then identifier, then name ignoring case.
 */
#include "model/registration/system_objects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/list_errors.h"
#include "model/tests/sequential_quid.h"
#include "model/tests/wire_block.h"

namespace ostravix {
namespace {

// Every identifier in these tests comes from one byte, and the cases rely on different bytes
// giving different identifiers.
TQUID Id(uint8_t first) { return SequentialQUID(first); }

TEST(SystemObjectTypeTest, EveryTypeHasItsKeyword) {
  const std::vector<std::string> keywords = {
      "",          "CAMERA",       "AUDIO_OUTPUT_DEVICE_GROUP", "IO_DEVICE",       "ALERT_CONTACT",
      "ALERT_GROUP", "USER",       "USER_GROUP",                "SCREEN_STYLE",    "MAP",
      "GLOBAL_EVENT", "SCHEDULED_EVENT", "ANALYTICS_CONFIGURATION", "LPR_CONFIGURATION", "LPR_LIST",
      "USER_SCREEN_VIEW", "PUBLIC_SCREEN_VIEW", "LPR_EVENT",      "LPR_PLATE",       "WEBPAGE",
      "FAILOVER_MONITOR", "LPR_PLATE_CATEGORY_GROUP", "CAMERA_GROUP", "OPERATIONAL_MAP", "SERVER",
  };
  // An enum that gains or loses a member without this table being updated fails here, before the
  // loop reports confusing per-ordinal mismatches.
  ASSERT_EQ(keywords.size(), EnumCount<TSystemObjectType>());
  for (size_t i = 0; i < keywords.size(); ++i) {
    EXPECT_EQ(SystemObjectTypeToKeyword(static_cast<TSystemObjectType>(i)), keywords[i]) << "ordinal " << i;
  }
  // The table holds 25 keywords, so ordinal 25 is the first past the last member; it and 255 both
  // map to the empty keyword, like ordinal 0.
  EXPECT_EQ(SystemObjectTypeToKeyword(static_cast<TSystemObjectType>(25)), "");
  EXPECT_EQ(SystemObjectTypeToKeyword(static_cast<TSystemObjectType>(255)), "");
}

TSystemObjectData SampleObject() {
  return {soCamera, Id(0x10), "Entrada", "Portão norte", Id(0x40), {1, 2, 3}};
}

TBytes SampleBlock() {
  // Serialize must write these keys in this order and with these types, since the comparison is
  // byte for byte; ObjectType 1 is soCamera, the ordinal of "CAMERA" in the table above.
  return WireBlock()
      .Integer("ObjectType", 1)
      .Bytes("ObjectQUID", Id(0x10).ToBytes())
      .String("ObjectName", "Entrada")
      .String("ObjectDescription", "Portão norte")
      .Bytes("ObjectGroup", Id(0x40).ToBytes())
      .Bytes("ObjectData", {1, 2, 3})
      .Build();
}

TEST(SystemObjectDataTest, ItemBlockIsByteExactAndRoundTrips) {
  EXPECT_EQ(SampleObject().Serialize(), SampleBlock());
  TSystemObjectData read;
  ASSERT_TRUE(read.Deserialize(SampleBlock()));
  EXPECT_EQ(read, SampleObject());
}

TEST(SystemObjectDataTest, LoadStopsAtTheFirstMissingOrMistypedRequiredKey) {
  // Every case starts from this object, so a field the load did not reach keeps its stale value
  // and shows how far the load got.
  const TSystemObjectData stale{soUser, Id(0x70), "old", "old", Id(0x80), {9}};
  // The first case expects this 15-byte value to read as the empty TQUID while the load still
  // succeeds, and its absent ObjectGroup to read as empty rather than keep Id(0x80).
  const TBytes quid15(15, 0xab);
  struct Case {
    const char* name;
    TBytes block;
    bool loads;
    TSystemObjectData expected;
  };
  // Traced: 257 keeps its low byte 1, soCamera, and keys in another order still load; without
  // ObjectName, the type (6, soUser) and identifier are written, but description, group and data
  // stay stale; a String ObjectType or unparseable bytes fail with the identifier already reset to
  // empty.
  const Case cases[] = {
      {"15-byte ObjectQUID reads as zero",
       WireBlock().Integer("ObjectType", 1).Bytes("ObjectQUID", quid15).String("ObjectName", "n")
           .String("ObjectDescription", "d").Bytes("ObjectData", {}).Build(),
       true, {soCamera, TQUID{}, "n", "d", TQUID{}, {}}},
      {"ObjectType keeps its low byte",
       WireBlock().Integer("ObjectType", 257).String("ObjectName", "n").String("ObjectDescription", "d")
           .Bytes("ObjectData", {5}).Bytes("ObjectGroup", Id(1).ToBytes()).Build(),
       true, {soCamera, TQUID{}, "n", "d", Id(1), {5}}},
      {"no ObjectName: the type is set, ObjectData is not read",
       WireBlock().Integer("ObjectType", 6).Bytes("ObjectQUID", Id(2).ToBytes()).String("ObjectDescription", "d")
           .Bytes("ObjectData", {5}).Build(),
       false, {soUser, Id(2), "old", "old", Id(0x80), {9}}},
      {"String ObjectType",
       WireBlock().String("ObjectType", "soCamera").String("ObjectName", "n").Build(),
       false, {soUser, TQUID{}, "old", "old", Id(0x80), {9}}},
      {"bytes that do not parse", TBytes{0xde, 0xad, 0xbe, 0xef}, false, {soUser, TQUID{}, "old", "old", Id(0x80), {9}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TSystemObjectData data = stale;
    EXPECT_EQ(data.Deserialize(c.block), c.loads);
    EXPECT_EQ(data, c.expected);
  }
}

// The index holds exactly one entry per camera-group item, made from it.
void ExpectIndexMatchesGroups(const TSystemObjectDataList& list) {
  // Counts the camera-group items so the final count check also catches entries left for items no
  // longer in the list.
  int groups = 0;
  for (const TSystemObjectData& item : list) {
    if (item.ObjectType != soCameraGroup) continue;
    ++groups;
    TSystemObjectGroupData entry;
    // ASSERT_TRUE leaves only this helper, not the calling test, which goes on after a missing
    // entry.
    ASSERT_TRUE(list.GroupIndex().TryGetValue(item.ObjectQUID, entry));
    EXPECT_EQ(entry, (TSystemObjectGroupData{item.ObjectQUID, item.ObjectName, item.ObjectGroup}));
  }
  EXPECT_EQ(list.GroupIndex().Count(), groups);
}

TEST(SystemObjectDataListTest, GroupIndexFollowsEveryChange) {
  TSystemObjectDataList list;
  // The group sits in group Id(9); that value, not the group's own identifier, must appear as its
  // entry's group.
  const TSystemObjectData group{soCameraGroup, Id(1), "Térreo", "", Id(9), {}};
  const TSystemObjectData camera{soCamera, Id(2), "Entrada", "", Id(1), {}};

  EXPECT_EQ(list.Add(group), 0);
  ExpectIndexMatchesGroups(list);
  EXPECT_EQ(list.Add(camera), 1);
  ExpectIndexMatchesGroups(list);
  // Only camera-group items are indexed: the camera names Id(1) as its group but adds no entry.
  EXPECT_EQ(list.GroupIndex().Count(), 1);

  // A group already indexed is refused before anything is appended.
  EXPECT_THROW(list.Add(group), EDuplicateItem);
  EXPECT_THROW(list.Insert(0, group), EDuplicateItem);
  EXPECT_EQ(list.Count(), 2);
  ExpectIndexMatchesGroups(list);

  // Positions -1 and Count() are out of range, and Delete ignores both, unlike Insert past the
  // end.
  list.Delete(-1);
  list.Delete(list.Count());
  EXPECT_EQ(list.Count(), 2);
  ExpectIndexMatchesGroups(list);

  list.Delete(0);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.GroupIndex().Count(), 0);
  ExpectIndexMatchesGroups(list);

  list.Insert(0, group);
  ExpectIndexMatchesGroups(list);
  // Position 5 is past the end of a two-item list; the throw must come before the index gains
  // Id(3), as the next check confirms.
  EXPECT_THROW(list.Insert(5, {soCameraGroup, Id(3), "", "", {}, {}}), EListIndexError);
  EXPECT_FALSE(list.GroupIndex().ContainsKey(Id(3)));

  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  ExpectIndexMatchesGroups(list);

  TSystemObjectDataList source;
  // This overload takes type, identifier, data, group, then description and name: "andar" becomes
  // the description and "Primeiro" the name, as the expectation for list[0] shows.
  source.Add(soCameraGroup, Id(4), {7}, Id(1), "andar", "Primeiro");
  source.Add(camera);
  source.Add(soCameraGroup, Id(5), {}, TQUID{}, "", "Segundo");
  list.Add(group);
  // Assign replaces the contents: group Id(1), added just before, is gone, and the index holds
  // only Id(4) and Id(5).
  list.Assign(source);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list[0], (TSystemObjectData{soCameraGroup, Id(4), "Primeiro", "andar", Id(1), {7}}));
  EXPECT_EQ(list.GroupIndex().Count(), 2);
  ExpectIndexMatchesGroups(list);

  list.Assign(nullptr);
  EXPECT_EQ(list.Count(), 0);
  ExpectIndexMatchesGroups(list);
}

TEST(SystemObjectDataListTest, ReceivedListRepeatingAGroupFailsWithTheIndexIntact) {
  TSystemObjectDataList sent;
  sent.Add({soCameraGroup, Id(1), "Térreo", "", TQUID{}, {}});
  const TBytes repeated = WireBlock()
                              .Integer("CO", 2)
                              .Bytes("REC0", sent[0].Serialize())
                              .Bytes("REC1", sent[0].Serialize())
                              .Build();
  TSystemObjectDataList received;
  EXPECT_FALSE(received.Deserialize(repeated));
  // The first record stays loaded; the load stops at the repeated one.
  EXPECT_EQ(received.Count(), 1);
  ExpectIndexMatchesGroups(received);
}

TEST(SystemObjectDataListTest, AssignRestoresSortingEvenWhenAnAddFails) {
  TSystemObjectDataList source;
  source.Add({soUser, TQUID{}, "bob", "", {}, {}});
  source.Add({soCameraGroup, Id(1), "g", "", {}, {}});
  source.Add({soCamera, Id(2), "c", "", {}, {}});
  source[2] = source[1];  // a second copy of the group, past the index's guard

  TSystemObjectDataList list;
  list.SetSorted(true);
  // The throw comes at the second copy of group Id(1), after bob and the first copy were added.
  EXPECT_THROW(list.Assign(source), EDuplicateItem);
  EXPECT_TRUE(list.Sorted());
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0].ObjectType, soCameraGroup);  // re-sorted: "CAMERA_GROUP" before "USER"
  ExpectIndexMatchesGroups(list);
}

std::vector<std::string> Names(const TSystemObjectDataList& list) {
  std::vector<std::string> names;
  for (const TSystemObjectData& item : list) names.push_back(item.ObjectName);
  return names;
}

TEST(SystemObjectDataListTest, SortsByKeywordThenIdentifierThenNameIgnoringCase) {
  TSystemObjectDataList list;
  list.SetSorted(true);
  list.Add({soUser, TQUID{}, "bob", "", {}, {}});
  list.Add({soCamera, Id(3), "camera", "", {}, {}});
  list.Add({soUser, TQUID{}, "Alice", "", {}, {}});
  // "CAMERA" sorts before "USER" whatever the names; among the users, "Alice" precedes "bob"
  // because case is ignored.
  EXPECT_EQ(Names(list), (std::vector<std::string>{"camera", "Alice", "bob"}));

  // Accented capitals fold like A-Z: "Ölga" sorts after both spellings of "élodie".
  TSystemObjectDataList accented;
  accented.SetSorted(true);
  accented.Add({soUser, TQUID{}, "élodie", "", {}, {}});
  accented.Add({soUser, TQUID{}, "Ölga", "", {}, {}});
  accented.Add({soUser, TQUID{}, "Élodie", "", {}, {}});
  ASSERT_EQ(accented.Count(), 3);
  EXPECT_EQ(accented[2].ObjectName, "Ölga");

  // With an identifier, the name plays no part.
  TSystemObjectDataList identified;
  identified.SetSorted(true);
  identified.Add({soUser, Id(0x20), "a", "", {}, {}});
  identified.Add({soUser, Id(0x10), "z", "", {}, {}});
  // Id(0x10) sorts before Id(0x20), so "z" comes first despite its name.
  EXPECT_EQ(Names(identified), (std::vector<std::string>{"z", "a"}));
}

}  // namespace
}  // namespace ostravix
