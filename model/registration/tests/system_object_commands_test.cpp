/*
 * Checks the system-object and group commands on the wire through a table of all sixteen
 * registered commands, each with a filled command and its exact expected block. Further tests
 * cover how loads treat counts, short identifiers, absent lists, repeated groups and the order in
 * which required keys are read. Request identifiers and object items carry identifiers as 16 raw
 * bytes, group records and identifier lists carry them as text, and object and group lists travel
 * inside a compressed block. Most load tests seed fields with stale values first, so the
 * expectations show exactly which fields a load changed before it stopped.
 */
#include "model/registration/system_object_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/base/compression.h"
#include "core/protocol/command_mapping.h"
#include "core/tests/scoped_command_registry.h"
#include "model/tests/command_round_trip.h"
#include "model/tests/sequential_quid.h"
#include "model/tests/wire_block.h"
#include "model/tests/wire_bytes.h"

namespace ostravix {
namespace {

// Deterministic identifiers built from a first byte, so expected blocks can be written out ahead
// of time; the group test pins the text that Id(0x20) turns into.
TQUID Id(uint8_t first) { return SequentialQUID(first); }

// EXPECT rather than ASSERT: a block that does not parse is reported, and the test goes on with
// whatever params holds.
TCommParams Block(const TBytes& bytes) {
  TCommParams params;
  EXPECT_TRUE(params.Deserialize(bytes));
  return params;
}

// Every field of the item is filled, with a group, two data bytes and non-ASCII text, so all six
// keys of the item block carry something.
TSystemObjectData Camera() { return {soCamera, Id(0x10), "Entrada", "Portão", Id(0x40), {1, 2}}; }
TSystemObjectGroupData Floor() { return {Id(0x20), "Térreo", Id(0x30)}; }

// A list block in the CO and RECn form around one camera item, as it looks before compression.
TBytes CameraList() {
  return WireBlock().Integer("CO", 1).Bytes("REC0", Camera().Serialize()).Build();
}

// Same form for one group, but its record goes through SerializeRecord, which writes identifiers
// as text.
TBytes FloorList() {
  return WireBlock().Integer("CO", 1).Bytes("REC0", SerializeRecord(Floor())).Build();
}

// Objects, SetSystemObjects and DelSystemObjects share this field layout: RequestID as 16 bytes,
// then Objects holding the compressed list.
template <class T>
CommandCase SystemObjectsCase() {
  return {std::string(CommandNameOf<T>()), MakeCommand<T>([](T& c) {
            c.RequestID = Id(1);
            c.Objects.Add(Camera());
          }),
          WireBlock().Bytes("RequestID", Id(1).ToBytes()).Bytes("Objects", CompressBytes(CameraList())).Build()};
}

// The group-list commands send GroupType as an Integer (22 is soCameraGroup's position in
// TSystemObjectType) and send the group list compressed.
template <class T>
CommandCase SystemObjectGroupsCase() {
  return {std::string(CommandNameOf<T>()), MakeCommand<T>([](T& c) {
            c.GroupType = soCameraGroup;
            c.Groups.Add(Floor());
          }),
          WireBlock().Integer("GroupType", 22).Bytes("Groups", CompressBytes(FloorList())).Build()};
}

std::vector<CommandCase> AllCommands() {
  // The identifier list of GetSystemObject is a field list, so ObjectQUID travels as its text, not
  // its bytes.
  const TBytes objectIDs =
      WireBlock()
          .Integer("CO", 1)
          .Bytes("REC0", WireBlock().String("ObjectQUID", Id(0x10).ToString()).String("ObjectName", "Entrada").Build())
          .Build();
  return {
      {"TCommCommandGetSystemObjects", MakeCommand<TCommCommandGetSystemObjects>([](auto& c) {
         // This command uses short keys and writes the count before the request identifier: DTA 2
         // is odExtendedColumns, QRT 1 is sqUser, and the type set becomes REC0 1 for soCamera and
         // REC1 6 for soUser.
         c.RequestID = Id(1);
         c.Objects = {soCamera, soUser};
         c.QueryType = sqUser;
         c.DataType = odExtendedColumns;
       }),
       WireBlock()
           .Integer("DTA", 2)
           .Integer("CO", 2)
           .Bytes("RID", Id(1).ToBytes())
           .Integer("QRT", 1)
           .Integer("REC0", 1)
           .Integer("REC1", 6)
           .Build()},
      SystemObjectsCase<TCommCommandSystemObjects>(),
      {"TCommCommandGetSystemObject", MakeCommand<TCommCommandGetSystemObject>([](auto& c) {
         // Unlike the list commands, Objects here is a plain block, not compressed; QueryType 1
         // and ObjectType 1 are sqUser and soCamera.
         c.RequestID = Id(1);
         c.QueryType = sqUser;
         c.ObjectType = soCamera;
         c.Objects.Add({Id(0x10), "Entrada"});
       }),
       WireBlock()
           .Bytes("RequestID", Id(1).ToBytes())
           .Integer("QueryType", 1)
           .Integer("ObjectType", 1)
           .Bytes("Objects", objectIDs)
           .Build()},
      {"TCommCommandSystemObject", MakeCommand<TCommCommandSystemObject>([](auto& c) {
         // RegistrationError goes last, as Integer 2 for reObjectNotFound.
         c.RequestID = Id(1);
         c.Objects.Add(Camera());
         c.RegistrationError = reObjectNotFound;
       }),
       WireBlock()
           .Bytes("RequestID", Id(1).ToBytes())
           .Bytes("Objects", CompressBytes(CameraList()))
           .Integer("RegistrationError", 2)
           .Build()},
      SystemObjectsCase<TCommCommandSetSystemObjects>(),
      SystemObjectsCase<TCommCommandDelSystemObjects>(),
      {"TCommCommandSystemObjectRegistrationResult",
       MakeCommand<TCommCommandSystemObjectRegistrationResult>([](auto& c) {
         // reObjectAlreadyExists travels as Integer 1, after the object's name.
         c.RequestID = Id(1);
         c.ObjectName = "Entrada";
         c.RegistrationError = reObjectAlreadyExists;
       }),
       WireBlock()
           .Bytes("RequestID", Id(1).ToBytes())
           .String("ObjectName", "Entrada")
           .Integer("RegistrationError", 1)
           .Build()},
      {"TCommCommandGetSystemObjectGroups",
       MakeCommand<TCommCommandGetSystemObjectGroups>([](auto& c) { c.GroupType = soCameraGroup; }),
       WireBlock().String("GroupType", "soCameraGroup").Build()},
      SystemObjectGroupsCase<TCommCommandSystemObjectGroups>(),
      {"TCommCommandGetSystemObjectGroup", MakeCommand<TCommCommandGetSystemObjectGroup>([](auto& c) {
         // The Get group commands send GroupType by its enumerator's name and GroupID as the
         // identifier's text, not as the ordinal the group-list commands use.
         c.GroupType = soAlertGroup;
         c.GroupID = Id(0x20);
       }),
       WireBlock().String("GroupType", "soAlertGroup").String("GroupID", Id(0x20).ToString()).Build()},
      {"TCommCommandSystemObjectGroup", MakeCommand<TCommCommandSystemObjectGroup>([](auto& c) {
         // Data holds the group record uncompressed; reErrorSavingObject is Integer 9.
         c.Data = Floor();
         c.RegistrationError = reErrorSavingObject;
       }),
       WireBlock().Bytes("Data", SerializeRecord(Floor())).Integer("RegistrationError", 9).Build()},
      SystemObjectGroupsCase<TCommCommandSetSystemObjectGroups>(),
      {"TCommCommandDelSystemObjectGroup", MakeCommand<TCommCommandDelSystemObjectGroup>([](auto& c) {
         // QUIDs is one String; here it holds a single identifier's text.
         c.GroupType = soCameraGroup;
         c.QUIDs = Id(0x20).ToString();
       }),
       WireBlock().String("GroupType", "soCameraGroup").String("QUIDs", Id(0x20).ToString()).Build()},
      {"TCommCommandSystemObjectGroupOK", MakeCommand<TCommCommandSystemObjectGroupOK>([](auto& c) {
         // Both values are ordinals: 22 for soCameraGroup and 10 for reNoRights.
         c.GroupType = soCameraGroup;
         c.RegistrationError = reNoRights;
       }),
       WireBlock().Integer("GroupType", 22).Integer("RegistrationError", 10).Build()},
      {"TCommCommandSetSystemObjectUpdateMonitor",
       MakeCommand<TCommCommandSetSystemObjectUpdateMonitor>([](auto& c) { c.Items = {soMap, soQuorvaneServer}; }),
       WireBlock().Integer("CO", 2).Integer("REC0", 9).Integer("REC1", 24).Build()},
      {"TCommCommandSystemObjectUpdateNotification",
       MakeCommand<TCommCommandSystemObjectUpdateNotification>([](auto& c) {
         // Every field travels by name or text except CustomData, which is carried as raw bytes.
         // The update monitor just above instead sends its types as a count and ordinals: 9 for
         // soMap and 24 for soQuorvaneServer.
         c.ObjectType = soUser;
         c.ObjectQUID = Id(0x50);
         c.ObjectName = "ana";
         c.UpdateType = souModified;
         c.CustomData = {7, 8};
       }),
       WireBlock()
           .String("ObjectType", "soUser")
           .String("ObjectQUID", Id(0x50).ToString())
           .String("ObjectName", "ana")
           .String("UpdateType", "souModified")
           .Bytes("CustomData", {7, 8})
           .Build()},
  };
}

// The expected size is the number of entries AllCommands lists, sixteen.
TEST(SystemObjectCommandsTest, EachCommandIsByteExactAndRoundTripsThroughTheRegistryByName) {
  ScopedCommandRegistry registry;
  RunCommandRegistrations();
  EXPECT_EQ(ExpectCommandsTravelExactly(AllCommands()).size(), 16u);
}

// One registration adds sixteen commands, one per entry of the table above; a second call throws
// ECommandAlreadyRegistered.
TEST(SystemObjectCommandsTest, RegistrationTwiceIsRefused) {
  ScopedCommandRegistry registry;
  RegisterSystemObjectsLibraryCommands();
  EXPECT_EQ(CommandMapping()->Count(), 16);
  EXPECT_THROW(RegisterSystemObjectsLibraryCommands(), ECommandAlreadyRegistered);
}

// With no types the block still carries CO as zero and no REC keys, and a zero request identifier
// is still written as RID.
TEST(GetSystemObjectsTest, WithoutTypesTravelsWithACountOfZeroAndNoItems) {
  TCommCommandGetSystemObjects command;
  command.DataType = odData;
  const TBytes bytes = command.GetParams().ToBytes();
  EXPECT_EQ(bytes, WireBytes(R"(01 04 00 00 00 03 "DTA" 01 04 00 00 00 01 00 00 00 02 "CO" 01 04 00 00 00 00 00 00 00
                                03 "RID" 09 10 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00
                                03 "QRT" 01 04 00 00 00 00 00 00 00)"));
  EXPECT_EQ(bytes.size(), 68u);
}

TEST(GetSystemObjectsTest, LoadChecksTheCountAndEveryItem) {
  const TSystemObjectTypeArray stale = {soMap};
  struct Case {
    const char* name;
    WireBlock block;
    bool loads;
    TSystemObjectTypeArray objects;
    TQUID requestID;
  };
  // DTA and QRT are present in every case but the last, so only RID and CO vary.
  const WireBlock head = WireBlock().Integer("DTA", 1).Integer("QRT", 0);
  // Traced: CO 1 with REC0 278 gives 278 - 256 = 22, soCameraGroup. CO 3 with two items resizes
  // the stale {soMap} to three entries, fills two and leaves soUnknown third before failing. CO 1
  // with a String item keeps the resized {soMap}. A negative or oversized count fails before
  // resizing, and without DTA nothing is read, so the request identifier stays Id(9).
  const Case cases[] = {
      {"15-byte RID reads as zero", WireBlock(head).Bytes("RID", TBytes(15, 0xab)), true, {}, TQUID{}},
      {"no RID, no CO", head, true, {}, TQUID{}},
      {"types keep their low byte", WireBlock(head).Integer("CO", 1).Integer("REC0", 256 + 22), true, {soCameraGroup},
       TQUID{}},
      {"an item missing", WireBlock(head).Integer("CO", 3).Integer("REC0", 1).Integer("REC1", 6), false,
       {soCamera, soUser, soUnknown}, TQUID{}},
      {"an item mistyped", WireBlock(head).Integer("CO", 1).String("REC0", "soCamera"), false, {soMap}, TQUID{}},
      {"a negative count", WireBlock(head).Integer("CO", -1), false, stale, TQUID{}},
      {"a count past the block", WireBlock(head).Integer("CO", 2000000000), false, stale, TQUID{}},
      {"no DTA", WireBlock().Integer("QRT", 0).Bytes("RID", Id(1).ToBytes()), false, stale, Id(9)},
  };
  // Each case starts from stale Objects and Id(9), so a zero request identifier shows that RID was
  // read; absent and short both give zero.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TCommCommandGetSystemObjects command;
    command.RequestID = Id(9);
    command.Objects = stale;
    TCommParams params = Block(c.block.Build());
    EXPECT_EQ(command.LoadParams(params), c.loads);
    EXPECT_EQ(command.Objects, c.objects);
    EXPECT_EQ(command.RequestID, c.requestID);
  }
}

// Same count bounds as GetSystemObjects: -1 and 2000000000 fail with Items untouched, while an
// empty block means a count of zero and clears Items.
TEST(SetSystemObjectUpdateMonitorTest, CountOutOfBoundsFailsBeforeSizing) {
  for (int32_t count : {-1, 2000000000}) {
    SCOPED_TRACE(count);
    TCommCommandSetSystemObjectUpdateMonitor command;
    command.Items = {soMap};
    TCommParams params = Block(WireBlock().Integer("CO", count).Build());
    EXPECT_FALSE(command.LoadParams(params));
    EXPECT_EQ(command.Items, (TSystemObjectTypeArray{soMap}));
  }
  TCommCommandSetSystemObjectUpdateMonitor command;
  command.Items = {soMap};
  TCommParams empty = Block(WireBlock().Build());
  EXPECT_TRUE(command.LoadParams(empty));
  EXPECT_TRUE(command.Items.empty());
}

// GroupType comes before RegistrationError, both as Integers; 51 is the whole block with its
// header.
TEST(SystemObjectGroupOKTest, TravelsAsTwoIntegers) {
  TCommCommandSystemObjectGroupOK command;
  command.GroupType = soCameraGroup;
  command.RegistrationError = reNoRights;
  const TBytes bytes = command.GetParams().ToBytes();
  EXPECT_EQ(bytes, WireBytes(R"(01 02 00 00 00 09 "GroupType" 01 04 00 00 00 16 00 00 00
                                11 "RegistrationError" 01 04 00 00 00 0A 00 00 00)"));
  EXPECT_EQ(bytes.size(), 51u);
}

// The first two bytes of Objects are pinned to the compressor's header; after decompression, the
// item's ObjectQUID is read as Bytes.
TEST(SystemObjectsTest, ObjectsTravelCompressedWithIdentifiersAsBytes) {
  TCommCommandSystemObjects command;
  command.Objects.Add(Camera());
  TCommParams& params = command.GetParams();
  const auto objects = params.ReadBytesView("Objects");
  ASSERT_GE(objects.size(), 2u);
  EXPECT_EQ(objects[0], 0x78);
  EXPECT_EQ(objects[1], 0x9c);
  TCommParams list = Block(DecompressBytes(objects));
  TCommParams item = Block(list.ReadBytesParam("REC0"));
  EXPECT_EQ(item.ReadBytesParam("ObjectQUID"), Id(0x10).ToBytes());
}

// Groups are compressed the same way, but inside the record QUID and Parent are 36-character text.
TEST(SystemObjectGroupsTest, GroupsTravelCompressedWithIdentifiersAsText) {
  TCommCommandSystemObjectGroups command;
  command.Groups.Add(Floor());
  TCommParams list = Block(DecompressBytes(command.GetParams().ReadBytesView("Groups")));
  TCommParams item = Block(list.ReadBytesParam("REC0"));
  EXPECT_EQ(item.ReadStringParam("QUID"), "23222120-2524-2726-2829-2a2b2c2d2e2f");
  EXPECT_EQ(item.ReadStringParam("Parent").size(), 36u);
}

// Loads whose required request identifier is not 16 bytes long fail and leave it zero.
TEST(SystemObjectsTest, RequiredRequestIDMustBeSixteenBytes) {
  const TBytes quid15(15, 0xab);
  {
    // The short identifier fails the load after zeroing RequestID, and Objects stays empty, so
    // RequestID is read before Objects.
    TCommCommandSystemObjects command;
    command.RequestID = Id(9);
    TCommParams params =
        Block(WireBlock().Bytes("RequestID", quid15).Bytes("Objects", CompressBytes(CameraList())).Build());
    EXPECT_FALSE(command.LoadParams(params));
    EXPECT_EQ(command.RequestID, TQUID{});
    EXPECT_EQ(command.Objects.Count(), 0);
  }
  {
    // ObjectType holds soCamera afterwards, so it was read before RequestID.
    TCommCommandGetSystemObject command;
    TCommParams params =
        Block(WireBlock().Integer("QueryType", 0).Integer("ObjectType", 1).Bytes("RequestID", quid15).Build());
    EXPECT_FALSE(command.LoadParams(params));
    EXPECT_EQ(command.ObjectType, soCamera);
  }
  {
    // RegistrationError 3 is reErrorReadingObjectData and is kept, so it was read before
    // RequestID.
    TCommCommandSystemObject command;
    TCommParams params = Block(WireBlock().Integer("RegistrationError", 3).Bytes("RequestID", quid15).Build());
    EXPECT_FALSE(command.LoadParams(params));
    EXPECT_EQ(command.RegistrationError, reErrorReadingObjectData);
  }
  {
    // ObjectName is kept because it is read first, as the test below confirms.
    TCommCommandSystemObjectRegistrationResult command;
    TCommParams params = Block(
        WireBlock().String("ObjectName", "x").Integer("RegistrationError", 3).Bytes("RequestID", quid15).Build());
    EXPECT_FALSE(command.LoadParams(params));
    EXPECT_EQ(command.ObjectName, "x");
  }
}

// An absent Objects key is not an error: the list is cleared and the load returns true.
TEST(SystemObjectsTest, AbsentObjectsLoadAsAnEmptyList) {
  TCommCommandSystemObjects command;
  command.Objects.Add(Camera());
  TCommParams params = Block(WireBlock().Bytes("RequestID", Id(1).ToBytes()).Build());
  EXPECT_TRUE(command.LoadParams(params));
  EXPECT_EQ(command.Objects.Count(), 0);
}

// The second record repeats a camera group's identifier, which the list refuses; the load returns
// false, keeps the first item and leaves its single index entry matching it.
TEST(SystemObjectsTest, ReceivedObjectsRepeatingAGroupFail) {
  const TSystemObjectData group{soCameraGroup, Id(1), "g", "", {}, {}};
  const TBytes repeated =
      WireBlock().Integer("CO", 2).Bytes("REC0", group.Serialize()).Bytes("REC1", group.Serialize()).Build();
  TCommCommandSystemObjects command;
  TCommParams params =
      Block(WireBlock().Bytes("RequestID", Id(1).ToBytes()).Bytes("Objects", CompressBytes(repeated)).Build());
  EXPECT_FALSE(command.LoadParams(params));
  ASSERT_EQ(command.Objects.Count(), 1);
  EXPECT_EQ(command.Objects.GroupIndex().Count(), 1);
}

TEST(RegistrationAnswersTest, LoadsReadInTheirOwnOrder) {
  // SystemObject and SystemObjectGroup read RegistrationError first: without it nothing else is read.
  {
    // Without RegistrationError the load stops before RequestID, which stays zero.
    TCommCommandSystemObject command;
    TCommParams params = Block(
        WireBlock().Bytes("RequestID", Id(1).ToBytes()).Bytes("Objects", CompressBytes(CameraList())).Build());
    EXPECT_FALSE(command.LoadParams(params));
    EXPECT_EQ(command.RequestID, TQUID{});
  }
  {
    TCommCommandSystemObjectGroup command;
    TCommParams params = Block(WireBlock().Bytes("Data", SerializeRecord(Floor())).Build());
    EXPECT_FALSE(command.LoadParams(params));
    EXPECT_EQ(command.Data, TSystemObjectGroupData{});
  }
  // SystemObjectRegistrationResult reads ObjectName first.
  {
    TCommCommandSystemObjectRegistrationResult command;
    TCommParams params =
        Block(WireBlock().Integer("RegistrationError", 3).Bytes("RequestID", Id(1).ToBytes()).Build());
    EXPECT_FALSE(command.LoadParams(params));
    EXPECT_EQ(command.RegistrationError, reNone);
  }
  // SystemObjectGroupOK needs its GroupType before the code.
  {
    // The String form of GroupType, as the Get group commands send it, is refused here, so the
    // load stops before RegistrationError, which stays reNone.
    TCommCommandSystemObjectGroupOK command;
    TCommParams params = Block(WireBlock().String("GroupType", "soCameraGroup").Integer("RegistrationError", 3).Build());
    EXPECT_FALSE(command.LoadParams(params));
    EXPECT_EQ(command.RegistrationError, reNone);
  }
}

}  // namespace
}  // namespace ostravix
