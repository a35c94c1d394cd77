/*
 * Tests the 27 LPR network command classes. Each must write exactly the expected parameter block,
 * round-trip through the command registry by its class name, and register in a fixed order exactly
 * once. Further tests pin how enumerations travel: by name in most answers, by ordinal in the
 * single-frame answer. Others cover the layout of nested records such as server health, server
 * information and server configuration. The rest cover loading with missing or mistyped keys:
 * which values are kept, which are replaced and when a payload object is created.
 */
#include "model/lpr/lpr_network_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <typeinfo>
#include <vector>

#include "core/protocol/command_frame.h"
#include "core/protocol/command_mapping.h"
#include "core/tests/scoped_command_registry.h"
#include "model/lpr/tests/lpr_session_samples.h"
#include "model/tests/command_round_trip.h"
#include "model/tests/registration_order.h"
#include "model/tests/wire_block.h"
#include "model/tests/wire_bytes.h"

namespace ostravix {
namespace {

// A fixed request identifier and frame keep the expected blocks byte-exact. The frame is six bytes
// framed by the JPEG start and end markers and travels as opaque bytes.
const TQUID kRequest = TQUID::CreateNew("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
const TBytes kFrame = {0xFF, 0xD8, 0x10, 0x20, 0xFF, 0xD9};

// Writes the expected nested configuration: General, then TCP holding a nested SSL block, then
// Sensors. Booleans travel as the text "True" or "False", and TLS versions travel by their enum
// names.
TBytes ConfigBlock(const TLPRServerConfig& c) {
  const auto& ssl = c.TCP.SSL;
  return WireBlock()
      .Bytes("General", WireBlock()
                            .String("Network", c.General.Network)
                            .String("AdminPassword", c.General.AdminPassword)
                            .String("SaveAdminPassword", c.General.SaveAdminPassword ? "True" : "False")
                            .Build())
      .Bytes("TCP", WireBlock()
                        .Integer("Port", c.TCP.Port)
                        .Bytes("SSL", WireBlock()
                                          .String("UseSSL", ssl.UseSSL ? "True" : "False")
                                          .Integer("Port", ssl.Port)
                                          .String("CipherList", ssl.CipherList)
                                          .String("CryptoGroups", ssl.CryptoGroups)
                                          .String("MinVersion", EnumName(ssl.MinVersion))
                                          .String("MaxVersion", EnumName(ssl.MaxVersion))
                                          .Build())
                        .Build())
      .Bytes("Sensors", WireBlock()
                            .Integer("PhysicalImages", c.Sensors.PhysicalImages)
                            .Integer("ExternalImages", c.Sensors.ExternalImages)
                            .Build())
      .Build();
}

// The factory captures the constructor arguments by value, so each call builds a new command from
// the same sample values.
template <class T, class... Args>
std::function<std::unique_ptr<TCommCommand>()> Make(Args... args) {
  return [=] { return std::unique_ptr<TCommCommand>(new T(args...)); };
}

// The 27 classes in registration order, each with a sample and the block it travels as.
std::vector<CommandCase> AllCommands() {
  // Health travels as a nested block: the two usage figures as Integer entries and the average as
  // a Double.
  const TLPRServerHealth health{37, -1294967296, 21.5};
  const TBytes healthBlock = WireBlock()
                                 .Integer("GlobalCPUUsage", 37)
                                 .Integer("GlobalMemory", -1294967296)
                                 .Double("AverageGlobalCPUUsage", 21.5)
                                 .Build();
  // none is the empty block of commands without parameters. cam holds only Name and is shared by
  // the commands that carry just a session name.
  const TBytes none = WireBlock().Build();
  const TBytes cam = WireBlock().String("Name", "Câmera 1").Build();
  return {
      {"TCommCommandLPRLoginRequired", Make<TCommCommandLPRLoginRequired>(String("0A1B"), String("7.3.0")),
       WireBlock().String("NOnce", "0A1B").String("Version", "7.3.0").Build()},
      {"TCommCommandLPRLogin",
       Make<TCommCommandLPRLogin>(true, String("admin"), String("C0FFEE"), String("9F86D081"), String("7.3.0")),
       WireBlock()
           .String("Admin", "True")
           .String("Username", "admin")
           .String("CNOnce", "C0FFEE")
           .String("Auth", "9F86D081")
           .String("Version", "7.3.0")
           .Build()},
      {"TCommCommandLPRLoginResponse", Make<TCommCommandLPRLoginResponse>(lalAdmin, true),
       WireBlock().String("Level", "lalAdmin").String("OK", "True").Build()},
      {"TCommCommandLPRPing", Make<TCommCommandLPRPing>(), none},
      {"TCommCommandLPRPong", Make<TCommCommandLPRPong>(), none},
      {"TCommCommandLPRGetServerHealth", Make<TCommCommandLPRGetServerHealth>(), none},
      {"TCommCommandLPRServerHealth", Make<TCommCommandLPRServerHealth>(health, SampleServerInfo()),
       WireBlock().Bytes("ServerHealth", healthBlock).Bytes("ServerInfo", SerializeRecord(SampleServerInfo())).Build()},
      {"TCommCommandLPRGetServerConfig", Make<TCommCommandLPRGetServerConfig>(), none},
      {"TCommCommandLPRServerConfig", Make<TCommCommandLPRServerConfig>(SampleLPRServerConfig(), String("Norte,Sul")),
       WireBlock().Bytes("ServerConfig", ConfigBlock(SampleLPRServerConfig())).String("NetworkNames", "Norte,Sul").Build()},
      {"TCommCommandLPRSetServerConfig", Make<TCommCommandLPRSetServerConfig>(SampleLPRServerConfig()),
       WireBlock().Bytes("ServerConfig", ConfigBlock(SampleLPRServerConfig())).Build()},
      {"TCommCommandLPRSetServerConfigResponse", Make<TCommCommandLPRSetServerConfigResponse>(true),
       WireBlock().String("OK", "True").Build()},
      {"TCommCommandLPRResetAdminPassword", Make<TCommCommandLPRResetAdminPassword>(), none},
      {"TCommCommandLPRResetAdminPasswordResponse", Make<TCommCommandLPRResetAdminPasswordResponse>(true),
       WireBlock().String("OK", "True").Build()},
      {"TCommCommandLPRCreateSession",
       [] {
         // The engine type lprNeuralLabs travels as Integer 3, and Data holds the settings' own
         // serialized bytes.
         return std::unique_ptr<TCommCommand>(
             new TCommCommandLPRCreateSession("Câmera 1", lprNeuralLabs, SampleNeuralLabs()));
       },
       WireBlock()
           .String("Name", "Câmera 1")
           .Integer("EngineType", 3)
           .Bytes("Data", SampleNeuralLabs()->Serialize())
           .Build()},
      {"TCommCommandLPRCreateSessionResponse",
       Make<TCommCommandLPRCreateSessionResponse>(String("Câmera 1"),
                                                  TLPRCreateSessionResponseCode::crcErrorInitializingSession,
                                                  lsLibraryError),
       WireBlock()
           .String("Name", "Câmera 1")
           .String("ResponseCode", "crcErrorInitializingSession")
           .String("SessionErrorCode", "lsLibraryError")
           .Build()},
      {"TCommCommandLPRDeleteSession", Make<TCommCommandLPRDeleteSession>(String("Câmera 1")), cam},
      {"TCommCommandLPRDeleteSessionResponse", Make<TCommCommandLPRDeleteSessionResponse>(String("Câmera 1"), true),
       WireBlock().String("Name", "Câmera 1").String("OK", "True").Build()},
      {"TCommCommandLPRClearSessions", Make<TCommCommandLPRClearSessions>(), none},
      {"TCommCommandLPRClearSessionsResponse", Make<TCommCommandLPRClearSessionsResponse>(true),
       WireBlock().String("OK", "True").Build()},
      {"TCommCommandLPRSessionReady", Make<TCommCommandLPRSessionReady>(String("Câmera 1")), cam},
      {"TCommCommandLPRSessionInputData",
       Make<TCommCommandLPRSessionInputData>(String("Câmera 1"), TDateTime(45123.5), 1, TPayloadBytes(kFrame)),
       WireBlock()
           .String("Name", "Câmera 1")
           .Double("Timestamp", 45123.5)
           .Integer("FrameType", 1)
           .Bytes("FrameData", kFrame)
           .Build()},
      {"TCommCommandLPRSessionInputDataResponse",
       Make<TCommCommandLPRSessionInputDataResponse>(
           String("Câmera 1"), TLPRSessionInputDataResponseCode::sidErrorSessionError, lsErrorDecoding),
       WireBlock()
           .String("Name", "Câmera 1")
           .String("ResponseCode", "sidErrorSessionError")
           .String("SessionErrorCode", "lsErrorDecoding")
           .Build()},
      {"TCommCommandLPRSessionRecognizeLicensePlate", Make<TCommCommandLPRSessionRecognizeLicensePlate>(String("Câmera 1")),
       cam},
      {"TCommCommandLPRSessionExternalSensorControl",
       Make<TCommCommandLPRSessionExternalSensorControl>(String("Câmera 1"), lpesStop),
       WireBlock().String("Name", "Câmera 1").String("Action", "lpesStop").Build()},
      {"TCommCommandLPRSessionProcessSingleFrame",
       Make<TCommCommandLPRSessionProcessSingleFrame>(String("Câmera 1"), kRequest, TDateTime(45123.5), 1,
                                                       TPayloadBytes(kFrame)),
       WireBlock()
           .String("Name", "Câmera 1")
           .String("RequestID", "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0")
           .Double("Timestamp", 45123.5)
           .Integer("FrameType", 1)
           .Bytes("FrameData", kFrame)
           .Build()},
      {"TCommCommandLPRLicensePlateData",
       [] { return std::unique_ptr<TCommCommand>(new TCommCommandLPRLicensePlateData("Câmera 1", SamplePlate())); },
       WireBlock().String("Name", "Câmera 1").Bytes("Data", SamplePlate()->Serialize()).Build()},
      {"TCommCommandLPRProcessSingleFrameResponse",
       [] {
         // With a null plate no Data key is written, and lsError travels as its ordinal 6 rather
         // than by name.
         return std::unique_ptr<TCommCommand>(
             new TCommCommandLPRProcessSingleFrameResponse("Câmera 1", kRequest, lsError, nullptr));
       },
       WireBlock()
           .String("Name", "Câmera 1")
           .String("RequestID", "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0")
           .Integer("ErrorCode", 6)
           .Build()},
  };
}

TEST(LPRNetworkCommandsTest, EachCommandIsByteExactAndRoundTripsThroughTheRegistryByName) {
  ScopedCommandRegistry registry;
  RegisterLPRNetworkCommands();
  // The plate's picture is JPEG: its bytes change when a reader writes it again.
  std::vector<CommandCase> exact = AllCommands();
  // The plate command is checked separately, within JPEG tolerance, by
  // APlateTravelsWithItsPictureWithinJPEGTolerance.
  std::erase_if(exact, [](const CommandCase& c) { return c.name == "TCommCommandLPRLicensePlateData"; });
  EXPECT_EQ(ExpectCommandsTravelExactly(exact).size(), 26u);
}

TEST(LPRNetworkCommandsTest, RegistersThe27ClassesInOrder) {
  // Compares the order in which the module registers its classes with the order of the names in
  // AllCommands.
  ExpectRegistersInOrder(RegisterLPRNetworkCommands, AllCommands());
}

// The second registration throws on the first class it tries. The mapping still counts 27
// afterwards, so the failed attempt adds nothing.
TEST(LPRNetworkCommandsTest, RegisteringTheModuleTwiceFailsAtItsFirstClass) {
  ScopedCommandRegistry registry;
  RegisterLPRNetworkCommands();
  try {
    RegisterLPRNetworkCommands();
    FAIL() << "registered twice";
  } catch (const ECommandAlreadyRegistered& e) {
    EXPECT_STREQ(e.what(), "Command TCommCommandLPRLoginRequired already registered");
  }
  EXPECT_EQ(CommandMapping()->Count(), 27);
}

// The control level travels by its name and OK as the text "True", giving 38 bytes in all.
TEST(LPRNetworkCommandsTest, TheControlLoginAnswerIsTheDocumented38Bytes) {
  TCommCommandLPRLoginResponse answer(lalControl, true);
  const TBytes block = answer.GetParams().ToBytes();
  EXPECT_EQ(block.size(), 38u);
  EXPECT_EQ(block, WireBytes(R"(01 02 00 00 00 05 "Level" 08 0A 00 00 00 "lalControl" 02 "OK" 08 04 00 00 00 "True")"));
}

// The same session error travels as text in the input-data answer but as an Integer ordinal in the
// single-frame answer.
TEST(LPRNetworkCommandsTest, SessionErrorsTravelByNameInAnswersAndAsOrdinalInTheSingleFrameAnswer) {
  TCommCommandLPRSessionInputDataResponse byName("cam", TLPRSessionInputDataResponseCode::sidErrorSessionNotFound,
                                                 lsErrorDecoding);
  EXPECT_EQ(byName.GetParams().ReadStringParam("ResponseCode"), "sidErrorSessionNotFound");
  EXPECT_EQ(byName.GetParams().ReadStringParam("SessionErrorCode"), "lsErrorDecoding");

  TCommCommandLPRProcessSingleFrameResponse byOrdinal("cam", kRequest, lsErrorDecoding, nullptr);
  EXPECT_EQ(byOrdinal.GetParams().LocateParam("ErrorCode")->GetParamType(), ptInteger);
  // lsErrorDecoding is ordinal 4.
  EXPECT_EQ(byOrdinal.GetParams().ReadIntegerParam("ErrorCode"), 4);

  // The unused ordinal 3 has no name, and no text reads as it.
  EXPECT_EQ(EnumName(static_cast<TLPRSessionError>(3)), "");
  EXPECT_EQ(static_cast<int>(lsError), 6);
  // An empty string, a bare digit and an unknown name all match no enum name. Each leaves the
  // value set before the load in place.
  for (const char* text : {"", "3", "lsUnknown"}) {
    SCOPED_TRACE(text);
    TCommParams params;
    params.CreateStringParam("SessionErrorCode", text);
    TCommCommandLPRCreateSessionResponse received;
    received.SessionErrorCode = lsLibraryError;
    received.LoadParams(params);
    EXPECT_EQ(received.SessionErrorCode, lsLibraryError);
  }
}

// ServerInfo is written by SerializeRecord, which differs from the record's own Serialize. Inside
// it, UpTime is an Integer, LocalDateTime a Double and ServerType an enum name.
TEST(LPRNetworkCommandsTest, TheHealthAnswerCarriesTheServerInformationByFieldList) {
  TCommCommandLPRServerHealth answer({1, 2, 3.5}, SampleServerInfo());
  TCommParams& block = answer.GetParams();
  const TBytes info = block.ReadBytesParam("ServerInfo");
  EXPECT_EQ(info, SerializeRecord(SampleServerInfo()));
  EXPECT_NE(info, SampleServerInfo().Serialize());
  TCommParams nested;
  ASSERT_TRUE(nested.Deserialize(info));
  EXPECT_EQ(nested.LocateParam("UpTime")->GetParamType(), ptInteger);
  EXPECT_EQ(nested.LocateParam("LocalDateTime")->GetParamType(), ptDouble);
  EXPECT_EQ(nested.ReadStringParam("ServerType"), "msMaster");
}

// Loading must rebuild a configuration equal to the sample. The minimum TLS version, sent by name,
// comes back as sslVerTLS1_2.
TEST(LPRNetworkCommandsTest, TLSVersionsAndTheSensorsReadBackByName) {
  TCommCommandLPRSetServerConfig sent(SampleLPRServerConfig());
  TCommCommandLPRSetServerConfig received;
  ASSERT_TRUE(received.LoadParams(sent.GetParams()));
  EXPECT_EQ(received.ServerConfig, SampleLPRServerConfig());
  EXPECT_EQ(received.ServerConfig.TCP.SSL.MinVersion, sslVerTLS1_2);
}

// A create-session block with the given entries.
TCommParams CreateSessionBlock(const WireBlock& block) {
  TCommParams params;
  EXPECT_TRUE(params.Deserialize(block.Build()));
  return params;
}

TEST(LPRNetworkCommandsTest, CreateSessionMakesTheSettingsOfTheEngineTypeAsRead) {
  // NeuralLabs settings without their regions fail, the object made stays.
  TCommCommandLPRCreateSession command;
  TCustomLPRConfigurationData base;
  base.SetDefaults();
  TCommParams neural =
      CreateSessionBlock(WireBlock().String("Name", "cam").Integer("EngineType", 3).Bytes("Data", base.Serialize()));
  EXPECT_FALSE(command.LoadParams(neural));
  EXPECT_EQ(command.EngineType, lprNeuralLabs);
  ASSERT_NE(command.Data, nullptr);
  EXPECT_EQ(typeid(*command.Data), typeid(TLPRConfigurationDataNeuralLabs));

  // A type without a class of its own gives the base class; no "Data" reads the defaults.
  TCommParams unknown = CreateSessionBlock(WireBlock().String("Name", "cam").Integer("EngineType", 99));
  EXPECT_TRUE(command.LoadParams(unknown));
  ASSERT_NE(command.Data, nullptr);
  EXPECT_EQ(typeid(*command.Data), typeid(TCustomLPRConfigurationData));
  EXPECT_EQ(command.Data->Serialize(), base.Serialize());
  // The unknown engine type 99 is kept as read, not mapped to a known value.
  EXPECT_EQ(static_cast<int>(command.EngineType), 99);
}

// The four blocks lack Name, lack EngineType, carry EngineType as a String, and carry Name as an
// Integer.
TEST(LPRNetworkCommandsTest, CreateSessionNeedsItsNameAndEngineType) {
  const WireBlock blocks[] = {
      WireBlock().Integer("EngineType", 2).Bytes("Data", {}),
      WireBlock().String("Name", "cam").Bytes("Data", {}),
      WireBlock().String("Name", "cam").String("EngineType", "2"),
      WireBlock().Integer("Name", 1).Integer("EngineType", 2),
  };
  for (const WireBlock& block : blocks) {
    TCommCommandLPRCreateSession command("kept", lprOpenALPR, SampleNeuralLabs());
    TCommParams params = CreateSessionBlock(block);
    EXPECT_FALSE(command.LoadParams(params));
    ASSERT_NE(command.Data, nullptr);  // not replaced before both values are read
    EXPECT_EQ(typeid(*command.Data), typeid(TLPRConfigurationDataNeuralLabs));
  }
}

// Default-constructed commands hold no payload. SaveParams then returns false and writes no Data
// key.
TEST(LPRNetworkCommandsTest, PayloadCommandsWithoutTheirPayloadDoNotSave) {
  TCommCommandLPRCreateSession session;
  TCommParams sessionBlock;
  EXPECT_FALSE(session.SaveParams(sessionBlock));
  EXPECT_FALSE(sessionBlock.ParamExists("Data"));

  TCommCommandLPRLicensePlateData plate;
  TCommParams plateBlock;
  EXPECT_FALSE(plate.SaveParams(plateBlock));
  EXPECT_FALSE(plateBlock.ParamExists("Data"));
}

// ExpectSamplePlate compares the received plate with the sample, allowing for JPEG loss in the
// picture.
TEST(LPRNetworkCommandsTest, APlateTravelsWithItsPictureWithinJPEGTolerance) {
  TCommCommandLPRLicensePlateData sent("cam", SamplePlate());
  TCommCommandLPRLicensePlateData received;
  ASSERT_TRUE(received.LoadParams(sent.GetParams()));
  EXPECT_EQ(received.Name, "cam");
  ASSERT_NE(received.Data, nullptr);
  ExpectSamplePlate(*received.Data);

  // "Name" is required; the plate held stays when it is missing.
  TCommParams nameless;
  nameless.CreateBytesParam("Data", SamplePlate()->Serialize());
  // Pointer identity shows that the held plate object was neither replaced nor rebuilt by the
  // failed load.
  TLPRLicensePlateData* before = received.Data.get();
  EXPECT_FALSE(received.LoadParams(nameless));
  EXPECT_EQ(received.Data.get(), before);
}

// received starts out holding a plate. Loading a block without Data clears it and takes RequestID
// and ErrorCode from the block.
TEST(LPRNetworkCommandsTest, TheSingleFrameAnswerCarriesAPlateOnlyWhenItHasOne) {
  TCommCommandLPRProcessSingleFrameResponse without("cam", kRequest, lsOK, nullptr);
  EXPECT_FALSE(without.GetParams().ParamExists("Data"));

  TCommCommandLPRProcessSingleFrameResponse received("old", {}, lsError, SamplePlate());
  EXPECT_TRUE(received.LoadParams(without.GetParams()));
  EXPECT_EQ(received.Data, nullptr);
  EXPECT_EQ(received.RequestID, kRequest);
  EXPECT_EQ(received.ErrorCode, lsOK);

  TCommCommandLPRProcessSingleFrameResponse with("cam", kRequest, lsOK, SamplePlate());
  ASSERT_TRUE(received.LoadParams(with.GetParams()));
  ASSERT_NE(received.Data, nullptr);
  ExpectSamplePlate(*received.Data);
}

TEST(LPRNetworkCommandsTest, TheSingleFrameAnswerReadsItsThreeValuesAndThenThePlate) {
  // A plate block whose JPEGData is not a JPEG. Its Data entry is an empty byte string.
  const TBytes noJPEG = WireBlock()
                            .DateTime("DateTime", 45000)
                            .Bytes("JPEGData", {0x01, 0x02, 0x03})
                            .String("LicensePlate", "X")
                            .Bytes("Data", {})
                            .Build();
  const std::string id = kRequest.ToString();
  struct Case {
    const char* name;
    WireBlock block;
    bool loads;
    bool holdsPlate;
  };
  // Name, RequestID and an Integer ErrorCode are all required. A Data entry, when present, is
  // loaded as a plate afterwards. The damaged-plate case shows the plate object is created even
  // though the load fails.
  const Case cases[] = {
      {"an Integer error code", WireBlock().String("Name", "c").String("RequestID", id).Integer("ErrorCode", 4), true,
       false},
      {"a plate whose JPEG is damaged",
       WireBlock().String("Name", "c").String("RequestID", id).Integer("ErrorCode", 4).Bytes("Data", noJPEG), false,
       true},
      {"no RequestID", WireBlock().String("Name", "c").Integer("ErrorCode", 4), false, false},
      {"the error code as text", WireBlock().String("Name", "c").String("RequestID", id).String("ErrorCode", "4"),
       false, false},
      {"no Name", WireBlock().String("RequestID", id).Integer("ErrorCode", 4), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCommCommandLPRProcessSingleFrameResponse command;
    TCommParams params;
    ASSERT_TRUE(params.Deserialize(c.block.Build()));
    EXPECT_EQ(command.LoadParams(params), c.loads);
    EXPECT_EQ(command.Data != nullptr, c.holdsPlate);
    // Error code 4 must come back as lsErrorDecoding, and the request identifier as sent.
    if (c.loads) {
      EXPECT_EQ(command.ErrorCode, lsErrorDecoding);
      EXPECT_EQ(command.RequestID, kRequest);
    }
  }
}

// A RequestID that is not an identifier still loads. The result is whatever TQUID::CreateNew makes
// of the same text, so the old value is not kept.
TEST(LPRNetworkCommandsTest, ARequestIDThatIsNoIdentifierKeepsWhatWasReadAndLoads) {
  TCommParams params;
  params.CreateStringParam("Name", "cam");
  params.CreateIntegerParam("ErrorCode", 0);
  params.CreateStringParam("RequestID", "0f1e2d3c-zz");
  TCommCommandLPRProcessSingleFrameResponse command("old", kRequest, lsError, nullptr);
  EXPECT_TRUE(command.LoadParams(params));
  EXPECT_EQ(command.RequestID, TQUID::CreateNew("0f1e2d3c-zz"));
  EXPECT_NE(command.RequestID, kRequest);
}

// 0x105 is 261. Keeping its low byte 0x05 gives ordinal 5, which is lsLibraryError.
TEST(LPRNetworkCommandsTest, AnErrorCodeOutsideTheEnumerationKeepsItsLowByte) {
  TCommParams params;
  params.CreateStringParam("Name", "cam");
  params.CreateIntegerParam("ErrorCode", 0x105);
  params.CreateStringParam("RequestID", kRequest.ToString());
  TCommCommandLPRProcessSingleFrameResponse command;
  EXPECT_TRUE(command.LoadParams(params));
  EXPECT_EQ(command.ErrorCode, lsLibraryError);
}

// The answer codes are scoped enums, yet their names keep the crc and sid prefixes.
// crcErrorInitializingSession is ordinal 2.
TEST(LPRNetworkCommandsTest, TheAnswerCodesShareTheAnalyticsValueNamesUnderScopedTypes) {
  EXPECT_EQ(EnumName(TLPRCreateSessionResponseCode::crcErrorSessionAlreadyExists), "crcErrorSessionAlreadyExists");
  EXPECT_EQ(static_cast<int>(TLPRCreateSessionResponseCode::crcErrorInitializingSession), 2);
  EXPECT_EQ(EnumName(TLPRSessionInputDataResponseCode::sidErrorSessionError), "sidErrorSessionError");
  EXPECT_EQ(EnumName(lpesInstant), "lpesInstant");
}

}  // namespace
}  // namespace ostravix
