/*
 * Tests the failover monitor record and its ten commands against blocks built field by field with
 * WireBlock. Sentinel differs from SampleMonitor in every field, so after a failed load each field
 * shows whether the load reached it. The record tests pin the write order, where a load stops when
 * a required value is missing, and the defaults for absent optional values. The command tests
 * check byte-exact output and a round trip through the registry by name. They also check the
 * registration order and the two encodings of RegistrationError.
 */
#include "model/server/failover_monitors.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "core/protocol/command_mapping.h"
#include "core/tests/scoped_command_registry.h"
#include "model/events/tests/action_blocks.h"
#include "model/tests/command_round_trip.h"
#include "model/tests/registration_order.h"
#include "model/tests/wire_block.h"
#include "model/tests/wire_bytes.h"

namespace ostravix {
namespace {

// Every secret here is made up.
TFailoverServerMonitorData SampleMonitor() {
  // Every field has a distinct value. The coordinates are exact binary fractions (-23.5, -46.625),
  // so float equality after a round trip is exact.
  return {true, "main", "Servidor principal", "10.0.0.2", 8610, "made-up-pass",
          {{1, 2}, {"ops", ""}}, {{3}, {"", "joe"}}, -23.5f, -46.625f};
}

TFailoverServerMonitorData Sentinel() {
  // Port -1 and the other values never match the sample, so any field equal to SampleMonitor after
  // a load was written by that load.
  return {false, "s1", "s2", "s3", -1, "s4", {{9}, {"s5", ""}}, {{8}, {"", "s6"}}, 1.5f, 2.5f};
}

TBytes ActionsBlock(const TEventActions& set) {
  // Failover action sets use the OwnActionsBlock layout, while the health-monitor tests use
  // FieldListActionsBlock.
  return OwnActionsBlock(set.Actions, set.Receivers.UserGroups, set.Receivers.Users);
}

// The sample's block from the wire layout, leaving out the key skip.
TBytes MonitorBlock(std::string_view skip = {}) {
  const TFailoverServerMonitorData m = SampleMonitor();
  WireBlock b;
  b.Boolean("Active", m.Active).String("Name", m.Name).String("Description", m.Description);
  b.String("Address", m.Address);
  // Only "Port" and "Longitude" are honoured as skips, the two required values the missing-value
  // test drops. The default empty skip builds the full block.
  if (skip != "Port") b.Integer("Port", m.Port);
  b.String("Password", m.Password);
  // The action sets sit after Password and before the coordinates, which is the order
  // SampleMonitor().Serialize() must produce.
  b.Bytes("FailoverActions", ActionsBlock(m.FailoverActions)).Bytes("FailbackActions", ActionsBlock(m.FailbackActions));
  b.Single("Latitude", m.Latitude);
  if (skip != "Longitude") b.Single("Longitude", m.Longitude);
  return b.Build();
}

TSerializableObjectStatusListRecord SampleStatus() { return {"main", "", "10.0.0.2", "OK"}; }

std::vector<CommandCase> AllCommands() {
  // Each case holds the registered name, a command with chosen fields, and its exact expected
  // parameter block. An empty list still carries "CO" 0, and list records are numbered from REC0.
  return {
      {"TCommCommandGetFailoverServerMonitorList", MakeCommand<TCommCommandGetFailoverServerMonitorList>(),
       WireBlock().Build()},
      {"TCommCommandFailoverServerMonitorList", MakeCommand<TCommCommandFailoverServerMonitorList>(),
       WireBlock().Bytes("List", WireBlock().Integer("CO", 0).Build()).Build()},
      {"TCommCommandGetFailoverServerMonitor",
       MakeCommand<TCommCommandGetFailoverServerMonitor>([](auto& c) { c.Name = "main"; }),
       WireBlock().String("Name", "main").Build()},
      {"TCommCommandFailoverServerMonitor", MakeCommand<TCommCommandFailoverServerMonitor>([](auto& c) {
         c.Data = SampleMonitor();
         c.RegistrationError = reObjectAlreadyExists;
       }),
       WireBlock().Bytes("Data", MonitorBlock()).Integer("RegistrationError", 1).Build()},
      {"TCommCommandSetFailoverServerMonitor",
       MakeCommand<TCommCommandSetFailoverServerMonitor>([](auto& c) { c.Data = SampleMonitor(); }),
       WireBlock().Bytes("Data", MonitorBlock()).Build()},
      {"TCommCommandDelFailoverServerMonitors",
       MakeCommand<TCommCommandDelFailoverServerMonitors>([](auto& c) { c.Monitors = "main,backup"; }),
       WireBlock().String("Monitors", "main,backup").Build()},
      {"TCommCommandSetFailoverServerMonitorsActive",
       MakeCommand<TCommCommandSetFailoverServerMonitorsActive>([](auto& c) { c.Monitors = "main"; }),
       WireBlock().String("Active", "False").String("Monitors", "main").Build()},
      {"TCommCommandFailoverServerMonitorResult", MakeCommand<TCommCommandFailoverServerMonitorResult>(),
       WireBlock().String("RegistrationError", "reNone").Build()},
      {"TCommCommandGetFailoverServerMonitorsStatus", MakeCommand<TCommCommandGetFailoverServerMonitorsStatus>(),
       WireBlock().Build()},
      {"TCommCommandFailoverServerMonitorsStatus",
       MakeCommand<TCommCommandFailoverServerMonitorsStatus>([](auto& c) { c.List.Add(SampleStatus()); }),
       WireBlock()
           .Bytes("List", WireBlock().Integer("CO", 1).Bytes("REC0", SerializeRecord(SampleStatus())).Build())
           .Build()},
  };
}

// EXPECT rather than ASSERT, because ASSERT cannot be used in a function returning a value. A
// parse failure is reported and the partly filled params are still returned.
TCommParams Params(const TBytes& bytes) {
  TCommParams params;
  EXPECT_TRUE(params.Deserialize(bytes));
  return params;
}

TEST(FailoverServerMonitorDataTest, WritesTheActionSetsBeforeTheCoordinatesAndReadsBack) {
  EXPECT_EQ(SampleMonitor().Serialize(), MonitorBlock());
  TFailoverServerMonitorData read = Sentinel();
  EXPECT_TRUE(read.Deserialize(MonitorBlock()));
  EXPECT_EQ(read, SampleMonitor());
}

// The coordinates are read before the action sets, although written after them.
TEST(FailoverServerMonitorDataTest, RequiredValuesEndTheLoadWhereTheyAreMissing) {
  const TFailoverServerMonitorData s = SampleMonitor();
  {
    SCOPED_TRACE("without Port");
    // Without Port the load stops right after Address. Active through Address come from the
    // sample, and Password onward keeps the sentinel values.
    TFailoverServerMonitorData read = Sentinel();
    EXPECT_FALSE(read.Deserialize(MonitorBlock("Port")));
    TFailoverServerMonitorData expected = Sentinel();
    expected.Active = s.Active;
    expected.Name = s.Name;
    expected.Description = s.Description;
    expected.Address = s.Address;
    EXPECT_EQ(read, expected);
  }
  {
    SCOPED_TRACE("without Longitude");
    // Without Longitude, Latitude has already been read. Because the coordinates are read before
    // the action sets, the load fails with both sets still at the sentinel.
    TFailoverServerMonitorData read = Sentinel();
    EXPECT_FALSE(read.Deserialize(MonitorBlock("Longitude")));
    TFailoverServerMonitorData expected = s;
    expected.FailoverActions = Sentinel().FailoverActions;
    expected.FailbackActions = Sentinel().FailbackActions;
    expected.Longitude = Sentinel().Longitude;
    EXPECT_EQ(read, expected);
  }
  {
    SCOPED_TRACE("Latitude as a Double");
    TFailoverServerMonitorData read;
    // Latitude must be a Single; the same value typed as a Double fails the load.
    EXPECT_FALSE(read.Deserialize(WireBlock().Integer("Port", 1).Double("Latitude", 1).Single("Longitude", 1).Build()));
  }
}

TEST(FailoverServerMonitorDataTest, OptionalValuesHaveDefaults) {
  TFailoverServerMonitorData read = Sentinel();
  // Only the three required values are given. Every other field comes back at its default rather
  // than the sentinel, so a load resets absent optional fields.
  EXPECT_TRUE(read.Deserialize(WireBlock().Integer("Port", 1).Single("Latitude", 0).Single("Longitude", 0).Build()));
  EXPECT_EQ(read, (TFailoverServerMonitorData{false, "", "", "", 1, "", {}, {}, 0.0f, 0.0f}));
}

TEST(FailoverCommandsTest, EachCommandIsByteExactAndRoundTripsThroughTheRegistryByName) {
  ScopedCommandRegistry registry;
  RunCommandRegistrations();
  // The returned list holds the cases that were checked; a count of 10 shows that none was
  // skipped.
  EXPECT_EQ(ExpectCommandsTravelExactly(AllCommands()).size(), 10u);
}

TEST(FailoverCommandsTest, RegistersTheTenClassesInOrder) {
  ExpectRegistersInOrder(RegisterFailoverLibraryCommands, AllCommands());
}

TEST(FailoverCommandsTest, TheResultTravelsAsItsNameOrAsAnIntegerAfterTheData) {
  TCommCommandFailoverServerMonitorResult result;
  EXPECT_EQ(result.GetParams().ToBytes(),
            WireBytes(R"(01 01 00 00 00 11 "RegistrationError" 08 06 00 00 00 "reNone")"));

  TCommCommandFailoverServerMonitor monitor;
  monitor.RegistrationError = reNoRights;
  const TBytes data = monitor.Data.Serialize();
  TBytes expected = WireBytes(R"(01 02 00 00 00 04 "Data" 09)");
  // The Bytes length goes as four little-endian bytes; for example, a size of 300 gives 2C 01 00
  // 00.
  for (int i = 0; i < 4; ++i) expected.push_back(static_cast<uint8_t>(data.size() >> (8 * i)));
  expected.insert(expected.end(), data.begin(), data.end());
  // In this command RegistrationError follows Data as an Integer, whereas the Result command
  // writes it as its name.
  const TBytes tail = WireBytes(R"(11 "RegistrationError" 01 04 00 00 00 0A 00 00 00)");
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(monitor.GetParams().ToBytes(), expected);
}

TEST(FailoverCommandsTest, MonitorNeedsTheIntegerResultBeforeItReadsTheData) {
  const TBytes blocks[] = {
      WireBlock().Bytes("Data", MonitorBlock()).Build(),
      WireBlock().Bytes("Data", MonitorBlock()).String("RegistrationError", "reNone").Build(),
  };
  // Neither a missing RegistrationError nor a String one lets the load proceed. Data stays at the
  // sentinel, so the integer is checked before Data is read.
  for (const TBytes& bytes : blocks) {
    TCommCommandFailoverServerMonitor command;
    command.Data = Sentinel();
    TCommParams params = Params(bytes);
    EXPECT_FALSE(command.LoadParams(params));
    EXPECT_EQ(command.Data, Sentinel());
  }
  TCommCommandFailoverServerMonitor command;
  // With the integer present, a Data block lacking Port still fails the whole load.
  TCommParams params = Params(WireBlock().Bytes("Data", MonitorBlock("Port")).Integer("RegistrationError", 0).Build());
  EXPECT_FALSE(command.LoadParams(params));
}

TEST(FailoverCommandsTest, SetAnswersTheMonitorsLoad) {
  TCommCommandSetFailoverServerMonitor command;
  TCommParams good = Params(WireBlock().Bytes("Data", MonitorBlock()).Build());
  EXPECT_TRUE(command.LoadParams(good));
  EXPECT_EQ(command.Data, SampleMonitor());
  TCommParams none = Params(WireBlock().Build());
  // Without a Data parameter, Set's load fails.
  EXPECT_FALSE(command.LoadParams(none));
}

}  // namespace
}  // namespace ostravix
