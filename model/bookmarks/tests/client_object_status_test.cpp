/*
 * Tests the client-object-status commands: both travel byte-exact through the registry, a second
 * registration is refused, and the list goes out zlib-compressed with the object type written by
 * name. Loading answers the list's own load, and an absent or undecompressable "List" loads as an
 * empty list.
 */
#include "model/bookmarks/client_object_status.h"

#include <gtest/gtest.h>

#include "core/base/compression.h"
#include "core/protocol/command_mapping.h"
#include "core/tests/scoped_command_registry.h"
#include "model/tests/command_round_trip.h"
#include "model/tests/wire_block.h"

namespace ostravix {
namespace {

// The uncompressed list for one camera: "CO" holds the item count and "REC0" the first item's
// field-list block, with its type written as "soCamera".
TBytes CameraStatusList() {
  return WireBlock()
      .Integer("CO", 1)
      .Bytes("REC0",
             WireBlock().String("ObjectType", "soCamera").String("ObjectName", "Entrada").Integer("ObjectStatus", 3).Build())
      .Build();
}

TEST(ClientObjectStatusCommandsTest, EachCommandIsByteExactAndRoundTripsThroughTheRegistryByName) {
  ScopedCommandRegistry registry;
  RunCommandRegistrations();
  const std::vector<CommandCase> cases = {
      {"TCommCommandSetClientObjectStatusMonitor", MakeCommand<TCommCommandSetClientObjectStatusMonitor>(),
       WireBlock().Build()},
      {"TCommCommandClientObjectStatusData",
       MakeCommand<TCommCommandClientObjectStatusData>([](auto& c) { c.List.Add({soCamera, "Entrada", 3}); }),
       WireBlock().Bytes("List", CompressBytes(CameraStatusList())).Build()},
  };
  EXPECT_EQ(ExpectCommandsTravelExactly(cases).size(), 2u);
}

TEST(ClientObjectStatusCommandsTest, RegistrationTwiceIsRefused) {
  ScopedCommandRegistry registry;
  RegisterClientObjectStatusLibraryCommands();
  EXPECT_EQ(CommandMapping()->Count(), 2);
  EXPECT_THROW(RegisterClientObjectStatusLibraryCommands(), ECommandAlreadyRegistered);
}

TEST(ClientObjectStatusDataTest, ListTravelsCompressedWithTheTypeByName) {
  TCommCommandClientObjectStatusData command;
  command.List.Add({soCamera, "Entrada", 3});
  const auto list = command.GetParams().ReadBytesView("List");
  // The first two bytes must be the common zlib stream header, so the list is zlib-compressed
  // rather than sent raw.
  ASSERT_GE(list.size(), 2u);
  EXPECT_EQ(list[0], 0x78);
  EXPECT_EQ(list[1], 0x9c);
  EXPECT_EQ(DecompressBytes(list), CameraStatusList());
}

TEST(ClientObjectStatusDataTest, LoadAnswersTheList) {
  struct Case {
    const char* name;
    TBytes block;
    bool loads;
    int count;
  };
  // A count of one with no "REC0" item, or an item missing "ObjectStatus", fails the load and
  // still leaves the list empty.
  const Case cases[] = {
      {"no List", WireBlock().Build(), true, 0},
      {"a List that is not zlib", WireBlock().Bytes("List", {1, 2, 3}).Build(), true, 0},
      {"an item missing", WireBlock().Bytes("List", CompressBytes(WireBlock().Integer("CO", 1).Build())).Build(),
       false, 0},
      {"an item without its status",
       WireBlock()
           .Bytes("List", CompressBytes(WireBlock()
                                            .Integer("CO", 1)
                                            .Bytes("REC0", WireBlock().String("ObjectType", "soCamera").Build())
                                            .Build()))
           .Build(),
       false, 0},
      {"one item", WireBlock().Bytes("List", CompressBytes(CameraStatusList())).Build(), true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TCommCommandClientObjectStatusData command;
    // Every case starts with a stale item, and no expected count includes it, so each load is
    // shown to replace the list rather than add to it.
    command.List.Add({soMap, "stale", 0});
    TCommParams params;
    ASSERT_TRUE(params.Deserialize(c.block));
    EXPECT_EQ(command.LoadParams(params), c.loads);
    EXPECT_EQ(command.List.Count(), c.count);
  }
}

}  // namespace
}  // namespace ostravix
