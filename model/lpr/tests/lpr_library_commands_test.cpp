/*
 * Tests the 73 LPR command classes against one table of cases, each holding a name, a factory for
 * a filled command and the exact block it must travel as. The table drives several checks:
 * byte-exact saving and round trips through the registry by name, framed transport, registration
 * order, a failing second registration and registration by library initialization. Further tests
 * pin down loading rules the table cannot show. Record answers need their integer code first, and
 * six payloads must be compressed. Inflating is capped, query answers stop at the first failing
 * part, and seven classes accept almost any payload.
 */
#include "model/lpr/lpr_library_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/compression.h"
#include "core/base/library_init.h"
#include "core/protocol/command_frame.h"
#include "core/protocol/command_mapping.h"
#include "core/tests/scoped_command_registry.h"
#include "model/lpr/lpr_configuration_commands.h"
#include "model/lpr/lpr_event_commands.h"
#include "model/lpr/lpr_list_commands.h"
#include "model/lpr/lpr_plate_commands.h"
#include "model/lpr/lpr_query_commands.h"
#include "model/lpr/tests/lpr_command_samples.h"
#include "model/tests/command_round_trip.h"
#include "model/tests/registration_order.h"
#include "model/tests/wire_block.h"
#include "platform/tests/temp_registry.h"

