/*
 * Pins the mobile camera server commands to exact wire blocks built field by field, checks their
 * registration order and field-list layouts, and covers the loads whose outcome depends on which
 * fields are present. AllCommands is the shared table: each entry names a class, builds a filled
 * command and gives the block it must write and read back. Both the round-trip test and the order
 * test consume it. The focused tests feed hand-built blocks to LoadParams and check both the
 * result and what the command holds afterwards.
 */
#include "model/mobile/mobile_camera_server_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/compression.h"
#include "core/protocol/command_mapping.h"
#include "core/tests/scoped_command_registry.h"
#include "model/tests/command_round_trip.h"
#include "model/tests/registration_order.h"
#include "model/tests/sequential_quid.h"
#include "model/tests/wire_block.h"

namespace ostravix {
namespace {

// Every secret here is made up.
TMobileDeviceData SampleDevice() {
  // Active is set to false, the opposite of its default, so a reader that dropped the field would
  // come back with true and fail the comparison.
  TMobileDeviceData device;
  device.General = {"phone", "Guard's phone", "made-up-pin", false};
  return device;
}

// The byte form expected of SampleDevice: the device's fields nested under Bytes "General" in
// declaration order, with the Boolean written as the String "False".
TBytes SampleDeviceBlock() {
  return WireBlock()
      .Bytes("General", WireBlock()
                            .String("Name", "phone")
                            .String("Description", "Guard's phone")
                            .String("Password", "made-up-pin")
                            .String("Active", "False")
                            .Build())
      .Build();
}

// Both changes move away from the defaults (an empty password, sslVerSSL3), so a read that fell
// back to the defaults can be told apart from one that kept the sample.
TMobileCameraServerConfigData SampleConfig() {
  TMobileCameraServerConfigData config;
  config.General.AdminPassword = "made-up-admin";
  config.Network.SSL.MinVersion = sslVerTLS1_2;
  return config;
}

// Traffic grows by 1000 per id, and ConnectionTime lies near the top of the unsigned range; for id
// 1 it is 0xFFFFFFF1, above the largest int32.
TMobileCameraServerDeviceConnectionInfo Connection(int32_t id) {
  return {id, "phone", "10.0.0." + std::to_string(id), 1000 * id, 0xFFFFFFF0u + static_cast<uint32_t>(id)};
}

// The expected block of Connection(id). ConnectionTime travels as an Integer, so the unsigned
// value is cast to int32 and wraps; for example, id 2 gives 0xFFFFFFF2, written as -14.
TBytes ConnectionBlock(int32_t id) {
  return WireBlock()
      .Integer("ID", id)
      .String("Device", "phone")
      .String("Address", "10.0.0." + std::to_string(id))
      .Integer("Traffic", 1000 * id)
      .Integer("ConnectionTime", static_cast<int32_t>(0xFFFFFFF0u + static_cast<uint32_t>(id)))
      .Build();
}

// The list's block holds Integer "CO" with the record count, then each record's block under "REC"
// plus its index: REC0 for id 1 and REC1 for id 2.
TBytes ConnectionsBlock() {
  return WireBlock().Integer("CO", 2).Bytes("REC0", ConnectionBlock(1)).Bytes("REC1", ConnectionBlock(2)).Build();
}

// Matches the two connections of ConnectionsBlock: 2 devices and 1000 + 2000 = 3000 of traffic.
TBytes StatusBlock() { return WireBlock().Integer("DeviceConnections", 2).Integer("DeviceTraffic", 3000).Build(); }

// Each entry is a class name, a command filled by its lambda and the exact block it must write.
// The entries follow the order of RegisterMobileCameraServerLibraryCommands because the order test
// compares the two.
std::vector<CommandCase> AllCommands() {
  const TSerializableObjectDescriptionListRecord description{SequentialQUID(1), "phone", "Guard's phone", {}};
  return {
      {"TCommCommandMCSLoginRequired", MakeCommand<TCommCommandMCSLoginRequired>([](auto& c) {
         c.NOnce = "n1";
         c.Version = "1.0";
       }),
       WireBlock().String("NOnce", "n1").String("Version", "1.0").Build()},
      {"TCommCommandMCSLogin", MakeCommand<TCommCommandMCSLogin>([](auto& c) {
         c.Username = "admin";
         c.CNOnce = "c1";
         c.Auth = "made-up-answer";
         c.Version = "1.0";
       }),
       WireBlock()
           .String("Username", "admin")
           .String("CNOnce", "c1")
           .String("Auth", "made-up-answer")
           .String("Version", "1.0")
           .Build()},
      {"TCommCommandMCSLoginResponse", MakeCommand<TCommCommandMCSLoginResponse>([](auto& c) { c.OK = true; }),
       WireBlock().String("OK", "True").Build()},
      {"TCommCommandMCSPing", MakeCommand<TCommCommandMCSPing>(), WireBlock().Build()},
      {"TCommCommandMCSPong", MakeCommand<TCommCommandMCSPong>(), WireBlock().Build()},
      {"TCommCommandMCSGetMobileDeviceList", MakeCommand<TCommCommandMCSGetMobileDeviceList>(), WireBlock().Build()},
      {"TCommCommandMCSMobileDeviceList",
       MakeCommand<TCommCommandMCSMobileDeviceList>([description](auto& c) { c.List.Add(description); }),
       WireBlock().Bytes("List", WireBlock().Integer("CO", 1).Bytes("REC0", SerializeRecord(description)).Build()).Build()},
      {"TCommCommandMCSGetMobileDevice", MakeCommand<TCommCommandMCSGetMobileDevice>([](auto& c) { c.Name = "phone"; }),
       WireBlock().String("Name", "phone").Build()},
      {"TCommCommandMCSMobileDevice", MakeCommand<TCommCommandMCSMobileDevice>([](auto& c) {
         c.Data = SampleDevice();
         // This codec writes RegistrationError as an Integer, so reObjectAlreadyExists appears as
         // 1. MobileDeviceResponse below uses the base's field list instead and writes the value's
         // name.
         c.RegistrationError = reObjectAlreadyExists;
       }),
       WireBlock().Bytes("Data", SampleDeviceBlock()).Integer("RegistrationError", 1).Build()},
      {"TCommCommandMCSSetMobileDevice",
       MakeCommand<TCommCommandMCSSetMobileDevice>([](auto& c) { c.Data = SampleDevice(); }),
       WireBlock().Bytes("Data", SampleDeviceBlock()).Build()},
      {"TCommCommandMCSDelMobileDevice", MakeCommand<TCommCommandMCSDelMobileDevice>([](auto& c) { c.Name = "phone"; }),
       WireBlock().String("Name", "phone").Build()},
      {"TCommCommandMCSMobileDeviceResponse", MakeCommand<TCommCommandMCSMobileDeviceResponse>(),
       WireBlock().String("RegistrationError", "reNone").Build()},
      {"TCommCommandMCSSetMobileDeviceActive", MakeCommand<TCommCommandMCSSetMobileDeviceActive>([](auto& c) {
         c.Active = true;
         c.Devices = "phone,tablet";
       }),
       WireBlock().String("Active", "True").String("Devices", "phone,tablet").Build()},
      {"TCommCommandMCSGetConfig", MakeCommand<TCommCommandMCSGetConfig>(), WireBlock().Build()},
      {"TCommCommandMCSConfig", MakeCommand<TCommCommandMCSConfig>([](auto& c) { c.Config = SampleConfig(); }),
       WireBlock().Bytes("Config", SampleConfig().Serialize()).Build()},
      {"TCommCommandMCSSetConfig", MakeCommand<TCommCommandMCSSetConfig>([](auto& c) { c.Config = SampleConfig(); }),
       WireBlock().Bytes("Config", SampleConfig().Serialize()).Build()},
      {"TCommCommandMCSSetConfigResponse", MakeCommand<TCommCommandMCSSetConfigResponse>(),
       WireBlock().String("OK", "False").Build()},
      {"TCommCommandMCSResetAdminPassword", MakeCommand<TCommCommandMCSResetAdminPassword>(), WireBlock().Build()},
      {"TCommCommandMCSResetAdminPasswordResponse",
       MakeCommand<TCommCommandMCSResetAdminPasswordResponse>([](auto& c) { c.OK = true; }),
       WireBlock().String("OK", "True").Build()},
      {"TCommCommandMCSGetStatus", MakeCommand<TCommCommandMCSGetStatus>(), WireBlock().Build()},
      {"TCommCommandMCSStatus", MakeCommand<TCommCommandMCSStatus>([](auto& c) {
         // These values are kept equal to StatusBlock's Integers and to the two connections added
         // below.
         c.Status = {2, 3000};
         c.DeviceConnections.Add(Connection(1));
         c.DeviceConnections.Add(Connection(2));
       }),
       WireBlock()
           .Bytes("Status", StatusBlock())
           .Bytes("DeviceConnections", CompressBytes(ConnectionsBlock()))
           .Build()},
  };
}

TEST(MobileCameraServerCommandsTest, EachCommandIsByteExactAndRoundTripsThroughTheRegistryByName) {
  // The scoped registry keeps these registrations out of other tests; all 21 table entries must
  // travel byte for byte and by name.
  ScopedCommandRegistry registry;
  RunCommandRegistrations();
  EXPECT_EQ(ExpectCommandsTravelExactly(AllCommands()).size(), 21u);
}

TEST(MobileCameraServerCommandsTest, RegistersTheTwentyOneClassesInOrder) {
  // Checks the registration sequence against the order of the AllCommands entries.
  ExpectRegistersInOrder(RegisterMobileCameraServerLibraryCommands, AllCommands());
}

// Every field here, the Booleans and the RegistrationError value included, appears as String in
// the field-list layout. Classes with their own codecs are not in this table.
TEST(MobileCameraServerCommandsTest, FieldListLayouts) {
  struct Case {
    const char* name;
    String layout;
    const char* expected;
  };
  const Case cases[] = {
      {"LoginRequired", FieldWireLayout<TCommCommandMCSLoginRequired>(), "NOnce:String Version:String"},
      {"Login", FieldWireLayout<TCommCommandMCSLogin>(), "Username:String CNOnce:String Auth:String Version:String"},
      {"LoginResponse", FieldWireLayout<TCommCommandMCSLoginResponse>(), "OK:String"},
      {"GetMobileDevice", FieldWireLayout<TCommCommandMCSGetMobileDevice>(), "Name:String"},
      {"DelMobileDevice", FieldWireLayout<TCommCommandMCSDelMobileDevice>(), "Name:String"},
      {"MobileDeviceResponse", FieldWireLayout<TCommCommandMCSMobileDeviceResponse>(), "RegistrationError:String"},
      {"SetMobileDeviceActive", FieldWireLayout<TCommCommandMCSSetMobileDeviceActive>(),
       "Active:String Devices:String"},
      {"SetConfigResponse", FieldWireLayout<TCommCommandMCSSetConfigResponse>(), "OK:String"},
      {"ResetAdminPasswordResponse", FieldWireLayout<TCommCommandMCSResetAdminPasswordResponse>(), "OK:String"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.layout, c.expected) << c.name;
}

TEST(MCSMobileDeviceCommandTest, TheRegistrationResultIsRequiredAndReadFirst) {
  struct Case {
    const char* name;
    TBytes block;
    bool loads;
  };
  // With Data present but no RegistrationError, the load fails and Data keeps its empty default
  // name, so Data is not read once the result is missing.
  const Case cases[] = {
      {"Data and the code", WireBlock().Bytes("Data", SampleDeviceBlock()).Integer("RegistrationError", 0).Build(),
       true},
      {"Data without the code", WireBlock().Bytes("Data", SampleDeviceBlock()).Build(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCommCommandMCSMobileDevice command;
    TCommParams params;
    // The block itself must parse, so any false from LoadParams comes from the command.
    ASSERT_TRUE(params.Deserialize(c.block));
    EXPECT_EQ(command.LoadParams(params), c.loads);
    EXPECT_EQ(command.Data.General.Name, c.loads ? "phone" : "");
  }
}

TEST(MCSStatusCommandTest, AStatusThatDoesNotReadFailsBeforeTheList) {
  const TBytes connections = CompressBytes(ConnectionsBlock());
  struct Case {
    const char* name;
    TBytes block;
    bool loads;
    int connections;
  };
  // Both failing cases leave the list empty even though the connections are present, because the
  // list is read only after Status succeeds. A block without the list still loads, with an empty
  // list.
  const Case cases[] = {
      {"without Status", WireBlock().Bytes("DeviceConnections", connections).Build(), false, 0},
      {"Status without DeviceTraffic",
       WireBlock()
           .Bytes("Status", WireBlock().Integer("DeviceConnections", 2).Build())
           .Bytes("DeviceConnections", connections)
           .Build(),
       false, 0},
      {"Status and two connections",
       WireBlock().Bytes("Status", StatusBlock()).Bytes("DeviceConnections", connections).Build(), true, 2},
      {"Status and no list", WireBlock().Bytes("Status", StatusBlock()).Build(), true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCommCommandMCSStatus command;
    TCommParams params;
    ASSERT_TRUE(params.Deserialize(c.block));
    EXPECT_EQ(command.LoadParams(params), c.loads);
    // This is an ASSERT so that the indexing below stays in range.
    ASSERT_EQ(command.DeviceConnections.Count(), c.connections);
    if (c.connections == 2) {
      EXPECT_EQ(command.DeviceConnections[0], Connection(1));
      EXPECT_EQ(command.DeviceConnections[1], Connection(2));
    }
  }
}

TEST(MCSConfigCommandTest, WithoutConfigTheLoadFailsWithTheDefaults) {
  // The command starts from the sample so the final check shows Config reset to the defaults, not
  // merely left alone. With no "Config" field the read is from empty bytes and fails.
  TCommCommandMCSSetConfig command;
  command.Config = SampleConfig();
  TCommParams params;
  ASSERT_TRUE(params.Deserialize(WireBlock().Build()));
  EXPECT_FALSE(command.LoadParams(params));
  EXPECT_EQ(command.Config, TMobileCameraServerConfigData());
}

}  // namespace
}  // namespace ostravix
