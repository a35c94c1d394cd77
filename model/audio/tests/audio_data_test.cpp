/*
 * Tests the group list's case-insensitive sorting, uniqueness and filling on receipt, the wire
 * layouts of the audio records, and where the G.726 switch is read from.
 */
#include "model/audio/audio_data.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/config/config.h"
#include "model/tests/wire_block.h"
#include "platform/tests/temp_registry.h"

namespace ostravix {
namespace {

TAudioOutputDeviceGroupData Group(const char* name, const char* description = "") { return {name, description, {}}; }

std::vector<String> Names(const TAudioOutputDeviceGroupDataList& list) {
  std::vector<String> names;
  for (const auto& item : list) names.push_back(item.Name);
  return names;
}

TEST(AudioOutputDeviceGroupDataListTest, NamesAreUniqueIgnoringCaseAndTheLaterItemStays) {
  struct Case {
    const char* first;
    const char* second;
    const char* lookup;
  };
  // The second case uses accented capitals, so case folding must reach beyond ASCII.
  for (const Case& c : {Case{"Speakers", "SPEAKERS", "speakers"}, Case{"Área", "ÁREA", "área"}}) {
    SCOPED_TRACE(c.first);
    TAudioOutputDeviceGroupDataList list;
    list.Add(Group("Hall"));
    EXPECT_EQ(list.Add(Group(c.first, "first")), 1);  // after Hall
    // A name equal ignoring case replaces the item in place: the index stays 1 and the count stays
    // 2.
    EXPECT_EQ(list.Add(Group(c.second, "second")), 1);
    ASSERT_EQ(list.Count(), 2);
    ASSERT_EQ(list.IndexOf(c.lookup), 1);
    EXPECT_EQ(list[1].Name, c.second);
    EXPECT_EQ(list[1].Description, "second");
  }
}

TEST(AudioOutputDeviceGroupDataListTest, KeptSortedIgnoringCaseAndFoundByBisection) {
  TAudioOutputDeviceGroupDataList list;
  // An empty list answers -1, even for an empty name.
  EXPECT_EQ(list.IndexOf("speakers"), -1);
  EXPECT_EQ(list.IndexOf(""), -1);
  // The names are added out of order; Add puts each one at its sorted place.
  for (const char* name : {"beta", "Alpha", "gamma"}) list.Add(Group(name));
  EXPECT_EQ(Names(list), (std::vector<String>{"Alpha", "beta", "gamma"}));
  EXPECT_EQ(list.IndexOf("ALPHA"), 0);
  EXPECT_EQ(list.IndexOf("Beta"), 1);
  EXPECT_EQ(list.IndexOf("GAMMA"), 2);
  EXPECT_EQ(list.IndexOf("delta"), -1);
}

TEST(AudioOutputDeviceGroupDataListTest, AReceivedListFillsThroughAdd) {
  // The two spellings of Speakers arrive first and last with Alpha between them, so the later
  // record must replace the earlier one.
  const TBytes items = WireBlock()
                           .Integer("CO", 3)
                           .Bytes("REC0", SerializeRecord(Group("Speakers", "first")))
                           .Bytes("REC1", SerializeRecord(Group("Alpha")))
                           .Bytes("REC2", SerializeRecord(Group("SPEAKERS", "second")))
                           .Build();
  TAudioOutputDeviceGroupDataList list;
  ASSERT_TRUE(list.Deserialize(items));
  EXPECT_EQ(Names(list), (std::vector<String>{"Alpha", "SPEAKERS"}));
  EXPECT_EQ(list[list.IndexOf("speakers")].Description, "second");
}

TEST(AudioDataTest, FieldListLayouts) {
  EXPECT_EQ(FieldWireLayout<TPCMAudioInfo>(), "Channels:Integer SamplesPerSecond:Integer BitsPerSample:Integer");
  EXPECT_EQ(FieldWireLayout<TAudioOutputDeviceGroupData>(), "Name:String Description:String Devices:Bytes");
}

// The switch is read from the machine's settings, else from the user's when the machine's
// cannot be opened.
TEST(G726EndianTest, ReadFromTheDriversKeyDefaultTrue) {
  const char* const key = "Software\\Quorvane\\Drivers\\Audio\\G726Endian";
  // The global is saved here and restored at the end, so this test does not change it for others.
  const bool before = G726ReinterpretMIMEAsBigEndian.load();
  {
    TempRegistry registry;
    // Set to False first, so reading True afterwards proves the loader ran and took the default.
    G726ReinterpretMIMEAsBigEndian.store(false);
    LoadG726ReinterpretMIMEAsBigEndian();
    EXPECT_TRUE(G726ReinterpretMIMEAsBigEndian.load()) << "no value";

    TConfig machine;
    ASSERT_TRUE(machine.Open(key, true));
    machine.WriteBoolean("ReinterpretMIMEAsBigEndian", false);
    LoadG726ReinterpretMIMEAsBigEndian();
    EXPECT_FALSE(G726ReinterpretMIMEAsBigEndian.load()) << "False under HKLM";
  }
  {
    TempRegistry registry;
    TConfig user;
    user.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(user.Open(key, true));
    user.WriteBoolean("ReinterpretMIMEAsBigEndian", false);
    // Making the machine hive read-only forces the loader to fall back to the user's settings.
    SetHiveReadOnlyForTesting(HKEY_LOCAL_MACHINE, true);
    // Set to True first, so reading False proves the value came from the user's settings.
    G726ReinterpretMIMEAsBigEndian.store(true);
    LoadG726ReinterpretMIMEAsBigEndian();
    EXPECT_FALSE(G726ReinterpretMIMEAsBigEndian.load()) << "HKLM not writable, False under HKCU";
  }
  G726ReinterpretMIMEAsBigEndian.store(before);
}

}  // namespace
}  // namespace ostravix
