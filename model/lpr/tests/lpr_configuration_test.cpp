/*
 * Checks how the LPR configuration records travel. Each record is written as a block keyed by
 * field name: Booleans and enumerations go as value-name strings, nested records as Bytes blocks,
 * and numbers as Integer or Int64. FieldWireLayout pins each record's key order and parameter
 * types. A filled record is then walked through its nested blocks down to the event receivers. The
 * tests also check that an unknown value name leaves the field as it was, and that each list class
 * carries its records as "CO" plus one "RECn" block per record.
 */
#include "model/lpr/lpr_configuration.h"

#include <gtest/gtest.h>

#include "model/tests/sequential_quid.h"
#include "model/tests/wire_block.h"

namespace ostravix {
namespace {

// Actions is a five-byte list with only its first byte set. Receivers takes the group names and
// then the user names, which the receivers block later shows under "UserGroups" and "Users".
TEventActions Actions(const char* groups, const char* users) {
  TEventActions a;
  a.Actions = {1, 0, 0, 0, 0};
  a.Receivers = {groups, users};
  return a;
}

// Every field, including the nested server, edge-server, middleware and both communication-event
// records, differs from its default, so one equality check after a round trip covers all of them.
TLPRConfigurationData SampleConfiguration() {
  TLPRConfigurationData c;
  c.Active = true;
  c.Name = "Gate 1";
  c.Description = "Entrance";
  c.Camera = "cam-7";
  c.ProcessingType = lpEdgeServer;
  c.ServerData = {"Profile HD", "LAN", true, lprOpenALPR};
  c.EdgeServerData = {"box", "2.1", "10.0.0.9", 8443, true, "admin", "s3cret", "cam-7-edge"};
  c.EngineData = {9, 8, 7};
  c.OperationSchedule = {1, 2};
  c.SurroundingCameras = "cam-8";
  c.UserRights = "u";
  c.UserGroupRights = "g";
  c.MiddlewareAction = {"notify", true};
  c.Events.Communication.Failure = {true, 30, true, Actions("Operators", "ana")};
  c.Events.Communication.Restored = {true, false, Actions("", "bob")};
  return c;
}

// The nested block under name in block.
TCommParams Nested(TCommParams& block, const char* name) {
  TCommParams nested;
  // EXPECT rather than ASSERT because ASSERT cannot stand in a function that returns a value. On
  // failure an empty block comes back, later reads on it fail, and the streamed name tells which
  // nesting broke.
  EXPECT_TRUE(nested.Deserialize(block.ReadBytesParam(name))) << name;
  return nested;
}

TEST(LPRConfigurationTest, ConfigurationTravelsByFieldListWithItsNestedBlocks) {
  // Each entry is name:parameter type in writing order. Booleans and enumerations show as String
  // because they travel as value names, not numbers.
  EXPECT_EQ(FieldWireLayout<TLPRConfigurationData>(),
            "Active:String Name:String Description:String Camera:String ProcessingType:String ServerData:Bytes "
            "EdgeServerData:Bytes EngineData:Bytes OperationSchedule:Bytes SurroundingCameras:String "
            "UserRights:String UserGroupRights:String MiddlewareAction:Bytes Events:Bytes");
  EXPECT_EQ(FieldWireLayout<TLPRConfigurationServerData>(), "MediaProfile:String Network:String UseSSL:String Engine:String");
  EXPECT_EQ(FieldWireLayout<TLPRConfigurationEdgeServerData>(),
            "ServerType:String Version:String Address:String Port:Integer UseSSL:String User:String Password:String "
            "CameraID:String");
  EXPECT_EQ(FieldWireLayout<TLPRConfigurationDataEventsCommunicationFailure>(),
            "Activate:String FailureTime:Integer Retrigger:String EventActions:Bytes");
  EXPECT_EQ(FieldWireLayout<TLPRConfigurationDataEventsCommunicationRestored>(),
            "Activate:String TriggerOnFailureOnly:String EventActions:Bytes");

  const TLPRConfigurationData sent = SampleConfiguration();
  TCommParams block;
  // Reading the bytes with the generic block reader checks the wire form itself, not only that
  // Serialize and Deserialize agree with each other.
  ASSERT_TRUE(block.Deserialize(sent.Serialize()));
  EXPECT_EQ(block.ReadStringParam("Active"), "True");
  EXPECT_EQ(block.ReadStringParam("ProcessingType"), "lpEdgeServer");
  TCommParams server = Nested(block, "ServerData");
  EXPECT_EQ(server.ReadStringParam("Engine"), "lprOpenALPR");
  EXPECT_EQ(server.ReadStringParam("UseSSL"), "True");
  // The events record nests four blocks deep: Events, Communication, Failure, then EventActions,
  // whose Receivers is a fifth block.
  TCommParams events = Nested(block, "Events");
  TCommParams communication = Nested(events, "Communication");
  TCommParams failure = Nested(communication, "Failure");
  EXPECT_EQ(failure.ReadIntegerParam("FailureTime"), 30);
  TCommParams actions = Nested(failure, "EventActions");
  // The action list travels as a Bytes parameter equal to the five-byte list set by Actions.
  EXPECT_EQ(actions.ReadBytesParam("Actions"), sent.Events.Communication.Failure.EventActions.Actions);
  TCommParams receivers = Nested(actions, "Receivers");
  EXPECT_EQ(receivers.ReadStringParam("UserGroups"), "Operators");
  EXPECT_EQ(receivers.ReadStringParam("Users"), "ana");
  // The edge-server password travels as plain String inside its nested block.
  EXPECT_EQ(Nested(block, "EdgeServerData").ReadStringParam("Password"), "s3cret");

  TLPRConfigurationData back;
  // The second Serialize call must give the same block, since the load reads it afresh.
  EXPECT_TRUE(back.Deserialize(sent.Serialize()));
  EXPECT_EQ(back, sent);
}

TEST(LPRConfigurationTest, UnknownValueNamesKeepTheCurrentValue) {
  TLPRConfigurationData c = SampleConfiguration();
  // The input has four keys, and only one of their values is a known value name.
  EXPECT_TRUE(c.Deserialize(WireBlock()
                                .String("Active", "yes")
                                .String("ProcessingType", "lpCloud")
                                .Bytes("ServerData", WireBlock().String("Engine", "lprKapta").Build())
                                .Build()));
  // "yes" is no Boolean value name, so Active keeps its true, and "lpCloud" is no
  // TLPRProcessingType value, so lpEdgeServer stays. "lprKapta" is a known name and is taken.
  EXPECT_TRUE(c.Active);
  EXPECT_EQ(c.ProcessingType, lpEdgeServer);
  EXPECT_EQ(c.ServerData.Engine, lprKapta);
  // Name's key is absent and it reads as empty. Unlike an unknown enumeration name, absence does
  // not keep the current value.
  EXPECT_EQ(c.Name, "");
}

TEST(LPRConfigurationTest, OptionsStatusAndCameraTravelByFieldList) {
  // The options record mixes value-name Strings (SaveMode, SpeedMetric and the Booleans) with
  // Integer sizes and a nested middleware block.
  EXPECT_EQ(FieldWireLayout<TLPRConfigurationOptions>(),
            "SaveMode:String SaveLocation:String SaveSurroundingCameraImages:String ActivateRecordCleaner:String "
            "RecordCleanerDays:Integer ResizeImages:String ResizeImagesWidth:Integer ResizeImagesHeight:Integer "
            "ImageBuffer:Integer MiddlewareConfig:Bytes SpeedMetric:String");
  EXPECT_EQ(FieldWireLayout<TLPRMiddlewareServer>(), "Host:String Port:Integer Active:String");
  EXPECT_EQ(FieldWireLayout<TLPRConfigurationStatus>(),
            "Name:String Description:String Camera:String MediaProfile:String FPS:Integer ActiveTime:Int64 "
            "InactiveTime:Int64 Working:String Status:String Address:String ProcessingNetwork:String "
            "LostFrames:Integer CurrentServer:Bytes");
  EXPECT_EQ(FieldWireLayout<TLPRServerStatus>(),
            "Address:String LostFrames:Integer IgnoredFrames:Integer ProcessedFrames:Integer ErrorFrames:Integer");
  EXPECT_EQ(FieldWireLayout<TLPRConfigurationCamera>(),
            "Camera:String Model:String Firmware:String Group:String MediaProfiles:String");

  TLPRConfigurationOptions options;
  options.SaveMode = lsmDisk;
  options.SpeedMetric = smMPh;
  options.MiddlewareConfig = {"mw.local", 9000, true};
  TCommParams block;
  // Records without their own Serialize go through SerializeRecord and DeserializeRecord, which
  // write the same field-list block.
  ASSERT_TRUE(block.Deserialize(SerializeRecord(options)));
  EXPECT_EQ(block.ReadStringParam("SaveMode"), "lsmDisk");
  EXPECT_EQ(block.ReadStringParam("SpeedMetric"), "smMPh");
  TLPRConfigurationOptions optionsBack;
  EXPECT_TRUE(DeserializeRecord(optionsBack, SerializeRecord(options)));
  EXPECT_EQ(optionsBack, options);

  TLPRConfigurationCamera camera{"cam-7", "M1", "1.0", SequentialQUID(0x10), "HD,SD"};
  TCommParams cameraBlock;
  ASSERT_TRUE(cameraBlock.Deserialize(SerializeRecord(camera)));
  // Group is a QUID and travels as its text form rather than as raw bytes.
  EXPECT_EQ(cameraBlock.ReadStringParam("Group"), "13121110-1514-1716-1819-1a1b1c1d1e1f");
}

TEST(LPRConfigurationTest, ListsCarryEachRecordAsItsFieldListBlock) {
  TLPRConfigurationDataList configurations;
  configurations.Add(SampleConfiguration());
  configurations.Add(TLPRConfigurationData{});
  // A list writes "CO" with the count, then "REC0", "REC1"… each holding that record's own block.
  // The default record at index 1 is written in full too.
  EXPECT_EQ(configurations.Serialize(), WireBlock()
                                            .Integer("CO", 2)
                                            .Bytes("REC0", SampleConfiguration().Serialize())
                                            .Bytes("REC1", TLPRConfigurationData{}.Serialize())
                                            .Build());
  TLPRConfigurationDataList back;
  ASSERT_TRUE(back.Deserialize(configurations.Serialize()));
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back.Items(0), SampleConfiguration());

  TLPRConfigurationStatusList statuses;
  TLPRConfigurationStatus status;
  status.Name = "Gate 1";
  // 1 << 40 is 1099511627776, above the 32-bit range, so the Int64 type of ActiveTime is what
  // keeps it whole.
  status.ActiveTime = int64_t{1} << 40;
  status.Working = true;
  // Address, then four frame counters with distinct values, so a swap between counters shows.
  status.CurrentServer = {"10.0.0.2", 1, 2, 3, 4};
  statuses.Add(status);
  TLPRConfigurationStatusList statusesBack;
  ASSERT_TRUE(statusesBack.Deserialize(statuses.Serialize()));
  EXPECT_EQ(statusesBack.Items(0), status);

  TLPRConfigurationCameraList cameras;
  cameras.Add({"cam-7", "M1", "1.0", SequentialQUID(1), "HD"});
  TLPRConfigurationCameraList camerasBack;
  ASSERT_TRUE(camerasBack.Deserialize(cameras.Serialize()));
  EXPECT_EQ(camerasBack.Items(0), cameras.Items(0));
}

}  // namespace
}  // namespace ostravix
