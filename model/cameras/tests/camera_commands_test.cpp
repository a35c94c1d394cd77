/*
 * Checks the camera protocol commands on the wire. Each command is filled with sample values and
 * compared byte for byte with a block built by hand. The same table is used to check that each
 * command round-trips through the command registry by class name and that the classes register in
 * the listed order. Helpers build sample cameras, status records and the ten status totals. Later
 * tests fix the field layouts and the load rules of three commands: which fields are required,
 * which are read before a failure, and what a failed load leaves in the command.
 */
#include "model/cameras/camera_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/compression.h"
#include "core/protocol/command_mapping.h"
#include "core/tests/scoped_command_registry.h"
#include "model/cameras/tests/camera_blocks.h"
#include "model/tests/command_round_trip.h"
#include "model/tests/registration_order.h"
#include "model/tests/wire_block.h"
#include "model/tests/wire_bytes.h"

namespace ostravix {
namespace {

// Every secret here is made up.
TCameraData SampleCamera(const char* name) {
  // Fields are set in several sections so that a missing section shows up as a difference. The
  // connection fields are full-mode keys and the visualization password is a view key, and the
  // view-mode test further down depends on that split.
  TCameraData camera;
  camera.General.Name = name;
  camera.General.Connection.Address = "10.0.0.5";
  camera.General.Connection.Port = 8080;
  camera.General.Connection.Password = "made-up-pass";
  camera.Streaming.Visualization.Password = "made-up-view";
  camera.Image.Attributes.Red = 7;
  camera.PTZ.Home = 3;
  return camera;
}

// A status with non-default name, working flag and frame rate, so a status list that loads its
// items can be told apart from one holding defaults.
TCameraStatusData SampleStatus() {
  TCameraStatusData status;
  status.Name = "cam1";
  status.Working = true;
  status.VideoFPS = 15;
  return status;
}

TCameraDataList TwoCameras() {
  TCameraDataList list;
  list.Add(SampleCamera("cam1"));
  list.Add(SampleCamera("cam2"));
  return list;
}

// The ten totals in wire order. Totals and SetTotals both number them 1 to 10 in this order, so
// the expected block and the command fields agree only while both arrays keep the same order.
const char* const kTotals[] = {"TotalActivated",          "TotalDeactivated", "TotalWorking",
                               "TotalConfiguredToRecord", "TotalWrittingToDisk", "TotalFPS",
                               "TotalFPSRecording",       "HighestRecordingBuffer", "ReceivedBPS",
                               "RecordedBPS"};

// The ten totals 1 ... 10, without the one named skip.
WireBlock Totals(const std::string& skip = {}) {
  WireBlock block;
  // The value is raised before the skip check, so a skipped total still uses up its number. For
  // example, Totals("TotalFPS") writes 1 to 5 and then 7 to 10, and the remaining totals still
  // line up with SetTotals.
  int32_t value = 0;
  for (const char* name : kTotals) {
    ++value;
    if (name != skip) block.Integer(name, value);
  }
  return block;
}

void SetTotals(TCommCommandCamerasStatus& c) {
  int32_t* const fields[] = {&c.TotalActivated,         &c.TotalDeactivated,  &c.TotalWorking,
                             &c.TotalConfiguredToRecord, &c.TotalWrittingToDisk, &c.TotalFPS,
                             &c.TotalFPSRecording,       &c.HighestRecordingBuffer, &c.ReceivedBPS,
                             &c.RecordedBPS};
  // Assigns i + 1, so TotalActivated is 1 and RecordedBPS is 10. The status test relies on this
  // when it checks RecordedBPS after a successful load.
  for (int i = 0; i < 10; ++i) *fields[i] = i + 1;
}

// Builds a status list the way the command writes it: a "CO" count, then REC0, REC1 and so on,
// each holding one serialized sample status. A count of 0 gives a block with the count only.
TBytes StatusList(int count) {
  WireBlock list;
  list.Integer("CO", count);
  for (int i = 0; i < count; ++i) list.Bytes("REC" + std::to_string(i), SampleStatus().Serialize());
  return list.Build();
}

// Each case pairs the registered class name, a command filled by a lambda, and the exact bytes it
// must serialize to. Booleans travel as the strings "True" and "False". Mode travels as its
// enumeration name, while RegistrationError travels as an integer, so reObjectNotFound is written
// as 2.
std::vector<CommandCase> AllCommands() {
  return {
      {"TCommCommandGetCameraData", MakeCommand<TCommCommandGetCameraData>([](auto& c) {
         c.Camera = "cam1";
         c.Mode = cdsView;
       }),
       WireBlock().String("Camera", "cam1").String("Mode", "cdsView").Build()},
      {"TCommCommandCameraData", MakeCommand<TCommCommandCameraData>([](auto& c) {
         c.Data = SampleCamera("cam1");
         c.RegistrationError = reObjectNotFound;
       }),
       WireBlock().Bytes("Data", SampleCamera("cam1").Serialize(cdsFull)).Integer("RegistrationError", 2).Build()},
      {"TCommCommandSetCameras", MakeCommand<TCommCommandSetCameras>([](auto& c) {
         c.Cameras = TwoCameras();
         c.CustomAuditMsg = "moved to hall";
       }),
       WireBlock()
           .Bytes("Cameras", CompressBytes(TwoCameras().Serialize()))
           .String("CustomAuditMsg", "moved to hall")
           .Build()},
      {"TCommCommandGetCamerasStatus", MakeCommand<TCommCommandGetCamerasStatus>([](auto& c) {
         c.ShowDeactivated = true;
         c.GroupFilter = "g";
         c.Filter = "f";
       }),
       WireBlock().String("ShowDeactivated", "True").String("GroupFilter", "g").String("Filter", "f").Build()},
      {"TCommCommandCamerasStatus", MakeCommand<TCommCommandCamerasStatus>([](auto& c) {
         SetTotals(c);
         c.DiskRateInfo = {1, 2};
         c.Cameras.Add(SampleStatus());
       }),
       Totals().Bytes("DiskRateInfo", {1, 2}).Bytes("Cameras", StatusList(1)).Build()},
      {"TCommCommandGetCameraSnapshot", MakeCommand<TCommCommandGetCameraSnapshot>([](auto& c) {
         c.Camera = "cam1";
         c.Width = 640;
         c.Height = 480;
       }),
       WireBlock().String("Camera", "cam1").Integer("Width", 640).Integer("Height", 480).Build()},
      {"TCommCommandCameraSnapshot", MakeCommand<TCommCommandCameraSnapshot>([](auto& c) {
         c.Camera = "cam1";
         c.JPEGSnapshot = {0xFF, 0xD8, 0x00};  // not a picture: carried, never decoded
       }),
       WireBlock().String("Camera", "cam1").Bytes("JPEGSnapshot", {0xFF, 0xD8, 0x00}).Build()},
      {"TCommCommandGetCameraPrivacyModeState",
       MakeCommand<TCommCommandGetCameraPrivacyModeState>([](auto& c) { c.Camera = "cam1"; }),
       WireBlock().String("Camera", "cam1").Build()},
      {"TCommCommandCameraPrivacyModeState", MakeCommand<TCommCommandCameraPrivacyModeState>([](auto& c) {
         c.Camera = "cam1";
         c.State = true;
       }),
       WireBlock().String("Camera", "cam1").String("State", "True").Build()},
      {"TCommCommandSetCameraPrivacyModeState",
       MakeCommand<TCommCommandSetCameraPrivacyModeState>([](auto& c) { c.Camera = "cam1"; }),
       WireBlock().String("Camera", "cam1").String("State", "False").Build()},
      {"TCommCommandSetCameraPreset", MakeCommand<TCommCommandSetCameraPreset>([](auto& c) {
         c.Camera = "cam1";
         c.VCam = 2;
         // The preset travels as its own nested block with ID and Descricao keys. The accented
         // text checks that non-ASCII strings survive.
         c.Data = {4, "Portão"};
       }),
       WireBlock()
           .String("Camera", "cam1")
           .Integer("VCam", 2)
           .Bytes("Data", WireBlock().Integer("ID", 4).String("Descricao", "Portão").Build())
           .Build()},
      {"TCommCommandSetCameraPresetResponse", MakeCommand<TCommCommandSetCameraPresetResponse>([](auto& c) {
         c.OK = true;
         c.Camera = "cam1";
         c.VCam = 2;
         c.Preset = 4;
       }),
       WireBlock().String("OK", "True").String("Camera", "cam1").Integer("VCam", 2).Integer("Preset", 4).Build()},
      {"TCommCommandNotifyCameraPTZUsage", MakeCommand<TCommCommandNotifyCameraPTZUsage>([](auto& c) {
         c.Camera = "cam1";
         c.InUse = true;
       }),
       WireBlock().String("Camera", "cam1").String("InUse", "True").Build()},
      {"TCommCommandGetCameraPTZUsage", MakeCommand<TCommCommandGetCameraPTZUsage>([](auto& c) { c.Camera = "cam1"; }),
       WireBlock().String("Camera", "cam1").Build()},
      {"TCommCommandCameraPTZUsage", MakeCommand<TCommCommandCameraPTZUsage>([](auto& c) {
         c.Camera = "cam1";
         c.InUseByID = 12;
         c.InUseBy = "ana";
       }),
       WireBlock().String("Camera", "cam1").Integer("InUseByID", 12).String("InUseBy", "ana").Build()},
      {"TCommCommandCameraPTZOutOfSchedule",
       MakeCommand<TCommCommandCameraPTZOutOfSchedule>([](auto& c) { c.Camera = "cam1"; }),
       WireBlock().String("Camera", "cam1").Build()},
  };
}

TEST(CameraCommandsTest, EachCommandIsByteExactAndRoundTripsThroughTheRegistryByName) {
  // The scoped registry keeps these registrations from leaking into other tests.
  // RunCommandRegistrations fills it before the round trips look classes up by name.
  ScopedCommandRegistry registry;
  RunCommandRegistrations();
  // The count of 16 confirms that every case in the table was checked and none was skipped.
  EXPECT_EQ(ExpectCommandsTravelExactly(AllCommands()).size(), 16u);
}

TEST(CameraCommandsTest, RegistersTheSixteenClassesInOrder) {
  // The order in which RegisterCamerasLibraryCommands registers the classes must match the order
  // of the table.
  ExpectRegistersInOrder(RegisterCamerasLibraryCommands, AllCommands());
}

TEST(CameraCommandsTest, FieldListLayouts) {
  struct Case {
    const char* name;
    String layout;
    const char* expected;
  };
  // Each layout lists field names and wire types in write order. Booleans appear as String because
  // they travel as text. TPreset is the layout of the nested Data block.
  const Case cases[] = {
      {"GetCameraData", FieldWireLayout<TCommCommandGetCameraData>(), "Camera:String Mode:String"},
      {"GetCamerasStatus", FieldWireLayout<TCommCommandGetCamerasStatus>(),
       "ShowDeactivated:String GroupFilter:String Filter:String"},
      {"GetCameraSnapshot", FieldWireLayout<TCommCommandGetCameraSnapshot>(),
       "Camera:String Width:Integer Height:Integer"},
      {"CameraSnapshot", FieldWireLayout<TCommCommandCameraSnapshot>(), "Camera:String JPEGSnapshot:Bytes"},
      {"GetCameraPrivacyModeState", FieldWireLayout<TCommCommandGetCameraPrivacyModeState>(), "Camera:String"},
      {"CameraPrivacyModeState", FieldWireLayout<TCommCommandCameraPrivacyModeState>(), "Camera:String State:String"},
      {"SetCameraPrivacyModeState", FieldWireLayout<TCommCommandSetCameraPrivacyModeState>(),
       "Camera:String State:String"},
      {"SetCameraPreset", FieldWireLayout<TCommCommandSetCameraPreset>(), "Camera:String VCam:Integer Data:Bytes"},
      {"TPreset", FieldWireLayout<TPreset>(), "ID:Integer Descricao:String"},
      {"SetCameraPresetResponse", FieldWireLayout<TCommCommandSetCameraPresetResponse>(),
       "OK:String Camera:String VCam:Integer Preset:Integer"},
      {"NotifyCameraPTZUsage", FieldWireLayout<TCommCommandNotifyCameraPTZUsage>(), "Camera:String InUse:String"},
      {"GetCameraPTZUsage", FieldWireLayout<TCommCommandGetCameraPTZUsage>(), "Camera:String"},
      {"CameraPTZUsage", FieldWireLayout<TCommCommandCameraPTZUsage>(),
       "Camera:String InUseByID:Integer InUseBy:String"},
      {"CameraPTZOutOfSchedule", FieldWireLayout<TCommCommandCameraPTZOutOfSchedule>(), "Camera:String"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.layout, c.expected) << c.name;
}

TEST(CameraDataCommandTest, ViewModeSendsTheViewKeysAndTheReceiverKeepsItsOwnMode) {
  TCommCommandCameraData sent;
  sent.Data = SampleCamera("cam1");
  // With view mode on the sender, Data carries only the view keys.
  sent.Mode = cdsView;
  const TBytes bytes = sent.GetParams().ToBytes();

  TCommParams block = ParseCameraBlock(bytes);
  // Only Data and RegistrationError are written and Mode itself does not travel, which is why the
  // receiver keeps its own mode.
  ASSERT_EQ(block.GetCount(), 2);
  EXPECT_EQ(block.GetParam(0).Name, "Data");
  EXPECT_EQ(block.GetParam(1).Name, "RegistrationError");
  EXPECT_EQ(block.GetParam(1).GetParamType(), ptInteger);
  const KeyList viewKeys = KeysOf(block.ReadBytesView("Data"));
  EXPECT_EQ(viewKeys, TableKeys('V'));
  // The view keys are the 'V' rows of the key table, 79 of them.
  EXPECT_EQ(viewKeys.size(), 79u);

  TCommCommandCameraData received;
  // A different mode and an older address are set beforehand, to show that the load takes neither
  // the mode nor the old values from anywhere but the wire.
  received.Mode = cdsFilters;
  received.Data.General.Connection.Address = "an older address";
  TCommParams params;
  ASSERT_TRUE(params.Deserialize(bytes));
  ASSERT_TRUE(received.LoadParams(params));
  EXPECT_EQ(received.Mode, cdsFilters);
  EXPECT_EQ(received.Data.Serialize(cdsView), sent.Data.Serialize(cdsView));
  EXPECT_EQ(received.Data.Streaming.Visualization.Password, "made-up-view");
  // Full-mode keys did not travel: their defaults, not the sender's values or the old ones.
  EXPECT_EQ(received.Data.General.Connection.Address, "");
  EXPECT_EQ(received.Data.General.Connection.Password, "");
  // 80 is the port's default, since the port is a full-mode key and was not in the block.
  EXPECT_EQ(received.Data.General.Connection.Port, 80);
}

TEST(CameraDataCommandTest, TheRegistrationResultIsRequiredAndReadFirst) {
  const TBytes data = SampleCamera("cam1").Serialize(cdsFull);
  struct Case {
    const char* name;
    TBytes block;
    bool loads;
  };
  // RegistrationError must be present and must be an Integer. Without it, or when it is sent as
  // its name, the load fails. Without Data the load still succeeds and gives an empty camera.
  const Case cases[] = {
      {"Data and the code", WireBlock().Bytes("Data", data).Integer("RegistrationError", 0).Build(), true},
      {"the code only: an empty camera", WireBlock().Integer("RegistrationError", 0).Build(), true},
      {"Data without the code", WireBlock().Bytes("Data", data).Build(), false},
      {"the code by name", WireBlock().Bytes("Data", data).String("RegistrationError", "reNone").Build(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCommCommandCameraData command;
    TCommParams params;
    ASSERT_TRUE(params.Deserialize(c.block));
    EXPECT_EQ(command.LoadParams(params), c.loads);
    // Nothing of the camera is read before the code.
    if (!c.loads) {
      EXPECT_EQ(command.Data.General.Name, "");
    }
  }
}

// Even an empty list writes the Cameras entry, and decompressed it holds a single "CO" entry with
// value zero.
TEST(SetCamerasCommandTest, AnEmptyListTravelsAsTheCompressedCountOnly) {
  TCommCommandSetCameras command;
  command.CustomAuditMsg = "x";
  TCommParams& block = command.GetParams();
  ASSERT_EQ(block.GetCount(), 2);
  EXPECT_EQ(block.GetParam(0).Name, "Cameras");
  EXPECT_EQ(block.GetParam(1).Name, "CustomAuditMsg");
  EXPECT_EQ(DecompressBytes(block.ReadBytesView("Cameras")),
            WireBytes(R"(01 01 00 00 00 02 "CO" 01 04 00 00 00 00 00 00 00)"));
}

TEST(SetCamerasCommandTest, TwoCamerasComeBackAsTwoFullBlocks) {
  TCommCommandSetCameras sent;
  sent.Cameras = TwoCameras();
  TCommParams received;
  ASSERT_TRUE(received.Deserialize(sent.GetParams().ToBytes()));
  // The list is decompressed and then parsed as a block. Each REC entry must equal the matching
  // camera serialized in full mode.
  TCommParams list = ParseCameraBlock(DecompressBytes(received.ReadBytesView("Cameras")));
  EXPECT_EQ(list.ReadIntegerParam("CO"), 2);
  EXPECT_EQ(list.ReadBytesParam("REC0"), SampleCamera("cam1").Serialize(cdsFull));
  EXPECT_EQ(list.ReadBytesParam("REC1"), SampleCamera("cam2").Serialize(cdsFull));

  TCommCommandSetCameras loaded;
  ASSERT_TRUE(loaded.LoadParams(received));
  ASSERT_EQ(loaded.Cameras.Count(), 2);
  EXPECT_EQ(loaded.Cameras[0], SampleCamera("cam1"));
  EXPECT_EQ(loaded.Cameras[1], SampleCamera("cam2"));
}

TEST(SetCamerasCommandTest, TheAuditTextIsReadEvenWhenTheListFails) {
  // The list claims two entries but holds only REC0, so reading the list fails after it has added
  // the first camera.
  const TBytes brokenList = WireBlock().Integer("CO", 2).Bytes("REC0", SampleCamera("cam1").Serialize(cdsFull)).Build();
  TCommParams params;
  ASSERT_TRUE(params.Deserialize(
      WireBlock().Bytes("Cameras", CompressBytes(brokenList)).String("CustomAuditMsg", "why").Build()));
  TCommCommandSetCameras command;
  EXPECT_FALSE(command.LoadParams(params));
  // The camera that was read stays in the list, and the audit text is still set: the load reads on
  // after the list fails but reports failure.
  EXPECT_EQ(command.Cameras.Count(), 1);
  EXPECT_EQ(command.CustomAuditMsg, "why");
}

TEST(CamerasStatusCommandTest, EveryTotalIsRequiredAndTheListAnswersTheLoad) {
  struct Case {
    const char* name;
    TBytes block;
    bool loads;
    int cameras;
  };
  // A missing total, or a total sent as Int64, fails the load. Cameras is optional, and without it
  // the list is cleared. A list whose count exceeds its entries fails and leaves the list empty.
  const Case cases[] = {
      {"without RecordedBPS", Totals("RecordedBPS").Bytes("Cameras", StatusList(1)).Build(), false, 1},
      {"without TotalActivated", Totals("TotalActivated").Build(), false, 1},
      {"a total as Int64", Totals("TotalFPS").Int64("TotalFPS", 6).Build(), false, 1},
      {"all totals and no Cameras", Totals().Build(), true, 0},
      {"a list missing an entry", Totals().Bytes("Cameras", WireBlock().Integer("CO", 1).Build()).Build(), false, 0},
      {"all totals and two cameras", Totals().Bytes("Cameras", StatusList(2)).Build(), true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCommCommandCamerasStatus command;
    command.Cameras.Add(SampleStatus());  // kept when the load fails before the list
    TCommParams params;
    ASSERT_TRUE(params.Deserialize(c.block));
    EXPECT_EQ(command.LoadParams(params), c.loads);
    EXPECT_EQ(command.Cameras.Count(), c.cameras);
    if (c.loads) {
      EXPECT_EQ(command.RecordedBPS, 10);
    }
  }
}

}  // namespace
}  // namespace ostravix
