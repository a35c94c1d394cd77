/*
 * Tests the global event record and its ten commands against blocks built by hand with WireBlock.
 * SampleEvent supplies the values, and EventBlock lays them out under the record's three-letter
 * keys in the order the record writes them. Sentinel pre-fills a record so a test can see which
 * fields a failed or partial read overwrote. AllCommands pairs each command's class name with a
 * filled command and its exact expected bytes. Both the registry round trip and the
 * registration-order check use that one table, so its order must follow the registration order.
 */
#include "model/events/global_events.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "core/protocol/command_mapping.h"
#include "core/tests/scoped_command_registry.h"
#include "model/events/tests/action_blocks.h"
#include "model/tests/command_round_trip.h"
#include "model/tests/registration_order.h"
#include "model/tests/wire_block.h"

namespace ostravix {
namespace {

TGlobalEventData SampleEvent() {
  // The non-ASCII letters in the name and description make the byte-exact comparisons cover that
  // text too.
  return {true, "Pânico", "Botão de pânico", -23.5f, -46.625f, {{1, 2}, {"ops", "joe"}}, "ana,bob", "Operadores"};
}

// Its names, texts, coordinates, actions and rights differ from the sample's, so an equality check
// after a read shows which of them the read replaced. Active is true in both, so Active changes
// are not visible through this record.
TGlobalEventData Sentinel() { return {true, "s1", "s2", 1.5f, 2.5f, {{9}, {"s3", "s4"}}, "s5", "s6"}; }

// The sample's block from the wire layout, leaving out the key skip.
TBytes EventBlock(std::string_view skip = {}) {
  const TGlobalEventData e = SampleEvent();
  WireBlock b;
  b.Boolean("GAC", e.Active).String("GNA", e.Name).String("GDE", e.Description);
  // Only "GLA" can be left out; any other skip value builds the full block.
  if (skip != "GLA") b.Single("GLA", e.Latitude);
  b.Single("GLO", e.Longitude);
  // "GEA" nests the event-actions block that OwnActionsBlock builds from the actions, the receiver
  // groups and the users.
  b.Bytes("GEA", OwnActionsBlock(e.EventActions.Actions, e.EventActions.Receivers.UserGroups,
                                 e.EventActions.Receivers.Users));
  b.String("GUR", e.UserRights).String("GUG", e.UserGroupRights);
  return b.Build();
}

// Each case holds the registered name, a command filled by MakeCommand's lambda, and the exact
// params block it must write. TCommCommandGlobalEvent writes RegistrationError as an Integer.
// TCommCommandGlobalEventOK writes it as the value's name. Fields left unset, such as Admin, still
// appear with their defaults.
std::vector<CommandCase> AllCommands() {
  return {
      {"TCommCommandGetGlobalEventList",
       MakeCommand<TCommCommandGetGlobalEventList>([](auto& c) { c.AllRecords = true; }),
       WireBlock().String("AllRecords", "True").Build()},
      {"TCommCommandGlobalEventList", MakeCommand<TCommCommandGlobalEventList>(),
       WireBlock().Bytes("List", WireBlock().Integer("CO", 0).Build()).Build()},
      {"TCommCommandGetGlobalEvent", MakeCommand<TCommCommandGetGlobalEvent>([](auto& c) { c.Name = "Pânico"; }),
       WireBlock().String("Name", "Pânico").String("Admin", "False").Build()},
      {"TCommCommandGlobalEvent", MakeCommand<TCommCommandGlobalEvent>([](auto& c) {
         c.Data = SampleEvent();
         c.RegistrationError = reErrorSavingObject;
       }),
       WireBlock().Bytes("Data", EventBlock()).Integer("RegistrationError", 9).Build()},
      {"TCommCommandSetGlobalEvent", MakeCommand<TCommCommandSetGlobalEvent>([](auto& c) { c.Data = SampleEvent(); }),
       WireBlock().Bytes("Data", EventBlock()).Build()},
      {"TCommCommandDelGlobalEvents",
       MakeCommand<TCommCommandDelGlobalEvents>([](auto& c) { c.GlobalEvents = "Pânico"; }),
       WireBlock().String("GlobalEvents", "Pânico").Build()},
      {"TCommCommandGlobalEventOK",
       MakeCommand<TCommCommandGlobalEventOK>([](auto& c) { c.RegistrationError = reNoRights; }),
       WireBlock().String("RegistrationError", "reNoRights").Build()},
      {"TCommCommandSetGlobalEventActive", MakeCommand<TCommCommandSetGlobalEventActive>([](auto& c) {
         c.Active = true;
         c.Events = "Pânico";
       }),
       WireBlock().String("Active", "True").String("Events", "Pânico").Build()},
      {"TCommCommandSetGlobalEventObjectsRights", MakeCommand<TCommCommandSetGlobalEventObjectsRights>([](auto& c) {
         c.GlobalEvents = "Pânico";
         c.RegistrationAction = tdNegar;
         c.ObjectType = soCamera;
         c.Selected = "cam1";
       }),
       WireBlock()
           .String("GlobalEvents", "Pânico")
           .String("RegistrationAction", "tdNegar")
           .String("ObjectType", "soCamera")
           .String("Selected", "cam1")
           .Build()},
      {"TCommCommandTriggerGlobalEvent",
       MakeCommand<TCommCommandTriggerGlobalEvent>([](auto& c) { c.Event = "Pânico"; }),
       WireBlock().String("Event", "Pânico").Build()},
  };
}

// Serialize must give exactly the hand-built block, and reading it back into the sentinel must
// replace every field.
TEST(GlobalEventDataTest, WritesItsThreeLetterKeysAndReadsBack) {
  EXPECT_EQ(SampleEvent().Serialize(), EventBlock());
  TGlobalEventData read = Sentinel();
  EXPECT_TRUE(read.Deserialize(EventBlock()));
  EXPECT_EQ(read, SampleEvent());
}

TEST(GlobalEventDataTest, OnlyTheCoordinatesAreRequired) {
  {
    SCOPED_TRACE("only GLA and GLO");
    TGlobalEventData read = Sentinel();
    EXPECT_TRUE(read.Deserialize(WireBlock().Single("GLA", 1).Single("GLO", 2).Build()));
    TGlobalEventData expected;  // every field at its default but the two coordinates
    expected.Latitude = 1.0f;
    expected.Longitude = 2.0f;
    EXPECT_EQ(read, expected);
  }
  {
    // Fields are read in key order and the read stops at the first missing required key. Active,
    // Name and Description were already taken from the block, while the fields after "GLA" keep
    // their sentinel values.
    SCOPED_TRACE("without GLA");
    TGlobalEventData read = Sentinel();
    EXPECT_FALSE(read.Deserialize(EventBlock("GLA")));
    TGlobalEventData expected = Sentinel();
    expected.Active = SampleEvent().Active;
    expected.Name = SampleEvent().Name;
    expected.Description = SampleEvent().Description;
    EXPECT_EQ(read, expected);
  }
  {
    // The value type must match: "GLO" written as a Double fails where a Single is required.
    SCOPED_TRACE("GLO as a Double");
    TGlobalEventData read;
    EXPECT_FALSE(read.Deserialize(WireBlock().Single("GLA", 1).Double("GLO", 2).Build()));
  }
}

// The registry is scoped so the registrations run here stay within this test. The size check
// expects one result for each of the ten cases in AllCommands.
TEST(GlobalEventCommandsTest, EachCommandIsByteExactAndRoundTripsThroughTheRegistryByName) {
  ScopedCommandRegistry registry;
  RunCommandRegistrations();
  EXPECT_EQ(ExpectCommandsTravelExactly(AllCommands()).size(), 10u);
}

TEST(GlobalEventCommandsTest, RegistersTheTenClassesInOrder) {
  // RegisterGlobalEventsLibraryCommands must register the classes in the same order that
  // AllCommands lists them.
  ExpectRegistersInOrder(RegisterGlobalEventsLibraryCommands, AllCommands());
}

// One block has no result, and the other has the result as a String rather than an Integer. Both
// loads fail and Data keeps the sentinel, showing that Data is read only after the Integer result
// has been read.
TEST(GlobalEventCommandsTest, EventNeedsTheIntegerResultBeforeItReadsTheData) {
  const TBytes blocks[] = {
      WireBlock().Bytes("Data", EventBlock()).Build(),
      WireBlock().Bytes("Data", EventBlock()).String("RegistrationError", "reNone").Build(),
  };
  for (const TBytes& bytes : blocks) {
    TCommCommandGlobalEvent command;
    command.Data = Sentinel();
    TCommParams params;
    ASSERT_TRUE(params.Deserialize(bytes));
    EXPECT_FALSE(command.LoadParams(params));
    EXPECT_EQ(command.Data, Sentinel());
  }
}

TEST(GlobalEventCommandsTest, RightsEnumerationsOutsideTheirValuesKeepTheOldOnes) {
  TCommCommandSetGlobalEventObjectsRights command;
  command.RegistrationAction = tdNegar;
  command.ObjectType = soMap;
  TCommParams params;
  // "1" and "CAMERA" are not value names. The load still answers true, reads "Selected", and
  // leaves both enumerations as they were.
  ASSERT_TRUE(params.Deserialize(
      WireBlock().String("RegistrationAction", "1").String("ObjectType", "CAMERA").String("Selected", "x").Build()));
  EXPECT_TRUE(command.LoadParams(params));
  EXPECT_EQ(command.RegistrationAction, tdNegar);
  EXPECT_EQ(command.ObjectType, soMap);
  EXPECT_EQ(command.Selected, "x");
}

}  // namespace
}  // namespace ostravix