namespace ostravix {
namespace {

namespace s = lpr_samples;

// Builds the list layout the commands use: an integer count under "CO", then one entry per item
// named REC0, REC1 and so on. Two items give CO=2, REC0 and REC1, and an empty vector gives just
// CO=0.
TBytes ListBlock(const std::vector<TBytes>& items) {
  WireBlock block;
  block.Integer("CO", static_cast<int32_t>(items.size()));
  for (size_t i = 0; i < items.size(); ++i) block.Bytes("REC" + std::to_string(i), items[i]);
  return block.Build();
}

// The string-array layout differs from the list layout: a "Count" integer, then strings named
// Item0, Item1 and so on.
TBytes StringArray(const TStringArray& items) {
  WireBlock block;
  block.Integer("Count", static_cast<int32_t>(items.size()));
  for (size_t i = 0; i < items.size(); ++i) block.String("Item" + std::to_string(i), items[i]);
  return block.Build();
}

// Each string is wrapped in its own one-field block under "Data" and then placed in the list
// layout, as the string lists in the table travel.
TBytes StringListBlock(const TStringArray& items) {
  std::vector<TBytes> blocks;
  for (const String& item : items) blocks.push_back(WireBlock().String("Data", item).Build());
  return ListBlock(blocks);
}

// One description so that an empty list would show.
TBytes Descriptions() {
  // Matches the entry WithDescription adds: QUID from SequentialQUID(1) in string form, name "Gate
  // 1", an empty description and empty extended columns.
  return ListBlock({WireBlock().String("QUID", SequentialQUID(1).ToString()).String("Name", "Gate 1")
                        .String("Description", "").Bytes("ExtendedColumns", {}).Build()});
}

// A maker of a command built by its constructor from args.
template <class T, class... Args>
std::function<std::unique_ptr<TCommCommand>()> Constructed(Args... args) {
  // Captures the arguments by value, so each call of the maker builds a new command. Tests can
  // therefore create, save and load without sharing state between runs.
  return [=] { return std::unique_ptr<TCommCommand>(std::make_unique<T>(args...)); };
}

TLPRConfigurationOptions Options() {
  TLPRConfigurationOptions options;
  options.SaveMode = lsmDisk;
  options.SaveLocation = "/data";
  options.SaveSurroundingCameraImages = true;
  return options;
}

template <class T>
auto WithDescription() {
  // Adds the one entry that Descriptions encodes, so the four description-list commands share a
  // single expected block.
  return MakeCommand<T>([](T& c) { c.List.Add({SequentialQUID(1), "Gate 1", "", {}}); });
}

TLPRConfigurationDataList Configurations() {
  TLPRConfigurationDataList list;
  list.Add(s::Configuration());
  return list;
}

TLPRListDataList Lists() {
  TLPRListDataList lists;
  lists.Add(s::List());
  return lists;
}

TPlaybackSnapshotResponseList Snapshots() {
  TPlaybackSnapshotResponseList list;
  list.Add(s::Snapshot());
  return list;
}

// Builds the serializable string list that StringListBlock encodes for the same strings.
TSerializableStringList Strings(const TStringArray& items) {
  TSerializableStringList list;
  for (const String& item : items) list.Add(item);
  return list;
}

// The query answer's field order: ServerID, Data, PlateData, Lists, SurroundingCameras. Lists are
// written with Serialize(false), and neither list is compressed, unlike the list payloads the
// compression test marks. The table and the query-answer tests both use this block.
TBytes QueryAnswerBlock() {
  return WireBlock()
      .String("ServerID", "server-1")
      .Bytes("Data", s::StoredRecognition().Serialize())
      .Bytes("PlateData", SerializeRecord(s::Plate()))
      .Bytes("Lists", ListBlock({s::List().Serialize(false)}))
      .Bytes("SurroundingCameras", ListBlock({SerializeRecord(s::Snapshot())}))
      .Build();
}

// The 73 classes in the order of their registration, each filled with values other than
// its defaults, with the block it must travel as.
std::vector<CommandCase> AllCommands() {
  // Encoded once and reused. The configuration travels plain in single-record commands but
  // compressed inside the data-list command.
  const TBytes configuration = SerializeRecord(s::Configuration());
  const TBytes options = SerializeRecord(Options());
  // Event and group payloads appear only compressed, in both the set and the answer commands.
  const TBytes event = CompressBytes(s::Event().Serialize());
  const TBytes groups = CompressBytes(ListBlock({SerializeRecord(s::Group())}));
  // The order of these cases is the order of registration that
  // RegistersTheSeventyThreeClassesInOrder checks. Booleans travel as the string "True". Record
  // answers send RegistrationError as an integer ordinal, while OK answers and most other
  // enumerations send the value's name.
  return {
      {"TCommCommandGetLPRConfigurationList",
       Constructed<TCommCommandGetLPRConfigurationList>(true),
       WireBlock().String("AllRecords", "True").Build()},
      {"TCommCommandLPRConfigurationList", WithDescription<TCommCommandLPRConfigurationList>(),
       WireBlock().Bytes("List", Descriptions()).Build()},
      {"TCommCommandGetLPRConfigurationDataList",
       MakeCommand<TCommCommandGetLPRConfigurationDataList>([](auto& c) { c.AllRecords = true; }),
       WireBlock().String("AllRecords", "True").Build()},
      {"TCommCommandLPRConfigurationDataList",
       MakeCommand<TCommCommandLPRConfigurationDataList>([](auto& c) { c.List = Configurations(); }),
       WireBlock().Bytes("List", CompressBytes(ListBlock({configuration}))).Build()},
      {"TCommCommandGetLPRConfiguration", MakeCommand<TCommCommandGetLPRConfiguration>([](auto& c) {
         // Admin travels as the string "True", not as an integer.
         c.Name = "Gate 1";
         c.Admin = true;
       }),
       WireBlock().String("Name", "Gate 1").String("Admin", "True").Build()},
      {"TCommCommandLPRConfiguration", MakeCommand<TCommCommandLPRConfiguration>([](auto& c) {
         c.Data = s::Configuration();
         // reObjectNotFound goes out as the integer 2. In the OK answer below, reNoRights goes out
         // by name instead.
         c.RegistrationError = reObjectNotFound;
       }),
       WireBlock().Bytes("Data", configuration).Integer("RegistrationError", 2).Build()},
      {"TCommCommandSetLPRConfiguration",
       MakeCommand<TCommCommandSetLPRConfiguration>([](auto& c) { c.Data = s::Configuration(); }),
       WireBlock().Bytes("Data", configuration).Build()},
      {"TCommCommandDelLPRConfigurations",
       MakeCommand<TCommCommandDelLPRConfigurations>([](auto& c) { c.Configurations = "Gate 1;Gate 2"; }),
       WireBlock().String("Configurations", "Gate 1;Gate 2").Build()},
      {"TCommCommandLPRConfigurationOK",
       MakeCommand<TCommCommandLPRConfigurationOK>([](auto& c) { c.RegistrationError = reNoRights; }),
       WireBlock().String("RegistrationError", "reNoRights").Build()},
      {"TCommCommandSetLPRConfigurationActive", MakeCommand<TCommCommandSetLPRConfigurationActive>([](auto& c) {
         c.Active = true;
         c.Configurations = "Gate 1";
       }),
       WireBlock().String("Active", "True").String("Configurations", "Gate 1").Build()},
      {"TCommCommandSetLPRConfigurationOperationScheduling",
       MakeCommand<TCommCommandSetLPRConfigurationOperationScheduling>([](auto& c) {
         c.Configurations = "Gate 1";
         c.Schedule = {7, 7};
       }),
       WireBlock().String("Configurations", "Gate 1").Bytes("Schedule", {7, 7}).Build()},
      {"TCommCommandSetLPRConfigurationObjectsRights",
       MakeCommand<TCommCommandSetLPRConfigurationObjectsRights>([](auto& c) {
         c.LPRConfigurations = "Gate 1";
         // RegistrationAction and ObjectType both travel as the names of their values.
         c.RegistrationAction = tdNegar;
         c.ObjectType = soLPRConfiguration;
         c.Selected = "ana";
       }),
       WireBlock()
           .String("LPRConfigurations", "Gate 1")
           .String("RegistrationAction", "tdNegar")
           .String("ObjectType", "soLPRConfiguration")
           .String("Selected", "ana")
           .Build()},
      {"TCommCommandGetLPRConfigurationStatus", MakeCommand<TCommCommandGetLPRConfigurationStatus>(),
       WireBlock().Build()},
      {"TCommCommandLPRConfigurationStatus",
       MakeCommand<TCommCommandLPRConfigurationStatus>([](auto& c) { c.StatusList.Add(s::Status()); }),
       WireBlock().Bytes("StatusList", CompressBytes(ListBlock({SerializeRecord(s::Status())}))).Build()},
      {"TCommCommandGetLPRConfigurationCameraList", MakeCommand<TCommCommandGetLPRConfigurationCameraList>(),
       WireBlock().Build()},
      {"TCommCommandLPRConfigurationCameraList", MakeCommand<TCommCommandLPRConfigurationCameraList>([](auto& c) {
         c.Cameras.Add(s::Camera());
         c.Groups.Add(s::Group());
       }),
       WireBlock()
           .Bytes("Cameras", CompressBytes(ListBlock({SerializeRecord(s::Camera())})))
           .Bytes("Groups", groups)
           .Build()},
      {"TCommCommandGetLPRConfigurationCameraConnectionData",
       MakeCommand<TCommCommandGetLPRConfigurationCameraConnectionData>([](auto& c) {
         c.CameraName = "cam-7";
         c.MediaProfile = "Profile HD";
       }),
       WireBlock().String("CameraName", "cam-7").String("MediaProfile", "Profile HD").Build()},
      {"TCommCommandLPRConfigurationCameraConnectionData",
       MakeCommand<TCommCommandLPRConfigurationCameraConnectionData>([](auto& c) { c.Data = s::Connection(); }),
       WireBlock().Bytes("Data", s::Connection().Serialize()).Build()},
      {"TCommCommandSetLPRConfigurationRealTimeMonitor",
       MakeCommand<TCommCommandSetLPRConfigurationRealTimeMonitor>([](auto& c) { c.Name = "Gate 1"; }),
       WireBlock().String("Name", "Gate 1").Build()},
      {"TCommCommandSetLPRConfigurationRealTimeMonitorResponse",
       MakeCommand<TCommCommandSetLPRConfigurationRealTimeMonitorResponse>([](auto& c) {
         // The monitor response code travels by name, as "lmrNoRights".
         c.ResponseCode = lmrNoRights;
       }),
       WireBlock().String("ResponseCode", "lmrNoRights").Build()},
      {"TCommCommandLPRConfigurationRealTimeMonitorData",
       MakeCommand<TCommCommandLPRConfigurationRealTimeMonitorData>([](auto& c) { c.Data = s::Recognition(); }),
       WireBlock().Bytes("Data", s::Recognition().Serialize()).Build()},
      {"TCommCommandGetLPRNetworkNames", MakeCommand<TCommCommandGetLPRNetworkNames>(), WireBlock().Build()},
      {"TCommCommandLPRNetworkNames",
       MakeCommand<TCommCommandLPRNetworkNames>([](auto& c) { c.Networks = Strings({"LAN", "WAN"}); }),
       WireBlock().Bytes("Networks", StringListBlock({"LAN", "WAN"})).Build()},
      {"TCommCommandLPRQuerySearchComplete", MakeCommand<TCommCommandLPRQuerySearchComplete>(), WireBlock().Build()},
      {"TCommCommandLPRQueryLicensePlateData",
       Constructed<TCommCommandLPRQueryLicensePlateData>(4711, true, rsSizeTo, 320, 240, 70),
       WireBlock()
           .Integer("Code", 4711)
           .String("SurroundingCameraImages", "True")
           .String("SurroundingCameraResizeType", "rsSizeTo")
           .Integer("SurroundingCameraWidth", 320)
           .Integer("SurroundingCameraHeight", 240)
           .Integer("SurroundingCameraQuality", 70)
           .Build()},
      {"TCommCommandLPRQueryLicensePlateDataResponse",
       MakeCommand<TCommCommandLPRQueryLicensePlateDataResponse>([](auto& c) {
         // Every part of the answer is filled, so QueryAnswerBlock's five fields all carry data.
         c.ServerID = "server-1";
         c.Data = s::StoredRecognition();
         c.PlateData = s::Plate();
         c.Lists = Lists();
         c.SurroundingCameras = Snapshots();
       }),
       QueryAnswerBlock()},
      {"TCommCommandLPRQueryLicensePlateDataError",
       MakeCommand<TCommCommandLPRQueryLicensePlateDataError>([](auto& c) { c.ServerID = "server-1"; }),
       WireBlock().String("ServerID", "server-1").Build()},
      {"TCommCommandDelLPRLists", MakeCommand<TCommCommandDelLPRLists>([](auto& c) { c.Lists = "VIP"; }),
       WireBlock().String("Lists", "VIP").Build()},
      {"TCommCommandSetLPRList", MakeCommand<TCommCommandSetLPRList>([](auto& c) { c.Data = s::List(); }),
       WireBlock().Bytes("Data", s::List().Serialize(true)).Build()},
      {"TCommCommandGetLPRListList", MakeCommand<TCommCommandGetLPRListList>(), WireBlock().Build()},
      {"TCommCommandLPRListList", WithDescription<TCommCommandLPRListList>(),
       WireBlock().Bytes("List", Descriptions()).Build()},
      {"TCommCommandGetLPRList", MakeCommand<TCommCommandGetLPRList>([](auto& c) { c.Name = "VIP"; }),
       WireBlock().String("Name", "VIP").Build()},
      {"TCommCommandLPRList",
       Constructed<TCommCommandLPRList>(s::List(), reObjectAlreadyExists),
       WireBlock().Bytes("Data", s::List().Serialize(true)).Integer("RegistrationError", 1).Build()},
      {"TCommCommandLPRListOK",
       Constructed<TCommCommandLPRListOK>(5, reErrorSavingObject),
       WireBlock().Integer("ClientID", 5).String("RegistrationError", "reErrorSavingObject").Build()},
      {"TCommCommandLPRListAddLicensePlate", MakeCommand<TCommCommandLPRListAddLicensePlate>([](auto& c) {
         // The lists go out in the Count/Item layout, not the CO/REC list layout.
         c.ClientID = 5;
         c.LicensePlate = "ABC1D23";
         c.Lists.Strings = {"VIP", "Staff"};
       }),
       WireBlock()
           .Integer("ClientID", 5)
           .String("LicensePlate", "ABC1D23")
           .Bytes("Lists", StringArray({"VIP", "Staff"}))
           .Build()},
      {"TCommCommandLPRListRemoveLicensePlate", MakeCommand<TCommCommandLPRListRemoveLicensePlate>([](auto& c) {
         c.LicensePlate = "ABC1D23";
         c.Lists.Strings = {"VIP"};
       }),
       WireBlock().String("LicensePlate", "ABC1D23").Bytes("Lists", StringArray({"VIP"})).Build()},
      {"TCommCommandSetLPRConfigurationOptions", MakeCommand<TCommCommandSetLPRConfigurationOptions>([](auto& c) {
         c.Data = Options();
       }),
       WireBlock().Bytes("Data", options).Build()},
      {"TCommCommandGetLPRListLicensePlates",
       MakeCommand<TCommCommandGetLPRListLicensePlates>([](auto& c) { c.List = "VIP"; }),
       WireBlock().String("List", "VIP").Build()},
      {"TCommCommandLPRListLicensePlates",
       MakeCommand<TCommCommandLPRListLicensePlates>([](auto& c) { c.LicensePlates = Strings({"ABC1D23"}); }),
       WireBlock().Bytes("LicensePlates", StringListBlock({"ABC1D23"})).Build()},
      {"TCommCommandGetLPRConfigurationOptions", MakeCommand<TCommCommandGetLPRConfigurationOptions>(),
       WireBlock().Build()},
      {"TCommCommandLPRConfigurationOptions", MakeCommand<TCommCommandLPRConfigurationOptions>([](auto& c) {
         c.Data = Options();
       }),
       WireBlock().Bytes("Data", options).Build()},
      {"TCommCommandLPRConfigurationOptionsOK", MakeCommand<TCommCommandLPRConfigurationOptionsOK>(),
       WireBlock().Build()},
      {"TCommCommandGetLPREvents", MakeCommand<TCommCommandGetLPREvents>(), WireBlock().Build()},
      {"TCommCommandLPREvents", WithDescription<TCommCommandLPREvents>(),
       WireBlock().Bytes("List", Descriptions()).Build()},
      {"TCommCommandGetLPREvent", MakeCommand<TCommCommandGetLPREvent>([](auto& c) { c.Name = "Blocked plate"; }),
       WireBlock().String("Name", "Blocked plate").Build()},
      {"TCommCommandSetLPREvent", MakeCommand<TCommCommandSetLPREvent>([](auto& c) { c.Data = s::Event(); }),
       WireBlock().Bytes("Data", event).Build()},
      {"TCommCommandLPREvent", MakeCommand<TCommCommandLPREvent>([](auto& c) {
         c.Data = s::Event();
         c.RegistrationError = reNoRights;  // never sent
       }),
       WireBlock().Bytes("Data", event).Build()},
      {"TCommCommandDelLPREvents", MakeCommand<TCommCommandDelLPREvents>([](auto& c) { c.Events = "Blocked plate"; }),
       WireBlock().String("Events", "Blocked plate").Build()},
      {"TCommCommandLPREventOK",
       Constructed<TCommCommandLPREventOK>(reObjectNotFound),
       WireBlock().String("RegistrationError", "reObjectNotFound").Build()},
      {"TCommCommandGetLPRPlateNames", MakeCommand<TCommCommandGetLPRPlateNames>(), WireBlock().Build()},
      {"TCommCommandLPRPlateNames", MakeCommand<TCommCommandLPRPlateNames>([](auto& c) { c.Plates = "ABC1D23"; }),
       WireBlock().String("Plates", "ABC1D23").Build()},
      {"TCommCommandGetLPRPlatesDataList", MakeCommand<TCommCommandGetLPRPlatesDataList>(), WireBlock().Build()},
      {"TCommCommandGetLPRPlate", MakeCommand<TCommCommandGetLPRPlate>([](auto& c) { c.LicensePlate = "ABC1D23"; }),
       WireBlock().String("LicensePlate", "ABC1D23").Build()},
      {"TCommCommandLPRPlate",
       Constructed<TCommCommandLPRPlate>(s::Plate(), TSerializableStringArray{{"VIP"}},
                                         reErrorReadingObjectData),
       WireBlock()
           .Bytes("Data", SerializeRecord(s::Plate()))
           .Bytes("LPRLists", StringArray({"VIP"}))
           .Integer("RegistrationError", 3)
           .Build()},
      {"TCommCommandSetLPRPlate", MakeCommand<TCommCommandSetLPRPlate>([](auto& c) {
         c.ClientID = 5;
         c.Data = s::Plate();
       }),
       WireBlock().Integer("ClientID", 5).Bytes("Data", SerializeRecord(s::Plate())).Build()},
      {"TCommCommandLPRPlateImportFromFile", MakeCommand<TCommCommandLPRPlateImportFromFile>([](auto& c) {
         // Each imported item becomes its own block pairing PlateData with a Lists string array,
         // and these blocks sit inside the CO/REC list.
         c.Data.Add({s::Plate(), {{"VIP"}}});
       }),
       WireBlock()
           .Bytes("Data", ListBlock({WireBlock()
                                         .Bytes("PlateData", SerializeRecord(s::Plate()))
                                         .Bytes("Lists", StringArray({"VIP"}))
                                         .Build()}))
           .Build()},
      {"TCommCommandLPRPlatesDataList",
       MakeCommand<TCommCommandLPRPlatesDataList>([](auto& c) { c.Data.Add(s::Plate()); }),
       WireBlock().Bytes("Data", ListBlock({SerializeRecord(s::Plate())})).Build()},
      {"TCommCommandDelLPRPlates", MakeCommand<TCommCommandDelLPRPlates>([](auto& c) { c.LicensePlates = "ABC1D23"; }),
       WireBlock().String("LicensePlates", "ABC1D23").Build()},
      {"TCommCommandGetLPRPlateCategoryGroupByCategoryText",
       MakeCommand<TCommCommandGetLPRPlateCategoryGroupByCategoryText>([](auto& c) { c.CategoryText = "S"; }),
       WireBlock().String("CategoryText", "S").Build()},
      {"TCommCommandLPRPlateCategoryGroupByCategoryText",
       MakeCommand<TCommCommandLPRPlateCategoryGroupByCategoryText>([](auto& c) {
         c.GroupName = "Access";
         c.GroupDescription = "who may enter";
       }),
       WireBlock().String("GroupName", "Access").String("GroupDescription", "who may enter").Build()},
      {"TCommCommandLPRPlateOK",
       Constructed<TCommCommandLPRPlateOK>(6, reNoRights),
       WireBlock().Integer("ClientID", 6).String("RegistrationError", "reNoRights").Build()},
      {"TCommCommandGetLPRPlateCategoryGroups", MakeCommand<TCommCommandGetLPRPlateCategoryGroups>(),
       WireBlock().Build()},
      {"TCommCommandLPRPlateCategoryGroups", WithDescription<TCommCommandLPRPlateCategoryGroups>(),
       WireBlock().Bytes("List", Descriptions()).Build()},
      {"TCommCommandGetLPRPlateCategoryGroup",
       MakeCommand<TCommCommandGetLPRPlateCategoryGroup>([](auto& c) { c.Name = "Access"; }),
       WireBlock().String("Name", "Access").Build()},
      {"TCommCommandLPRPlateCategoryGroup",
       Constructed<TCommCommandLPRPlateCategoryGroup>(s::CategoryGroup(), reObjectAlreadyExists),
       WireBlock().Bytes("Data", s::CategoryGroup().Serialize()).Integer("RegistrationError", 1).Build()},
      {"TCommCommandSetLPRPlateCategoryGroup",
       MakeCommand<TCommCommandSetLPRPlateCategoryGroup>([](auto& c) { c.Data = s::CategoryGroup(); }),
       WireBlock().Bytes("Data", s::CategoryGroup().Serialize()).Build()},
      {"TCommCommandDelLPRPlateCategoryGroups",
       MakeCommand<TCommCommandDelLPRPlateCategoryGroups>([](auto& c) { c.Names = "Access"; }),
       WireBlock().String("Names", "Access").Build()},
      {"TCommCommandLPRPlateCategoryGroupOK",
       Constructed<TCommCommandLPRPlateCategoryGroupOK>(7, crDuplicatedID, "S", "Staff"),
       WireBlock()
           .Integer("ClientID", 7)
           .String("RegistrationStatus", "crDuplicatedID")
           .String("DuplicatedID", "S")
           .String("DuplicatedIDCategory", "Staff")
           .Build()},
      {"TCommCommandSetLPRCategoryToPlate",
       Constructed<TCommCommandSetLPRCategoryToPlate>(
           8, TSetLPRCategoryToPlateData{4711, "ABC1D23-7", "S", "Access", "who may enter"}),
       WireBlock()
           .Integer("ClientID", 8)
           .Bytes("Data", WireBlock()
                              .Integer("RecordCode", 4711)
                              .String("LicensePlateID", "ABC1D23-7")
                              .String("CategoryText", "S")
                              .String("GroupName", "Access")
                              .String("GroupDescription", "who may enter")
                              .Build())
           .Build()},
      {"TCommCommandModifyRecognizedLPRPlate",
       Constructed<TCommCommandModifyRecognizedLPRPlate>(4711, "ABC1O23", "ABC1D23"),
       WireBlock().Integer("Code", 4711).String("OldPlate", "ABC1O23").String("NewPlate", "ABC1D23").Build()},
      {"TCommCommandModifyRecognizedLPRPlateOK",
       Constructed<TCommCommandModifyRecognizedLPRPlateOK>(4711, "ABC1O23", "ABC1D23",
                                                           reObjectNotFound),
       WireBlock()
           .Integer("Code", 4711)
           .String("OldPlate", "ABC1O23")
           .String("NewPlate", "ABC1D23")
           .String("Result", "reObjectNotFound")
           .Build()},
      {"TCommCommandServerLPRSpeedMetricConfig",
       MakeCommand<TCommCommandServerLPRSpeedMetricConfig>([](auto& c) { c.LPRSpeedMetric = smMPh; }),
       WireBlock().String("LPRSpeedMetric", "smMPh").Build()},
      {"TCommCommandSetLPRConfigurationsEvents", MakeCommand<TCommCommandSetLPRConfigurationsEvents>([](auto& c) {
         c.LPRConfigurations = "Gate 1";
         // Only FailureTime differs from its default, so the expected Data below is built from a
         // fresh events record with the same single change.
         c.Data.Communication.Failure.FailureTime = 30;
       }),
       WireBlock()
           .String("LPRConfigurations", "Gate 1")
           .Bytes("Data", SerializeRecord([] {
                    // A default record with the one change, serialized like the command's Data, so
                    // every other field is expected at its default.
                    TLPRConfigurationDataEvents events;
                    events.Communication.Failure.FailureTime = 30;
                    return events;
                  }()))
           .Build()},
  };
}

// Parses a block into params and records a non-fatal failure if parsing fails, so a broken
// expected block shows up where it is built.
TCommParams Block(const TBytes& bytes) {
  TCommParams params;
  EXPECT_TRUE(params.Deserialize(bytes));
  return params;
}

// The command registrations run inside a scoped registry. The helper's result is checked against
// 73, so a case dropped from or added to the table fails here.
TEST(LPRLibraryCommandsTest, EachCommandIsByteExactAndRoundTripsThroughTheRegistryByName) {
  ScopedCommandRegistry registry;
  RunCommandRegistrations();
  EXPECT_EQ(ExpectCommandsTravelExactly(AllCommands()).size(), 73u);
}

// Follows a command the way it travels: encoded into a frame, decoded to a name and params,
// created by that name, loaded, then saved again. The result must equal the case's expected block.
TEST(LPRLibraryCommandsTest, EachCommandTravelsFramedAndIsDecodedByItsName) {
  ScopedCommandRegistry registry;
  RunCommandRegistrations();
  for (const CommandCase& c : AllCommands()) {
    SCOPED_TRACE(c.name);
    const auto sent = c.make();
    const TBytes frame = EncodeCommandFrame(*sent);
    String name;
    TCommParams params;
    // The decoder returns how many bytes it consumed, and this must be the whole frame, so no
    // trailing bytes are left unread.
    ASSERT_EQ(DecodeCommandFrame(frame.data(), frame.size(), name, params), static_cast<int64_t>(frame.size()));
    EXPECT_EQ(name, c.name);
    const auto received = CreateCommandFromName(name, params);
    ASSERT_NE(received, nullptr);
    EXPECT_TRUE(received->LoadParams(params));
    TCommParams resent;
    EXPECT_TRUE(received->SaveParams(resent));
    EXPECT_EQ(resent.ToBytes(), c.wire);
  }
}

TEST(LPRLibraryCommandsTest, RegistersTheSeventyThreeClassesInOrder) {
  // Checks that RegisterLPRLibraryCommands registers the classes in the table's order.
  ExpectRegistersInOrder(RegisterLPRLibraryCommands, AllCommands());
}

// A second registration must throw on the very first class, TCommCommandGetLPRConfigurationList.
TEST(LPRLibraryCommandsTest, RegisteringTwiceFailsOnTheFirstClass) {
  ScopedCommandRegistry registry;
  RegisterLPRLibraryCommands();
  try {
    RegisterLPRLibraryCommands();
    ADD_FAILURE() << "the second registration went through";
  } catch (const ECommandAlreadyRegistered& e) {
    EXPECT_STREQ(e.what(), "Command TCommCommandGetLPRConfigurationList already registered");
  }
  // The count stays at 73 after the throw, so the failed second pass leaves no extra entries.
  EXPECT_EQ(CommandMapping()->Count(), 73);
}

// The existing mapping is freed first, so the lookups below can only succeed if initialization
// itself registered the LPR classes.
TEST(LPRLibraryCommandsTest, LibraryInitializationRegistersThemBesideEveryOtherModule) {
  TempRegistry settings;  // the initialization reads settings
  FreeCommandMapping();
  InitializeLibraries();
  ASSERT_NE(CommandMapping(), nullptr);
  for (const CommandCase& c : AllCommands()) EXPECT_NE(CommandMapping()->LocateCommandClass(c.name), nullptr) << c.name;
  FinalizeLibraries(false);
  // Finalizing clears the mapping back to null.
  EXPECT_EQ(CommandMapping(), nullptr);
}

// Record answers read the integer RegistrationError before their data. If the code is missing or
// sent as a string, loading fails before Data is touched.
TEST(LPRRegistrationResultTest, RecordAnswersNeedTheIntegerCodeBeforeTheirData) {
  const TBytes data = SerializeRecord(s::Configuration());
  for (const TBytes& bytes : {WireBlock().Bytes("Data", data).Build(),
                              WireBlock().Bytes("Data", data).String("RegistrationError", "reNone").Build()}) {
    // A new command for each input, so "untouched" proves that this input alone left Data alone.
    TCommCommandLPRConfiguration command;
    command.Data.Name = "untouched";
    TCommParams params = Block(bytes);
    EXPECT_FALSE(command.LoadParams(params));
    EXPECT_EQ(command.Data.Name, "untouched");
  }
  TCommCommandLPRConfiguration command;
  // 0x103 keeps its low byte 3, which is reErrorReadingObjectData. The code is written before
  // Data, the order the reader needs.
  TCommParams params = Block(WireBlock().Integer("RegistrationError", 0x103).Bytes("Data", data).Build());
  EXPECT_TRUE(command.LoadParams(params));
  EXPECT_EQ(command.RegistrationError, reErrorReadingObjectData);  // the low byte
  EXPECT_EQ(command.Data, s::Configuration());
}

TEST(LPRRegistrationResultTest, OKAnswersSendTheClientIDThenTheCodesName) {
  TCommCommandLPRListOK ok(5, reNone);
  // ClientID goes first as an integer, then the code by its name, here "reNone".
  EXPECT_EQ(ok.GetParams().ToBytes(), WireBlock().Integer("ClientID", 5).String("RegistrationError", "reNone").Build());
}

// A plate record holding only a license plate fails to load. The plate keeps what it read ("X"),
// but LPRLists is never read and keeps its old contents.
TEST(LPRRegistrationResultTest, PlateReadsItsListsOnlyWhenThePlateLoaded) {
  TCommCommandLPRPlate command;
  command.LPRLists.Strings = {"untouched"};
  TCommParams params = Block(WireBlock()
                                 .Bytes("Data", WireBlock().String("LicensePlate", "X").Build())
                                 .Bytes("LPRLists", StringArray({"VIP"}))
                                 .Integer("RegistrationError", 0)
                                 .Build());
  EXPECT_FALSE(command.LoadParams(params));
  EXPECT_EQ(command.Data.LicensePlate, "X");
  EXPECT_EQ(command.LPRLists.Strings, TStringArray{"untouched"});
}

TEST(LPRCompressionTest, SixPayloadsAreZlibStreamsAndTheOthersPlainBlocks) {
  struct Payload {
    const char* command;
    const char* name;
    bool compressed;
  };
  // Only the six entries marked true are compressed streams. The rest are plain blocks, even
  // though they hold lists too.
  const Payload payloads[] = {
      {"TCommCommandLPRConfigurationDataList", "List", true},
      {"TCommCommandLPRConfigurationStatus", "StatusList", true},
      {"TCommCommandLPRConfigurationCameraList", "Cameras", true},
      {"TCommCommandLPRConfigurationCameraList", "Groups", true},
      {"TCommCommandSetLPREvent", "Data", true},
      {"TCommCommandLPREvent", "Data", true},
      {"TCommCommandLPRQueryLicensePlateDataResponse", "Lists", false},
      {"TCommCommandLPRQueryLicensePlateDataResponse", "SurroundingCameras", false},
      {"TCommCommandLPRNetworkNames", "Networks", false},
      {"TCommCommandLPRListLicensePlates", "LicensePlates", false},
      {"TCommCommandLPRPlateImportFromFile", "Data", false},
      {"TCommCommandLPRPlatesDataList", "Data", false},
  };
  const std::vector<CommandCase> cases = AllCommands();
  for (const Payload& p : payloads) {
    SCOPED_TRACE(std::string(p.command) + " " + p.name);
    const auto it = std::find_if(cases.begin(), cases.end(), [&](const CommandCase& c) { return c.name == p.command; });
    ASSERT_NE(it, cases.end());
    // Builds the command from the table, saves it and parses the saved bytes again, so the payload
    // is checked as it really travels.
    TCommParams params = Block(it->make()->GetParams().ToBytes());
    const TBytes value = params.ReadBytesParam(p.name);
    // At least two bytes are needed before indexing the header bytes below.
    ASSERT_GE(value.size(), 2u);
    TCommParams nested;
    // Compressed payloads must start with the zlib header bytes 0x78 0x9C and inflate to a valid
    // block. Plain payloads must parse as a block directly.
    if (p.compressed) {
      EXPECT_EQ(value[0], 0x78);
      EXPECT_EQ(value[1], 0x9C);
      EXPECT_TRUE(nested.Deserialize(DecompressBytes(value)));
    } else {
      EXPECT_TRUE(nested.Deserialize(value));
    }
  }
}

// Sets the process's inflate cap for the scope.
struct ScopedDecompressionCap {
  // Sets the limit for the whole process.
  explicit ScopedDecompressionCap(size_t bytes) { SetMaxDecompressedSize(bytes); }
  // Restores the default when the scope ends, even after a failed assertion, so later tests run
  // with the usual limit.
  ~ScopedDecompressionCap() { SetMaxDecompressedSize(kDefaultMaxDecompressedSize); }
};

// The cap is 1 MiB and the padded block is 8 MiB, which compresses to under 20,000 bytes. Loading
// still returns true, but the previous status entry is cleared and the list comes back empty.
TEST(LPRCompressionTest, AStatusListThatInflatesPastTheCapLoadsEmpty) {
  const ScopedDecompressionCap cap(1024 * 1024);
  TBytes padded = ListBlock({SerializeRecord(s::Status())});
  padded.resize(8 * 1024 * 1024);  // trailing bytes a reader of the block would refuse anyway
  const TBytes bomb = CompressBytes(padded);
  // Keeps the payload small on the wire, so it is the size after inflating that trips the cap.
  ASSERT_LT(bomb.size(), 20'000u);
  TCommCommandLPRConfigurationStatus command;
  command.StatusList.Add(s::Status());
  TCommParams params = Block(WireBlock().Bytes("StatusList", bomb).Build());
  EXPECT_TRUE(command.LoadParams(params));
  EXPECT_EQ(command.StatusList.Count(), 0);
}

// An empty payload, a header followed by garbage and an uncompressed event all fail. The third
// shows that the event must arrive compressed even when it is a valid block.
TEST(LPRCompressionTest, AnEventThatDoesNotInflateFails) {
  for (const TBytes& data : {TBytes{}, TBytes{0x78, 0x9C, 1, 2}, s::Event().Serialize()}) {
    TCommCommandSetLPREvent command;
    TCommParams params = Block(WireBlock().Bytes("Data", data).Build());
    EXPECT_FALSE(command.LoadParams(params));
  }
}

// The Cameras block claims CO=1 but has no REC0, so loading fails. The Groups field is never read
// and keeps the entry it held before.
TEST(LPRCompressionTest, CamerasThatFailLeaveTheGroupsUnread) {
  TCommCommandLPRConfigurationCameraList command;
  command.Groups.Add(s::Group());
  TCommParams params = Block(WireBlock()
                                 .Bytes("Cameras", CompressBytes(WireBlock().Integer("CO", 1).Build()))
                                 .Bytes("Groups", CompressBytes(ListBlock({})))
                                 .Build());
  EXPECT_FALSE(command.LoadParams(params));
  EXPECT_EQ(command.Groups.Count(), 1);
}

// ServerID must be present and must be a string. A missing ServerID or an integer one both fail.
TEST(LPRQueryAnswerTest, NeedsTheServerIDAsAString) {
  for (const TBytes& bytes : {WireBlock().Bytes("Data", s::StoredRecognition().Serialize()).Build(),
                              WireBlock().Integer("ServerID", 1).Build()}) {
    TCommCommandLPRQueryLicensePlateDataResponse command;
    TCommParams params = Block(bytes);
    EXPECT_FALSE(command.LoadParams(params));
  }
}

// Reading goes in order and stops at the first failure. ServerID and the recognition's Code are
// already stored, while PlateData stays at its default.
TEST(LPRQueryAnswerTest, AFailingRecognitionLeavesThePlateUnread) {
  TCommCommandLPRQueryLicensePlateDataResponse command;
  TCommParams params = Block(WireBlock()
                                 .String("ServerID", "server-1")
                                 .Bytes("Data", WireBlock().Integer("Code", 1).Build())
                                 .Bytes("PlateData", SerializeRecord(s::Plate()))
                                 .Build());
  EXPECT_FALSE(command.LoadParams(params));
  EXPECT_EQ(command.ServerID, "server-1");
  EXPECT_EQ(command.Data.Code, 1);
  EXPECT_EQ(command.PlateData, TLPRPlateData{});
}

// Each list inside a query answer carries just three fields, NA, DE and CR, whatever Serialize
// call the list received last. Read back, the list has no plates.
TEST(LPRQueryAnswerTest, ListsTravelWithoutPlatesAndMasks) {
  TCommCommandLPRQueryLicensePlateDataResponse command;
  command.ServerID = "server-1";
  command.Data = s::StoredRecognition();
  command.PlateData = s::Plate();
  command.Lists = Lists();
  command.Lists.Serialize(true);  // the answer writes them without, whatever the list last did
  TCommParams params = Block(command.GetParams().ToBytes());
  TCommParams lists = Block(params.ReadBytesParam("Lists"));
  TCommParams item = Block(lists.ReadBytesParam("REC0"));
  ASSERT_EQ(item.GetCount(), 3);
  EXPECT_EQ(item.GetParam(0).Name, "NA");
  EXPECT_EQ(item.GetParam(1).Name, "DE");
  EXPECT_EQ(item.GetParam(2).Name, "CR");

  TCommCommandLPRQueryLicensePlateDataResponse read;
  TCommParams received = Block(QueryAnswerBlock());
  EXPECT_TRUE(read.LoadParams(received));
  ASSERT_EQ(read.Lists.Count(), 1);
  EXPECT_EQ(read.Lists.Items(0).Name, "VIP");
  EXPECT_TRUE(read.Lists.Items(0).LicensePlates.Strings.empty());
  EXPECT_EQ(read.SurroundingCameras.Count(), 1);
}

// Creates the command through its class object, the way the registry does, without having to
// register it.
template <class T>
std::unique_ptr<TCommCommand> Make() {
  return TCommCommandClass::Of<T>().Create();
}

// These seven classes return true for an empty block, for wrongly typed fields and for malformed
// nested blocks.
TEST(LPRTolerantLoadsTest, SevenClassesAnswerTrueWhateverTheirPayloadHolds) {
  const std::vector<std::unique_ptr<TCommCommand> (*)()> makers = {
      Make<TCommCommandLPRListAddLicensePlate>, Make<TCommCommandLPRListRemoveLicensePlate>,
      Make<TCommCommandLPRListLicensePlates>,   Make<TCommCommandSetLPRPlate>,
      Make<TCommCommandLPRPlateImportFromFile>, Make<TCommCommandLPRPlatesDataList>,
      Make<TCommCommandSetLPRPlateCategoryGroup>};
  // The three inputs: an empty block, wrongly typed fields, and nested bytes or counts that make
  // no valid block.
  const TBytes garbage[] = {
      WireBlock().Build(),
      WireBlock()
          .String("ClientID", "five")
          .Integer("LicensePlate", 1)
          .Bytes("Lists", {1, 2, 3})
          .Bytes("LicensePlates", WireBlock().Integer("CO", 2).Build())
          .String("Data", "not bytes")
          .Build(),
      WireBlock().Bytes("Data", {9, 9, 9}).Bytes("Lists", WireBlock().Integer("Count", -1).Build()).Build(),
  };
  for (auto make : makers) {
    const auto command = make();
    SCOPED_TRACE(std::string(command->CommandName()));
    for (const TBytes& bytes : garbage) {
      TCommParams params = Block(bytes);
      EXPECT_TRUE(command->LoadParams(params));
    }
    // A lookup in a block that names a parameter twice raises: the one way to fail.
    TCommParams twice = Block(WireBlock()
                                  .Bytes("Data", {})
                                  .Bytes("DATA", {})
                                  .Bytes("Lists", {})
                                  .Bytes("lists", {})
                                  .String("LicensePlate", "")
                                  .String("LICENSEPLATE", "")
                                  .Bytes("LicensePlates", {})
                                  .Bytes("licenseplates", {})
                                  .Build());
    EXPECT_FALSE(command->LoadParams(twice));
  }
  // Given only Data, the plate loads fully, and ClientID keeps its zero.
  TCommCommandSetLPRPlate plate;
  TCommParams params = Block(WireBlock().Bytes("Data", SerializeRecord(s::Plate())).Build());
  EXPECT_TRUE(plate.LoadParams(params));
  EXPECT_EQ(plate.ClientID, 0);
  EXPECT_EQ(plate.Data, s::Plate());
}

}  // namespace
}  // namespace ostravix
