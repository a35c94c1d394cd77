/*
 * Tests the health-monitor settings record and its four commands. The settings travel as twelve
 * fields in a fixed order: booleans as Strings, numbers as Integers, and each action set as a
 * nested field-list Bytes block. The expected blocks are built field by field and compared byte
 * for byte, then loaded back. The command tests also round-trip through the registry by name and
 * check the registration order.
 */
#include "model/server/server_health_monitor.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/protocol/command_mapping.h"
#include "core/tests/scoped_command_registry.h"
#include "model/events/tests/action_blocks.h"
#include "model/tests/command_round_trip.h"
#include "model/tests/registration_order.h"
#include "model/tests/wire_block.h"

namespace ostravix {
namespace {

// Builds an action set from one action byte and a receiver pair of groups and users.
TEventActions Set(uint8_t action, const char* groups, const char* users) { return {{action}, {groups, users}}; }

TServerConfigHealthEvents SampleSettings() {
  // RAMRestoredEventActions is left empty, so the empty-set block is covered as well.
  return {true, false, 90, 30, 600, Set(1, "ops", ""), Set(2, "", "joe"),
          false, true, 80, Set(3, "sec", "ana"), {}};
}

TBytes SetBlock(const TEventActions& set) {
  // Health settings use the FieldListActionsBlock layout, unlike the OwnActionsBlock layout of the
  // failover tests.
  return FieldListActionsBlock(set.Actions, set.Receivers.UserGroups, set.Receivers.Users);
}

TBytes SettingsBlock() {
  const TServerConfigHealthEvents s = SampleSettings();
  // The call order must match FieldWireLayout, because the comparison is byte-exact and the
  // fields' order is part of the bytes.
  return WireBlock()
      .String("CPUEventEnabled", "True")
      .String("CPURestoredEventEnabled", "False")
      .Integer("CPUUsageLimit", 90)
      .Integer("CPUMinimumDuration", 30)
      .Integer("CPURetriggerInterval", 600)
      .Bytes("CPUEventActions", SetBlock(s.CPUEventActions))
      .Bytes("CPURestoredEventActions", SetBlock(s.CPURestoredEventActions))
      .String("RAMEventEnabled", "False")
      .String("RAMRestoredEventEnabled", "True")
      .Integer("RAMUsageLimit", 80)
      .Bytes("RAMEventActions", SetBlock(s.RAMEventActions))
      .Bytes("RAMRestoredEventActions", SetBlock(s.RAMRestoredEventActions))
      .Build();
}

std::vector<CommandCase> AllCommands() {
  return {
      {"TCommCommandGetServerHealthMonitor", MakeCommand<TCommCommandGetServerHealthMonitor>(), WireBlock().Build()},
      {"TCommCommandGetServerHealthMonitorResponse",
       MakeCommand<TCommCommandGetServerHealthMonitorResponse>([](auto& c) { c.Data = SampleSettings(); }),
       WireBlock().Bytes("Data", SettingsBlock()).Build()},
      {"TCommCommandSetServerHealthMonitor",
       MakeCommand<TCommCommandSetServerHealthMonitor>([](auto& c) { c.Data = SampleSettings(); }),
       WireBlock().Bytes("Data", SettingsBlock()).Build()},
      {"TCommCommandSetServerHealthMonitorResponse",
       MakeCommand<TCommCommandSetServerHealthMonitorResponse>([](auto& c) { c.OK = true; }),
       WireBlock().String("OK", "True").Build()},
  };
}

TEST(ServerHealthMonitorTest, SettingsTravelAsTwelveFieldsWithNestedActionSets) {
  EXPECT_EQ(FieldWireLayout<TServerConfigHealthEvents>(),
            "CPUEventEnabled:String CPURestoredEventEnabled:String CPUUsageLimit:Integer CPUMinimumDuration:Integer "
            "CPURetriggerInterval:Integer CPUEventActions:Bytes CPURestoredEventActions:Bytes RAMEventEnabled:String "
            "RAMRestoredEventEnabled:String RAMUsageLimit:Integer RAMEventActions:Bytes RAMRestoredEventActions:Bytes");
  // Writing must give exactly the hand-built block, and loading that block must restore every
  // field.
  EXPECT_EQ(SerializeRecord(SampleSettings()), SettingsBlock());
  TServerConfigHealthEvents read;
  EXPECT_TRUE(DeserializeRecord(read, SettingsBlock()));
  EXPECT_EQ(read, SampleSettings());
}

TEST(ServerHealthMonitorTest, EachCommandIsByteExactAndRoundTripsThroughTheRegistryByName) {
  ScopedCommandRegistry registry;
  RunCommandRegistrations();
  // A count of 4 shows every case was checked.
  EXPECT_EQ(ExpectCommandsTravelExactly(AllCommands()).size(), 4u);
}

TEST(ServerHealthMonitorTest, RegistersTheFourClassesInOrder) {
  // Registration must follow the order of AllCommands, each Get class before its answer.
  ExpectRegistersInOrder(RegisterServerHealthMonitorLibraryCommands, AllCommands());
}

}  // namespace
}  // namespace ostravix
