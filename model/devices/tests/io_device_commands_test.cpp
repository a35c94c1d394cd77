/*
 * Tests the twelve I/O device commands. Each case in AllCommands builds a command with sample
 * values and pairs it with its expected wire block. The shared helpers compare each case byte for
 * byte, round-trip it through the command registry by class name and check it against the order
 * RegisterIODevicesLibraryCommands uses. Two more tests cover what the device-data and status
 * commands return from LoadParams when their nested blocks are missing, mistyped or short.
 */
#include "model/devices/io_device_commands.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/protocol/command_mapping.h"
#include "core/tests/scoped_command_registry.h"
#include "model/events/tests/action_blocks.h"
#include "model/tests/command_round_trip.h"
#include "model/tests/registration_order.h"
#include "model/tests/sequential_quid.h"
#include "model/tests/wire_block.h"

namespace ostravix {
namespace {

// Every secret here is made up.
TIODeviceData SampleDevice() {
  TIODeviceData d;
  d.General.Name = "io1";
  d.General.InputPorts = 8;
  d.General.ConnectionAddress = "10.0.0.7";
  d.General.ConnectionPass = "made-up-pass";
  d.General.Latitude = -23.5f;
  d.IO.InputTimeout = 3000;
  d.Events.Communication.Failure.FailureTime = 30;
  d.Events.Communication.Restored.EventActions.Receivers = {"ops", "joe"};
  return d;
}

TIODeviceDataEventsCommunication SampleCommunication() {
  TIODeviceDataEventsCommunication c;
  // The values follow the struct's field order: Activate, FailureTime, Retrigger, then the
  // actions' bytes and receivers, which matches the Failure block expected below.
  c.Failure = {true, 30, false, {{1, 2}, {"ops", "joe"}}};
  // Restored has no failure time: Activate, TriggerOnFailureOnly, then actions with no action
  // bytes and an empty group name.
  c.Restored = {true, false, {{}, {"", "ana"}}};
  return c;
}

// Name, an empty description, model, working, address, active and inactivity times, the three port
// states and a scheduling state of 0.
TIODeviceStatusData SampleStatus() { return {"io1", "", "IO-8", true, "10.0.0.7", 1, 2, {"a", "b", "c"}, 0}; }

// The expected List block serializes this same record as REC0, so both sides agree whatever its
// fields hold.
TSerializableObjectDescriptionListRecord SampleDescription() { return {SequentialQUID(1), "io1", "Portaria", {}}; }

// Each case gives the class name, a command filled by the lambda and the exact parameter block it
// must write; this order is also the expected registration order.
std::vector<CommandCase> AllCommands() {
  return {
      {"TCommCommandGetIODevicesList", MakeCommand<TCommCommandGetIODevicesList>(), WireBlock().Build()},
      {"TCommCommandIODevicesList",
       MakeCommand<TCommCommandIODevicesList>([](auto& c) { c.List.Add(SampleDescription()); }),
       WireBlock()
           .Bytes("List", WireBlock().Integer("CO", 1).Bytes("REC0", SerializeRecord(SampleDescription())).Build())
           .Build()},
      {"TCommCommandGetIODeviceData", MakeCommand<TCommCommandGetIODeviceData>([](auto& c) { c.Device = "io1"; }),
       WireBlock().String("Device", "io1").Build()},
      {"TCommCommandIODeviceData", MakeCommand<TCommCommandIODeviceData>([](auto& c) {
         c.Data = SampleDevice();
         c.RegistrationError = reNoRights;  // never travels
       }),
       WireBlock().Bytes("Data", SampleDevice().Serialize()).Build()},
      {"TCommCommandSetIODeviceData",
       MakeCommand<TCommCommandSetIODeviceData>([](auto& c) { c.Data = SampleDevice(); }),
       WireBlock().Bytes("Data", SampleDevice().Serialize()).Build()},
      {"TCommCommandDelIODevices", MakeCommand<TCommCommandDelIODevices>([](auto& c) { c.Devices = "io1,io2"; }),
       WireBlock().String("Devices", "io1,io2").Build()},
      {"TCommCommandIODeviceOK",
       MakeCommand<TCommCommandIODeviceOK>([](auto& c) { c.RegistrationError = reObjectNotFound; }),
       WireBlock().String("RegistrationError", "reObjectNotFound").Build()},
      {"TCommCommandSetIODevicesActive", MakeCommand<TCommCommandSetIODevicesActive>([](auto& c) {
         c.Devices = "io1";
         // Active travels as the String "True", not as a Boolean value.
         c.Active = true;
       }),
       WireBlock().String("Devices", "io1").String("Active", "True").Build()},
      {"TCommCommandSetIODevicesEventScheduling", MakeCommand<TCommCommandSetIODevicesEventScheduling>([](auto& c) {
         c.Devices = "io1";
         // Scheduling is written as a Bytes value holding these two bytes unchanged.
         c.Scheduling = {5, 6};
       }),
       WireBlock().String("Devices", "io1").Bytes("Scheduling", {5, 6}).Build()},
      {"TCommCommandSetIODevicesCommunicationEvent",
       MakeCommand<TCommCommandSetIODevicesCommunicationEvent>([](auto& c) {
         c.Devices = "io1";
         c.EventData = SampleCommunication();
       }),
       WireBlock()
           .String("Devices", "io1")
           .Bytes("EventData",
                  WireBlock()
                      .Bytes("Failure", WireBlock()
                                            .String("Activate", "True")
                                            .Integer("FailureTime", 30)
                                            .String("Retrigger", "False")
                                            .Bytes("EventActions", FieldListActionsBlock({1, 2}, "ops", "joe"))
                                            .Build())
                      .Bytes("Restored", WireBlock()
                                             .String("Activate", "True")
                                             .String("TriggerOnFailureOnly", "False")
                                             .Bytes("EventActions", FieldListActionsBlock({}, "", "ana"))
                                             .Build())
                      .Build())
           .Build()},
      {"TCommCommandGetIODevicesStatus", MakeCommand<TCommCommandGetIODevicesStatus>(), WireBlock().Build()},
      {"TCommCommandIODevicesStatus",
       MakeCommand<TCommCommandIODevicesStatus>([](auto& c) { c.Status.Add(SampleStatus()); }),
       WireBlock()
           .Bytes("Status", WireBlock().Integer("CO", 1).Bytes("REC0", SampleStatus().Serialize()).Build())
           .Build()},
  };
}

TEST(IODeviceCommandsTest, EachCommandIsByteExactAndRoundTripsThroughTheRegistryByName) {
  ScopedCommandRegistry registry;
  RunCommandRegistrations();
  // The helper returns the cases it checked; requiring 12 catches a case dropped from the list.
  EXPECT_EQ(ExpectCommandsTravelExactly(AllCommands()).size(), 12u);
}

TEST(IODeviceCommandsTest, RegistersTheTwelveClassesInOrder) {
  // Compares the classes the function registers, in order, with the names in AllCommands.
  ExpectRegistersInOrder(RegisterIODevicesLibraryCommands, AllCommands());
}

TEST(IODeviceDataCommandTest, CarriesNoRegistrationResultAndAnswersTheDevicesLoad) {
  TCommCommandIODeviceData command;
  command.Data = SampleDevice();
  // The result field is left out of the parameters, as in the TCommCommandIODeviceData case above.
  EXPECT_FALSE(command.GetParams().ParamExists("RegistrationError"));

  struct Case {
    const char* name;
    TBytes block;
    bool loads;
  };
  const Case cases[] = {
      {"a device", WireBlock().Bytes("Data", SampleDevice().Serialize()).Build(), true},
      {"no Data reads as an empty device, which lacks GNE", WireBlock().Build(), false},
      {"Data as a String", WireBlock().String("Data", "x").Build(), false},
  };
  // Each case loads into a fresh command, so one outcome cannot carry into the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TCommCommandSetIODeviceData set;
    TCommParams params;
    ASSERT_TRUE(params.Deserialize(c.block));
    EXPECT_EQ(set.LoadParams(params), c.loads);
  }
}

TEST(IODevicesStatusCommandTest, AnswersTheListsLoad) {
  TCommCommandIODevicesStatus command;
  TCommParams params;
  // CO claims two records but only REC0 is present, so the load fails after reading the first.
  ASSERT_TRUE(params.Deserialize(
      WireBlock()
          .Bytes("Status", WireBlock().Integer("CO", 2).Bytes("REC0", SampleStatus().Serialize()).Build())
          .Build()));
  EXPECT_FALSE(command.LoadParams(params));
  // The record read before the failure stays in the list.
  ASSERT_EQ(command.Status.Count(), 1);
  EXPECT_EQ(command.Status[0], SampleStatus());

  TCommParams none;
  ASSERT_TRUE(none.Deserialize(WireBlock().Build()));
  // A block with no Status loads as an empty list and clears the item left from the failed load.
  EXPECT_TRUE(command.LoadParams(none));
  EXPECT_EQ(command.Status.Count(), 0);
}

}  // namespace
}  // namespace ostravix
