/*
 * Checks the analytics configuration command module against its wire format and the command
 * registry. AllCommands pairs a filled instance of each of the 33 command classes with the exact
 * parameter block it must produce, built with WireBlock. The first two tests feed that table to
 * shared helpers that check byte-exact encoding, round trips by class name and registration order.
 * The remaining tests pin individual rules: enumerations travel as names, some lists travel
 * compressed and others raw, a real-time event is rebuilt from its numeric type, failed loads keep
 * or clear state in defined ways, and a counter value keeps all 32 bits.
 */
#include "server/configuration/analytics_configuration_commands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/base/compression.h"
#include "core/base/library_init.h"
#include "core/protocol/command_mapping.h"
#include "core/tests/scoped_command_registry.h"
#include "model/lpr/lpr_network_commands.h"
#include "model/tests/command_round_trip.h"
#include "model/tests/registration_order.h"
#include "model/tests/wire_block.h"
#include "model/tests/wire_bytes.h"
#include "platform/tests/temp_registry.h"
#include "server/commands/analytics_network_commands.h"
#include "server/tests/analytics_samples.h"
#include "server/tests/block_layout.h"

namespace ostravix {
namespace {

// Builds one play-sound action with three numeric arguments, with receivers made of the group
// "Operadores" plus the given user. Callers pass different users, so the Failure and Restored
// events differ and a swapped field would break equality.
TEventActions SampleActions(const char* users) {
  TEventActions actions;
  actions.SetActions(std::vector<TEventActionRecord>{{eaPlaySound, {1, 2, 3}, {}}});
  actions.Receivers = {"Operadores", users};
  return actions;
}

// Fills every top-level field so the serialized block carries all thirteen keys the layout test
// expects. The accented strings make the text fields carry non-ASCII content.
TAnalyticsConfigurationData SampleConfiguration() {
  TAnalyticsConfigurationData data;
  data.Active = true;
  data.Name = "Portão";
  data.Description = "Objetos abandonados";
  data.Camera = "Câmera 1";
  data.ProcessingType = apEdgeServer;
  // atVCA and aaConditionalByPreset, like apEdgeServer above, are read back later as strings,
  // which shows that enumerations travel by name.
  data.ServerData = {"Perfil 1", "Rede Sul", true, atVCA, {aaConditionalByPreset, {4}}};
  data.EdgeServerData = {"Edge", "2.1", "10.0.0.9", 8610, true, "edge", "s3cret", "cam-7"};
  data.ConfigData = {0x01, 0x00, 0x00, 0x00, 0x00};
  data.OperationSchedule = {9, 8, 7};
  data.UserRights = "ana";
  data.UserGroupRights = "ops";
  data.Options.MetadataOffset = 250;
  // Failure carries an extra integer, 30, that Restored lacks. Both embed an event-action block
  // whose layout is checked field by field further down.
  data.Events.Communication.Failure = {true, 30, true, SampleActions("joe")};
  data.Events.Communication.Restored = {true, true, SampleActions("bob")};
  return data;
}

TAnalyticsConfigurationStatusList SampleStatuses() {
  TAnalyticsConfigurationStatusList list;
  list.Add({"Portão", "Câmera 1", "d", "Perfil 1", 15, 3600, 60, true, "ok", "10.0.0.2", "Rede Sul", 3,
            {"10.0.0.3", 1, 2, 3, 4}});
  return list;
}

TAnalyticsConfigurationCameraList SampleCameras() {
  TAnalyticsConfigurationCameraList list;
  list.Add({"Câmera 1", "P1365", "9.80", "Perfil 1,Perfil 2", "1,2,3"});
  return list;
}

TAnalyticsConfigurationDataList SampleConfigurations() {
  TAnalyticsConfigurationDataList list;
  list.Add(SampleConfiguration());
  return list;
}

TCameraConnectionData SampleConnection() {
  TCameraConnectionData data;
  data.Name = "Câmera 1";
  data.Address = "10.0.0.7";
  data.Port = 554;
  data.User = "viewer";
  data.Password = "pw";
  data.Timeout = 5000;
  return data;
}

TSerializableStringList SampleNetworks() {
  TSerializableStringList list;
  list.Add("Rede Sul");
  list.Add("Rede Norte");
  return list;
}

// Builds the expected blocks for compressed list parameters the same way the commands build them.
// The byte-exact comparison therefore relies on CompressBytes giving equal output for equal input.
TBytes Compressed(const TBytes& bytes) { return CompressBytes(bytes); }

// The 33 classes in registration order, each with a sample and the block it travels as.
std::vector<CommandCase> AllCommands() {
  // An empty parameter block, expected from each request command that carries no fields.
  const TBytes none = WireBlock().Build();
  // Options travel as nested blocks: Data holds Database, which holds the two cleaner settings.
  // The boolean is written as the string "True" and the day count as an integer.
  const TBytes options = WireBlock().Bytes("Data", WireBlock()
                                                       .Bytes("Database", WireBlock()
                                                                              .String("ActivateRecordCleaner", "True")
                                                                              .Integer("RecordCleanerDays", 90)
                                                                              .Build())
                                                       .Build())
                             .Build();
  // Shared by the set and reply options commands, so both must produce the identical block above.
  // The values {true, 90} match its two entries.
  auto fillOptions = [](auto& c) { c.Data.Database = {true, 90}; };
  // Order matters because RegistersThe33ClassesInOrder compares this sequence against
  // registration. The data, status and camera lists are expected compressed. The configuration
  // list (a "CO" count of 0), the network names and the real-time monitor lists are expected raw.
  return {
      {"TCommCommandGetAnalyticsConfigurationList",
       MakeCommand<TCommCommandGetAnalyticsConfigurationList>([](auto& c) { c.AllRecords = true; }),
       WireBlock().String("AllRecords", "True").Build()},
      {"TCommCommandAnalyticsConfigurationList", MakeCommand<TCommCommandAnalyticsConfigurationList>(),
       WireBlock().Bytes("List", WireBlock().Integer("CO", 0).Build()).Build()},
      {"TCommCommandGetAnalyticsConfigurationDataList",
       MakeCommand<TCommCommandGetAnalyticsConfigurationDataList>([](auto& c) { c.AllRecords = true; }),
       WireBlock().String("AllRecords", "True").Build()},
      {"TCommCommandAnalyticsConfigurationDataList",
       MakeCommand<TCommCommandAnalyticsConfigurationDataList>([](auto& c) { c.List = SampleConfigurations(); }),
       WireBlock().Bytes("List", Compressed(SampleConfigurations().Serialize())).Build()},
      {"TCommCommandGetAnalyticsConfiguration", MakeCommand<TCommCommandGetAnalyticsConfiguration>([](auto& c) {
         c.Name = "Portão";
         c.Admin = true;
       }),
       WireBlock().String("Name", "Portão").String("Admin", "True").Build()},
      {"TCommCommandAnalyticsConfiguration", MakeCommand<TCommCommandAnalyticsConfiguration>([](auto& c) {
         c.Data = SampleConfiguration();
         // Here RegistrationError is expected as the integer 2, while
         // TCommCommandAnalyticsConfigurationOK sends its RegistrationError as the enumeration
         // name. The two commands encode the same field differently.
         c.RegistrationError = reObjectNotFound;
       }),
       WireBlock().Bytes("Data", SampleConfiguration().Serialize()).Integer("RegistrationError", 2).Build()},
      {"TCommCommandSetAnalyticsConfiguration",
       MakeCommand<TCommCommandSetAnalyticsConfiguration>([](auto& c) { c.Data = SampleConfiguration(); }),
       WireBlock().Bytes("Data", SampleConfiguration().Serialize()).Build()},
      {"TCommCommandDelAnalyticsConfigurations",
       MakeCommand<TCommCommandDelAnalyticsConfigurations>([](auto& c) { c.Configurations = "Portão"; }),
       WireBlock().String("Configurations", "Portão").Build()},
      {"TCommCommandAnalyticsConfigurationOK",
       MakeCommand<TCommCommandAnalyticsConfigurationOK>([](auto& c) { c.RegistrationError = reNoRights; }),
       WireBlock().String("RegistrationError", "reNoRights").Build()},
      {"TCommCommandSetAnalyticsConfigurationActive",
       MakeCommand<TCommCommandSetAnalyticsConfigurationActive>([](auto& c) {
         c.Active = true;
         c.Configurations = "Portão";
       }),
       WireBlock().String("Active", "True").String("Configurations", "Portão").Build()},
      {"TCommCommandSetAnalyticsConfigurationOperationScheduling",
       MakeCommand<TCommCommandSetAnalyticsConfigurationOperationScheduling>([](auto& c) {
         c.Configurations = "Portão";
         // The schedule bytes are expected verbatim as a Bytes parameter.
         c.Schedule = {1, 2};
       }),
       WireBlock().String("Configurations", "Portão").Bytes("Schedule", {1, 2}).Build()},
      {"TCommCommandSetAnalyticsConfigurationsOptions",
       MakeCommand<TCommCommandSetAnalyticsConfigurationsOptions>([](auto& c) {
         c.AnalyticsConfigurations = "Portão";
         // A negative offset checks that MetadataOffset travels as a signed integer, so -40 must
         // come back as -40.
         c.Data.MetadataOffset = -40;
       }),
       WireBlock()
           .String("AnalyticsConfigurations", "Portão")
           .Bytes("Data", WireBlock().Integer("MetadataOffset", -40).Build())
           .Build()},
      {"TCommCommandSetAnalyticsConfigurationsEvents",
       MakeCommand<TCommCommandSetAnalyticsConfigurationsEvents>([](auto& c) {
         c.AnalyticsConfigurations = "Portão";
         // The events record is expected as SerializeRecord output, the same encoding it has
         // inside the full configuration block.
         c.Data = SampleConfiguration().Events;
       }),
       WireBlock()
           .String("AnalyticsConfigurations", "Portão")
           .Bytes("Data", SerializeRecord(SampleConfiguration().Events))
           .Build()},
      {"TCommCommandSetAnalyticsConfigurationObjectsRights",
       MakeCommand<TCommCommandSetAnalyticsConfigurationObjectsRights>([](auto& c) {
         c.AnalyticsConfigurations = "Portão";
         // tdNegar, and soCamera below, are expected as their names in string parameters.
         c.RegistrationAction = tdNegar;
         c.ObjectType = soCamera;
         c.Selected = "cam1";
       }),
       WireBlock()
           .String("AnalyticsConfigurations", "Portão")
           .String("RegistrationAction", "tdNegar")
           .String("ObjectType", "soCamera")
           .String("Selected", "cam1")
           .Build()},
      {"TCommCommandGetAnalyticsConfigurationStatus", MakeCommand<TCommCommandGetAnalyticsConfigurationStatus>(), none},
      {"TCommCommandAnalyticsConfigurationStatus",
       MakeCommand<TCommCommandAnalyticsConfigurationStatus>([](auto& c) { c.StatusList = SampleStatuses(); }),
       WireBlock().Bytes("StatusList", Compressed(SampleStatuses().Serialize())).Build()},
      {"TCommCommandGetAnalyticsConfigurationCameraList", MakeCommand<TCommCommandGetAnalyticsConfigurationCameraList>(),
       none},
      {"TCommCommandAnalyticsConfigurationCameraList",
       MakeCommand<TCommCommandAnalyticsConfigurationCameraList>([](auto& c) { c.Cameras = SampleCameras(); }),
       WireBlock().Bytes("Cameras", Compressed(SampleCameras().Serialize())).Build()},
      {"TCommCommandGetAnalyticsConfigurationCameraConnectionData",
       MakeCommand<TCommCommandGetAnalyticsConfigurationCameraConnectionData>([](auto& c) {
         c.CameraName = "Câmera 1";
         c.MediaProfile = "Perfil 1";
       }),
       WireBlock().String("CameraName", "Câmera 1").String("MediaProfile", "Perfil 1").Build()},
      {"TCommCommandAnalyticsConfigurationCameraConnectionData",
       MakeCommand<TCommCommandAnalyticsConfigurationCameraConnectionData>([](auto& c) { c.Data = SampleConnection(); }),
       WireBlock().Bytes("Data", SampleConnection().Serialize()).Build()},
      {"TCommCommandSetAnalyticsConfigurationRealTimeMonitor",
       MakeCommand<TCommCommandSetAnalyticsConfigurationRealTimeMonitor>([](auto& c) { c.Name = "Portão"; }),
       WireBlock().String("Name", "Portão").Build()},
      {"TCommCommandSetAnalyticsConfigurationRealTimeMonitorResponse",
       MakeCommand<TCommCommandSetAnalyticsConfigurationRealTimeMonitorResponse>(
           [](auto& c) { c.ResponseCode = amrNoRights; }),
       WireBlock().String("ResponseCode", "amrNoRights").Build()},
      {"TCommCommandAnalyticsConfigurationRealTimeMonitorDataObjectList",
       MakeCommand<TCommCommandAnalyticsConfigurationRealTimeMonitorDataObjectList>(
           [](auto& c) { c.ObjectsList.Assign(SampleObjects().get()); }),
       WireBlock().Bytes("ObjectsList", SampleObjects()->Serialize()).Build()},
      {"TCommCommandAnalyticsConfigurationRealTimeMonitorDataCounterList",
       MakeCommand<TCommCommandAnalyticsConfigurationRealTimeMonitorDataCounterList>(
           [](auto& c) { c.CounterList.Assign(SampleCounters().get()); }),
       WireBlock().Bytes("CounterList", SampleCounters()->Serialize()).Build()},
      {"TCommCommandAnalyticsConfigurationRealTimeMonitorDataZoneList",
       MakeCommand<TCommCommandAnalyticsConfigurationRealTimeMonitorDataZoneList>(
           [](auto& c) { c.ZoneList.Assign(SampleZones().get()); }),
       WireBlock().Bytes("ZoneList", SampleZones()->Serialize()).Build()},
      {"TCommCommandAnalyticsConfigurationRealTimeMonitorDataEvent",
       MakeCommand<TCommCommandAnalyticsConfigurationRealTimeMonitorDataEvent>(
           [](auto& c) { c.Event = std::make_unique<TAnalyticsEventFaceDetection>(SampleFaceEvent()); }),
       WireBlock().Integer("EventType", 13).Bytes("Event", SampleFaceEvent().Serialize()).Build()},
      {"TCommCommandAnalyticsConfigurationSetCounter",
       MakeCommand<TCommCommandAnalyticsConfigurationSetCounter>([](auto& c) {
         c.Name = "Portão";
         c.ID = 3;
         // 4000000000 exceeds the int32_t range, so the expected integer parameter holds it
         // reinterpreted as int32_t: 4000000000 - 4294967296 = -294967296. The round trip must
         // restore the unsigned value.
         c.Value = 4000000000u;
       }),
       WireBlock().String("Name", "Portão").Integer("ID", 3).Integer("Value", int32_t(4000000000u)).Build()},
      {"TCommCommandGetAnalyticsNetworkNames", MakeCommand<TCommCommandGetAnalyticsNetworkNames>(), none},
      {"TCommCommandAnalyticsNetworkNames",
       MakeCommand<TCommCommandAnalyticsNetworkNames>([](auto& c) { c.Networks = SampleNetworks(); }),
       WireBlock().Bytes("Networks", SampleNetworks().Serialize()).Build()},
      {"TCommCommandGetAnalyticsConfigurationOptions", MakeCommand<TCommCommandGetAnalyticsConfigurationOptions>(),
       none},
      {"TCommCommandSetAnalyticsConfigurationOptions",
       MakeCommand<TCommCommandSetAnalyticsConfigurationOptions>(fillOptions), options},
      {"TCommCommandAnalyticsConfigurationOptions", MakeCommand<TCommCommandAnalyticsConfigurationOptions>(fillOptions),
       options},
      {"TCommCommandAnalyticsConfigurationOptionsOK", MakeCommand<TCommCommandAnalyticsConfigurationOptionsOK>(), none},
  };
}

// Registers only this module in a fresh registry and then checks every case in AllCommands. The
// helper's result is expected to hold one entry per case, 33 in all.
TEST(AnalyticsConfigurationCommandsTest, EachCommandIsByteExactAndRoundTripsThroughTheRegistryByName) {
  ScopedCommandRegistry registry;
  RegisterAnalyticsConfigurationCommands();
  EXPECT_EQ(ExpectCommandsTravelExactly(AllCommands()).size(), 33u);
}

TEST(AnalyticsConfigurationCommandsTest, RegistersThe33ClassesInOrder) {
  // ExpectRegistersInOrder receives the registration function together with the case table, and
  // the table's order is the order it expects.
  ExpectRegistersInOrder(RegisterAnalyticsConfigurationCommands, AllCommands());
}

TEST(AnalyticsConfigurationCommandsTest, EveryModuleRegistersTogetherAndNoneTwice) {
  TempRegistry settings;  // the initialization reads settings
  ScopedCommandRegistry registry;
  // InitializeLibraries registers every module at once. The lookups sample this module's first and
  // last classes along with LPR classes and an analytics login class.
  InitializeLibraries();
  ASSERT_NE(CommandMapping(), nullptr);
  for (std::string_view name : {CommandNameOf<TCommCommandLPRLoginRequired>(),
                                CommandNameOf<TCommCommandLPRProcessSingleFrameResponse>(),
                                CommandNameOf<TCommCommandGetAnalyticsConfigurationList>(),
                                CommandNameOf<TCommCommandAnalyticsConfigurationOptionsOK>(),
                                CommandNameOf<TCommCommandAnalyticsLoginRequired>()}) {
    EXPECT_NE(CommandMapping()->LocateCommandClass(name), nullptr) << name;
  }
  // Registering either module again after initialization must throw ECommandAlreadyRegistered, so
  // no class name is accepted twice.
  EXPECT_THROW(RegisterLPRNetworkCommands(), ECommandAlreadyRegistered);
  EXPECT_THROW(RegisterAnalyticsConfigurationCommands(), ECommandAlreadyRegistered);
  // Releases what InitializeLibraries set up before the scoped registry and the temporary settings
  // go out of scope.
  FinalizeLibraries(false);
}

TEST(AnalyticsConfigurationDataTest, EnumerationsTravelByNameAndEventActionsByFieldList) {
  const TBytes block = SampleConfiguration().Serialize();
  // Key order in the block is fixed. Enumerations and booleans appear as String entries and nested
  // records as Bytes.
  EXPECT_EQ(BlockLayout(block),
            "Active:String Name:String Description:String Camera:String ProcessingType:String ServerData:Bytes "
            "EdgeServerData:Bytes ConfigData:Bytes OperationSchedule:Bytes UserRights:String UserGroupRights:String "
            "Options:Bytes Events:Bytes");
  TCommParams data;
  ASSERT_TRUE(data.Deserialize(block));
  // The processing type is stored under its enumeration name, not a numeric value.
  EXPECT_EQ(data.ReadStringParam("ProcessingType"), "apEdgeServer");
  TCommParams server;
  ASSERT_TRUE(server.Deserialize(data.ReadBytesParam("ServerData")));
  EXPECT_EQ(server.ReadStringParam("Engine"), "atVCA");
  TCommParams activation;
  ASSERT_TRUE(activation.Deserialize(server.ReadBytesParam("Activation")));
  EXPECT_EQ(activation.ReadStringParam("ActivationType"), "aaConditionalByPreset");

  TCommParams events, communication;
  ASSERT_TRUE(events.Deserialize(data.ReadBytesParam("Events")));
  ASSERT_TRUE(communication.Deserialize(events.ReadBytesParam("Communication")));
  for (const char* name : {"Failure", "Restored"}) {
    SCOPED_TRACE(name);
    TCommParams event, actions, receivers;
    // Each communication event nests an EventActions block. Its receivers form a further block of
    // two strings, user groups then users.
    ASSERT_TRUE(event.Deserialize(communication.ReadBytesParam(name)));
    ASSERT_TRUE(actions.Deserialize(event.ReadBytesParam("EventActions")));
    EXPECT_EQ(BlockLayout(actions.ToBytes()), "Actions:Bytes Receivers:Bytes");
    EXPECT_EQ(BlockLayout(actions.ReadBytesParam("Receivers")), "UserGroups:String Users:String");
  }

  TAnalyticsConfigurationData read;
  EXPECT_TRUE(read.Deserialize(block));
  // Reading the block back must reproduce the sample field for field, so each key in the layout is
  // also restored.
  EXPECT_EQ(read, SampleConfiguration());
}

TEST(AnalyticsConfigurationCommandsTest, AConfigurationNeedsItsIntegerResultBeforeItsData) {
  // Neither block carries RegistrationError as an integer: the first omits it, and the second
  // sends it as a string after Data.
  const TBytes blocks[] = {
      WireBlock().Bytes("Data", SampleConfiguration().Serialize()).Build(),
      WireBlock().Bytes("Data", SampleConfiguration().Serialize()).String("RegistrationError", "reNone").Build(),
  };
  for (const TBytes& bytes : blocks) {
    TCommCommandAnalyticsConfiguration command;
    command.Data.Name = "kept";
    TCommParams params;
    ASSERT_TRUE(params.Deserialize(bytes));
    // LoadParams fails for both blocks, and the preset Name shows that Data is left untouched on
    // failure.
    EXPECT_FALSE(command.LoadParams(params));
    EXPECT_EQ(command.Data.Name, "kept");
  }
}

TEST(AnalyticsConfigurationCommandsTest, TheRealTimeEventIsMadeFromItsTypeAsRead) {
  {
    SCOPED_TRACE("11");
    TCommCommandAnalyticsConfigurationRealTimeMonitorDataEvent command;
    TCommParams params;
    TAnalyticsEventAbandonedObject sent;
    sent.ZoneName = "Hall";
    // Type 11 must produce an abandoned-object event, while AllCommands pairs type 13 with face
    // detection. The restored ZoneName shows that the Event bytes are then read into the created
    // object.
    params.CreateIntegerParam("EventType", 11);
    params.CreateBytesParam("Event", sent.Serialize());
    EXPECT_TRUE(command.LoadParams(params));
    ASSERT_NE(command.Event, nullptr);
    EXPECT_EQ(typeid(*command.Event), typeid(TAnalyticsEventAbandonedObject));
    EXPECT_EQ(command.Event->ZoneName, "Hall");
  }
  // Types outside the known set fail the load and also clear any event the command already held,
  // so a failed load leaves no stale event.
  for (int32_t type : {0, 40, 267}) {
    SCOPED_TRACE(type);
    TCommCommandAnalyticsConfigurationRealTimeMonitorDataEvent command;
    command.Event = std::make_unique<TAnalyticsEventFaceDetection>(SampleFaceEvent());
    TCommParams params;
    params.CreateIntegerParam("EventType", type);
    params.CreateBytesParam("Event", SampleFaceEvent().Serialize());
    EXPECT_FALSE(command.LoadParams(params));
    EXPECT_EQ(command.Event, nullptr);
  }
  {
    // Without EventType the load fails, even though Event bytes are present.
    SCOPED_TRACE("no type");
    TCommCommandAnalyticsConfigurationRealTimeMonitorDataEvent command;
    TCommParams params;
    params.CreateBytesParam("Event", SampleFaceEvent().Serialize());
    EXPECT_FALSE(command.LoadParams(params));
  }
}

TEST(AnalyticsConfigurationCommandsTest, ARealTimeEventCommandWithoutAnEventDoesNotSave) {
  TCommCommandAnalyticsConfigurationRealTimeMonitorDataEvent command;
  TCommParams params;
  // With a null Event, SaveParams reports failure and writes no parameters at all, not even
  // EventType.
  EXPECT_FALSE(command.SaveParams(params));
  EXPECT_EQ(params.GetCount(), 0);
}

TEST(AnalyticsConfigurationCommandsTest, StatusListsTravelCompressedAndMonitorListsRaw) {
  TCommCommandAnalyticsConfigurationStatus status;
  status.StatusList = SampleStatuses();
  const TBytes statusList = status.GetParams().ReadBytesParam("StatusList");
  // The compressed status list is expected to start with 0x78 0x9C, which sets it apart from the
  // raw monitor list checked next.
  ASSERT_GE(statusList.size(), 2u);
  EXPECT_EQ(statusList[0], 0x78);
  EXPECT_EQ(statusList[1], 0x9C);

  TCommCommandAnalyticsConfigurationRealTimeMonitorDataObjectList objects;
  objects.ObjectsList.Assign(SampleObjects().get());
  TCommParams block;
  // The objects list, by contrast, parses directly as a parameter block with a "CO" integer of 2,
  // so it travels uncompressed.
  EXPECT_TRUE(block.Deserialize(objects.GetParams().ReadBytesParam("ObjectsList")));
  EXPECT_EQ(block.ReadIntegerParam("CO"), 2);
}

TEST(AnalyticsConfigurationCommandsTest, ACompressedListThatDoesNotInflateLoadsEmpty) {
  TCommCommandAnalyticsConfigurationStatus command;
  command.StatusList = SampleStatuses();
  TCommParams params;
  // These bytes start like compressed output but do not inflate. The load still succeeds, and the
  // previously filled list is replaced by an empty one rather than keeping old rows.
  params.CreateBytesParam("StatusList", TBytes{0x78, 0x9C, 0xFF, 0x00, 0x12});
  EXPECT_TRUE(command.LoadParams(params));
  EXPECT_EQ(command.StatusList.Count(), 0);
}

TEST(AnalyticsConfigurationCommandsTest, ACounterValueKeepsAll32Bits) {
  TCommCommandAnalyticsConfigurationSetCounter command;
  command.Name = "c";
  command.ID = 1;
  command.Value = 4294967295u;
  // The expected bytes show Value written as an integer parameter of four FF bytes, the same form
  // as ID, so the unsigned maximum survives as a bit pattern.
  EXPECT_EQ(command.GetParams().ToBytes(),
            WireBytes(R"(01 03 00 00 00 04 "Name" 08 01 00 00 00 "c" 02 "ID" 01 04 00 00 00 01 00 00 00
                         05 "Value" 01 04 00 00 00 FF FF FF FF)"));
  TCommCommandAnalyticsConfigurationSetCounter received;
  // Reading back must restore 4294967295u, so the load neither sign-extends nor clamps the value.
  ASSERT_TRUE(received.LoadParams(command.GetParams()));
  EXPECT_EQ(received.Value, 4294967295u);
}

}  // namespace
}  // namespace ostravix
