/*
 * Tests the analytics command classes as they travel. AllClasses gives one filled sample per
 * registered class, and the round-trip test checks its parameter layout, that no value is at its
 * default, a frame encode and decode, re-creation by name and a re-save to the same block. Further
 * tests pin the registration order, the failure on duplicates, and exact wire forms: enumerations
 * and booleans as texts, 32-bit unsigned counters, the password withheld from the configuration
 * answer, frame data viewed in the received buffer, and the health answer. NestedBlock and ValueOf
 * read blocks back through TCommParams.
 */
#include "server/commands/analytics_network_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/protocol/command_frame.h"
#include "core/protocol/command_mapping.h"
#include "core/tests/scoped_command_registry.h"
#include "model/tests/server_info_sample.h"
#include "model/tests/wire_block.h"
#include "model/tests/wire_bytes.h"
#include "server/tests/analytics_samples.h"
#include "server/tests/block_layout.h"

namespace ostravix {
namespace {

// The 27 classes in the order they are registered.
const std::vector<std::string> kRegistrationOrder = {
    "TCommCommandAnalyticsLoginRequired",
    "TCommCommandAnalyticsLogin",
    "TCommCommandAnalyticsLoginResponse",
    "TCommCommandAnalyticsPing",
    "TCommCommandAnalyticsPong",
    "TCommCommandAnalyticsGetServerHealth",
    "TCommCommandOstravixHealth",
    "TCommCommandAnalyticsGetServerConfig",
    "TCommCommandOstravixConfig",
    "TCommCommandAnalyticsSetServerConfig",
    "TCommCommandAnalyticsSetServerConfigResponse",
    "TCommCommandAnalyticsResetAdminPassword",
    "TCommCommandAnalyticsResetAdminPasswordResponse",
    "TCommCommandAnalyticsCreateSession",
    "TCommCommandAnalyticsCreateSessionResponse",
    "TCommCommandAnalyticsDeleteSession",
    "TCommCommandAnalyticsDeleteSessionResponse",
    "TCommCommandAnalyticsClearSessions",
    "TCommCommandAnalyticsClearSessionsResponse",
    "TCommCommandAnalyticsSessionReady",
    "TCommCommandAnalyticsSessionInputData",
    "TCommCommandAnalyticsSessionInputDataResponse",
    "TCommCommandAnalyticsSessionSetCounter",
    "TCommCommandAnalyticsObjectsList",
    "TCommCommandAnalyticsCounterList",
    "TCommCommandAnalyticsZoneList",
    "TCommCommandAnalyticsEvent",
};

// Braced lists fill fields in declaration order: Network, AdminPassword, SaveAdminPassword; then
// UseSSL, Port, CipherList, CryptoGroups, MinVersion, MaxVersion. No field keeps its member
// initializer (MinVersion is sslVerTLS1_2, not sslVerMax), so a field lost on the way shows in the
// comparisons.
TOstravixConfig FullConfig() {
  TOstravixConfig config;
  config.General = {"Rede Sul", "s3cret", true};
  config.TCP.Port = 9610;
  config.TCP.SSL = {true, 9410, "HIGH:!aNULL", "X25519:P-256", sslVerTLS1_2, sslVerTLS1_3};
  return config;
}

// The server's configuration as it is by default, with a password.
TOstravixConfig DefaultConfigWithPassword(const String& password) {
  // Sets by hand the values SetDefaults gives. The fields not named here (SaveAdminPassword,
  // UseSSL, CipherList, CryptoGroups) already hold the same values from their initializers.
  TOstravixConfig config;
  config.General.Network = "Quorvane Analytics";
  config.General.AdminPassword = password;
  config.TCP.Port = 8610;
  config.TCP.SSL.Port = 8410;
  config.TCP.SSL.MinVersion = sslVerTLS1_2;
  config.TCP.SSL.MaxVersion = sslVerMax;
  return config;
}

// One registered class: its name, a factory for a filled sample, and the parameter layout
// BlockLayout must print. The layout is an empty string for a class that sends no parameters.
struct ClassCase {
  std::string name;
  std::function<std::unique_ptr<TCommCommand>()> make;
  std::string layout;  // "Name:Type ..." in order
};

// Captures the constructor arguments by value, so each call of the factory builds a new command
// from the same copies.
template <class T, class... Args>
std::function<std::unique_ptr<TCommCommand>()> Make(Args... args) {
  return [=] { return std::unique_ptr<TCommCommand>(new T(args...)); };
}

// For classes filled through their fields: default-construct the command, let fill set the fields,
// then return it as the base type.
template <class T>
std::function<std::unique_ptr<TCommCommand>()> MakeFilled(std::function<void(T&)> fill) {
  return [=] {
    auto command = std::make_unique<T>();
    fill(*command);
    return std::unique_ptr<TCommCommand>(std::move(command));
  };
}

// The cases are listed in registration order, which the round-trip test compares with
// kRegistrationOrder. Each sample value is chosen to differ from what a fresh command holds.
std::vector<ClassCase> AllClasses() {
  auto createSession = [] {
    return std::unique_ptr<TCommCommand>(
        new TCommCommandAnalyticsCreateSession("Câmera 1", *SampleQuorvaneConfiguration()));
  };
  auto objectsList = [] {
    return std::unique_ptr<TCommCommand>(new TCommCommandAnalyticsObjectsList("cam", *SampleObjects()));
  };
  auto counterList = [] {
    return std::unique_ptr<TCommCommand>(new TCommCommandAnalyticsCounterList("cam", *SampleCounters()));
  };
  auto zoneList = [] {
    return std::unique_ptr<TCommCommand>(new TCommCommandAnalyticsZoneList("cam", *SampleZones()));
  };
  auto event = [] { return std::unique_ptr<TCommCommand>(new TCommCommandAnalyticsEvent("cam", SampleFaceEvent())); };

  return {
      {"TCommCommandAnalyticsLoginRequired", Make<TCommCommandAnalyticsLoginRequired>(String("0A1B"), String("7.3.0")),
       "NOnce:String Version:String"},
      {"TCommCommandAnalyticsLogin", MakeFilled<TCommCommandAnalyticsLogin>([](auto& c) {
         c.Admin = true;
         c.Username = "admin";
         c.CNOnce = "C0FFEE";
         c.Auth = "9F86D081884C7D65";
         c.Version = "7.3.0";
       }),
       "Admin:String Username:String CNOnce:String Auth:String Version:String"},
      {"TCommCommandAnalyticsLoginResponse", Make<TCommCommandAnalyticsLoginResponse>(true, aalAdmin),
       "Level:String OK:String"},
      {"TCommCommandAnalyticsPing", Make<TCommCommandAnalyticsPing>(), ""},
      {"TCommCommandAnalyticsPong", Make<TCommCommandAnalyticsPong>(), ""},
      {"TCommCommandAnalyticsGetServerHealth", Make<TCommCommandAnalyticsGetServerHealth>(), ""},
      {"TCommCommandOstravixHealth",
       Make<TCommCommandOstravixHealth>(TOstravixHealth{37, -1294967296, 21.5}, SampleServerInfo()),
       "ServerHealth:Bytes ServerInfo:Bytes"},
      {"TCommCommandAnalyticsGetServerConfig", Make<TCommCommandAnalyticsGetServerConfig>(), ""},
      {"TCommCommandOstravixConfig", Make<TCommCommandOstravixConfig>(FullConfig(), String("Rede Sul,Rede Norte")),
       "ServerConfig:Bytes NetworkNames:String"},
      {"TCommCommandAnalyticsSetServerConfig",
       MakeFilled<TCommCommandAnalyticsSetServerConfig>([](auto& c) { c.ServerConfig = FullConfig(); }),
       "ServerConfig:Bytes"},
      {"TCommCommandAnalyticsSetServerConfigResponse", Make<TCommCommandAnalyticsSetServerConfigResponse>(true),
       "OK:String"},
      {"TCommCommandAnalyticsResetAdminPassword", Make<TCommCommandAnalyticsResetAdminPassword>(), ""},
      {"TCommCommandAnalyticsResetAdminPasswordResponse", Make<TCommCommandAnalyticsResetAdminPasswordResponse>(true),
       "OK:String"},
      {"TCommCommandAnalyticsCreateSession", createSession, "Name:String EngineType:Integer Data:Bytes"},
      {"TCommCommandAnalyticsCreateSessionResponse",
       Make<TCommCommandAnalyticsCreateSessionResponse>(String("cam"), crcErrorInitializingSession, seLibraryError),
       "Name:String ResponseCode:String SessionErrorCode:String"},
      {"TCommCommandAnalyticsDeleteSession",
       MakeFilled<TCommCommandAnalyticsDeleteSession>([](auto& c) { c.Name = "cam"; }), "Name:String"},
      {"TCommCommandAnalyticsDeleteSessionResponse", Make<TCommCommandAnalyticsDeleteSessionResponse>(String("cam"), true),
       "Name:String OK:String"},
      {"TCommCommandAnalyticsClearSessions", Make<TCommCommandAnalyticsClearSessions>(), ""},
      {"TCommCommandAnalyticsClearSessionsResponse", Make<TCommCommandAnalyticsClearSessionsResponse>(true),
       "OK:String"},
      {"TCommCommandAnalyticsSessionReady", Make<TCommCommandAnalyticsSessionReady>(String("cam")), "Name:String"},
      {"TCommCommandAnalyticsSessionInputData", MakeFilled<TCommCommandAnalyticsSessionInputData>([](auto& c) {
         c.Name = "cam";
         c.Timestamp = TDateTime(44043.5);
         c.FrameType = 300;
         c.FrameData = TBytes{0, 0, 0, 1, 0x67, 0x42};
       }),
       "Name:String Timestamp:Double FrameType:Integer FrameData:Bytes"},
      {"TCommCommandAnalyticsSessionInputDataResponse",
       Make<TCommCommandAnalyticsSessionInputDataResponse>(String("cam"), seErrorDecoding, sidErrorSessionError),
       "Name:String ResponseCode:String SessionErrorCode:String"},
      {"TCommCommandAnalyticsSessionSetCounter", MakeFilled<TCommCommandAnalyticsSessionSetCounter>([](auto& c) {
         c.Name = "cam";
         c.ID = 3;
         // 4000000000 is above the int32 range, so the Integer parameter must keep all 32 raw bits
         // for the value to come back unchanged.
         c.Value = 4000000000u;
       }),
       "Name:String ID:Integer Value:Integer"},
      {"TCommCommandAnalyticsObjectsList", objectsList, "Name:String List:Bytes"},
      {"TCommCommandAnalyticsCounterList", counterList, "Name:String List:Bytes"},
      {"TCommCommandAnalyticsZoneList", zoneList, "Name:String List:Bytes"},
      {"TCommCommandAnalyticsEvent", event, "Name:String EventType:Integer Data:Bytes"},
  };
}

// Copies a parameter's raw data into a buffer sized by GetDataSize, so parameters compare by their
// bytes alone.
TBytes ValueOf(const TCommParam& param) {
  TBytes value(param.GetDataSize());
  param.WriteData(value.data(), value.size());
  return value;
}

// Every value the sample sends differs from what a command fresh from the registry would
// send under the same name, so a round trip that loses a field cannot pass unseen.
void ExpectNoDefaultValue(std::string_view name, const TBytes& sample) {
  // The block a freshly created command saves unfilled. Only names present in it are compared, so
  // a sample parameter missing from it goes unchecked.
  TCommParams fresh;
  CommandMapping()->LocateCommandClass(name)->Create()->SaveParams(fresh);
  TCommParams sent;
  // An ASSERT in a void helper returns from the helper only; the calling test goes on.
  ASSERT_TRUE(sent.Deserialize(sample));
  for (int i = 0; i < sent.GetCount(); ++i) {
    const TCommParam& param = sent.GetParam(i);
    const TCommParam* unset = fresh.LocateParam(param.Name);
    if (unset != nullptr) {
      EXPECT_NE(ValueOf(param), ValueOf(*unset)) << param.Name << " is at its default";
    }
  }
}

TEST(AnalyticsNetworkCommands, EveryClassTravelsThroughTheRegistryByName) {
  ScopedCommandRegistry registry;
  RegisterAnalyticsNetworkCommands();
  const auto cases = AllClasses();
  std::vector<std::string> names;
  for (const ClassCase& c : cases) {
    SCOPED_TRACE(c.name);
    names.push_back(c.name);
    const auto sent = c.make();
    ASSERT_EQ(sent->CommandName(), c.name);
    // This is the block the sender puts in the frame. It is checked for its layout and for
    // defaults before the round trip.
    const TBytes block = sent->GetParams().ToBytes();
    EXPECT_EQ(BlockLayout(block), c.layout);
    ExpectNoDefaultValue(c.name, block);

    const TBytes frame = EncodeCommandFrame(*sent);
    String name;
    TCommParams params;
    // The result must equal frame.size(), so exactly one whole frame is decoded with nothing left
    // over.
    ASSERT_EQ(DecodeCommandFrameBorrowed(frame.data(), frame.size(), name, params), static_cast<int64_t>(frame.size()));
    EXPECT_EQ(name, c.name);
    const auto received = CreateCommandFromName(name, params);
    ASSERT_NE(received, nullptr);
    // The name must map back to the very class that sent it.
    EXPECT_EQ(typeid(*received), typeid(*sent));
    EXPECT_TRUE(received->LoadParams(params));
    TCommParams resent;
    EXPECT_TRUE(received->SaveParams(resent));
    // Saving the received command must give the sent block back byte for byte. This catches a
    // field that is loaded but not saved, or saved under another name or type.
    EXPECT_EQ(resent.ToBytes(), block);
  }
  // Because the table is in registration order, this compares it with kRegistrationOrder. A
  // mapping count of 27 shows that the module registers no other class.
  EXPECT_EQ(names, kRegistrationOrder);
  EXPECT_EQ(CommandMapping()->Count(), 27);
}

TEST(AnalyticsNetworkCommands, RegistersInTheProtocolsOrder) {
  // Pre-registering one class makes the run fail exactly there, after the ones before it.
  std::vector<TCommCommandClass> classes;
  {
    ScopedCommandRegistry registry;
    RegisterAnalyticsNetworkCommands();
    // The class records are copied out of one complete registration, so each later run can
    // pre-register exactly one of them.
    for (const std::string& name : kRegistrationOrder) classes.push_back(*CommandMapping()->LocateCommandClass(name));
  }
  for (size_t i = 0; i < classes.size(); ++i) {
    SCOPED_TRACE(kRegistrationOrder[i]);
    ScopedCommandRegistry registry;
    // Pre-registering class i makes the module's own attempt at that class throw, after the
    // classes before it have already registered.
    RegisterCommCommand(classes[i]);
    try {
      RegisterAnalyticsNetworkCommands();
      ADD_FAILURE() << "registered twice";
    } catch (const ECommandAlreadyRegistered& e) {
      EXPECT_EQ(std::string(e.what()), "Command " + kRegistrationOrder[i] + " already registered");
    }
    // For i = 0 the module fails at once, and only the pre-registered class is in the mapping. For
    // i = 26 the 26 earlier classes join it, 27 in all. Registrations made before the failure are
    // kept.
    EXPECT_EQ(CommandMapping()->Count(), static_cast<int>(i) + 1);
  }
}

TEST(AnalyticsNetworkCommands, RegisteringTheModuleTwiceFailsAtItsFirstClass) {
  ScopedCommandRegistry registry;
  RegisterAnalyticsNetworkCommands();
  try {
    // The second run throws at the first class in order, and the count stays 27, so the failed run
    // adds nothing.
    RegisterAnalyticsNetworkCommands();
    FAIL() << "registered twice";
  } catch (const ECommandAlreadyRegistered& e) {
    EXPECT_STREQ(e.what(), "Command TCommCommandAnalyticsLoginRequired already registered");
  }
  EXPECT_EQ(CommandMapping()->Count(), 27);
}

TEST(AnalyticsNetworkCommands, TheKeepAliveSentAsAClassHasNoBlock) {
  // The frame written from the class's name and a null block must match these bytes exactly.
  EXPECT_EQ(EncodeCommandFrame(CommandNameOf<TCommCommandAnalyticsPing>(), nullptr),
            WireBytes(R"(D1 51 F0 27 00 00 00 1F 01 19 "TCommCommandAnalyticsPing" 00 00 00 00)"));
}

TEST(AnalyticsNetworkCommands, TheLoginResponseCarriesLevelAndOKAsTexts) {
  TCommCommandAnalyticsLoginResponse response(true, aalControl);
  // The constructor takes OK and then Level, but the block lists Level first, as in the layout in
  // AllClasses.
  EXPECT_EQ(response.GetParams().ToBytes(),
            WireBytes(R"(01 02 00 00 00 05 "Level" 08 0A 00 00 00 "aalControl" 02 "OK" 08 04 00 00 00 "True")"));

  TCommCommandAnalyticsLoginResponse received;
  received.OK = true;
  ASSERT_TRUE(received.LoadParams(response.GetParams()));
  EXPECT_EQ(received.Level, aalControl);
  EXPECT_TRUE(received.OK);
}

TEST(AnalyticsNetworkCommands, ACounterValueKeepsAll32Bits) {
  TCommCommandAnalyticsSessionSetCounter command;
  command.Name = "cam";
  command.ID = 2;
  // The largest uint32 value. As an int32 Integer it reads -1, so the block holds FF FF FF FF, and
  // LoadParams must turn that back into the unsigned maximum.
  command.Value = 4294967295u;
  EXPECT_EQ(command.GetParams().ToBytes(),
            WireBlock().String("Name", "cam").Integer("ID", 2).Integer("Value", -1).Build());
  EXPECT_EQ(command.GetParams().ToBytes(),
            WireBytes(R"(01 03 00 00 00 04 "Name" 08 03 00 00 00 "cam" 02 "ID" 01 04 00 00 00 02 00 00 00
                         05 "Value" 01 04 00 00 00 FF FF FF FF)"));
  TCommCommandAnalyticsSessionSetCounter received;
  ASSERT_TRUE(received.LoadParams(command.GetParams()));
  EXPECT_EQ(received.Value, 4294967295u);
}

TEST(AnalyticsNetworkCommands, TheUnknownSessionAnswerNamesItsCodes) {
  // The constructor order is Name, SessionErrorCode, ResponseCode, while the block lists
  // ResponseCode before SessionErrorCode.
  TCommCommandAnalyticsSessionInputDataResponse answer("Cam 1", seOK, sidErrorSessionNotFound);
  EXPECT_EQ(answer.GetParams().ToBytes(), WireBlock()
                                              .String("Name", "Cam 1")
                                              .String("ResponseCode", "sidErrorSessionNotFound")
                                              .String("SessionErrorCode", "seOK")
                                              .Build());
}

TEST(AnalyticsNetworkCommands, SessionErrorsTravelByNameAcrossTheUnusedOrdinal) {
  TCommCommandAnalyticsSessionInputDataResponse answer("cam", seErrorDecoding, sidErrorSessionError);
  EXPECT_EQ(answer.GetParams().ReadStringParam("SessionErrorCode"), "seErrorDecoding");
  TCommCommandAnalyticsSessionInputDataResponse received;
  ASSERT_TRUE(received.LoadParams(answer.GetParams()));
  // Read by name, the value keeps ordinal 4, the one after the unused 3.
  EXPECT_EQ(static_cast<int>(received.SessionErrorCode), 4);

  // Neither an empty text nor the ordinal's digit reads as the unused ordinal 3.
  for (const char* text : {"", "3", "seErrorUnknown"}) {
    SCOPED_TRACE(text);
    TCommParams params;
    params.CreateStringParam("SessionErrorCode", text);
    // The field is reset each round, because a text that names no value must leave it untouched.
    // The result of LoadParams is not checked here.
    received.SessionErrorCode = seLibraryError;
    received.LoadParams(params);
    EXPECT_EQ(received.SessionErrorCode, seLibraryError);
  }
  // The unused ordinal has no name, and seError, two past seErrorDecoding, is ordinal 6.
  EXPECT_EQ(EnumName(static_cast<TAnalyticsSessionError>(3)), "");
  EXPECT_EQ(EnumName(seError), "seError");
  EXPECT_EQ(static_cast<int>(seError), 6);
}

// The nested block under each name of path, from the outer block's bytes.
TBytes NestedBlock(const TBytes& outer, std::initializer_list<std::string_view> path) {
  // Each step parses the current bytes as a block and takes its Bytes parameter of that name. For
  // example, {"ServerConfig", "TCP", "SSL"} goes from the command block into the configuration,
  // then the TCP record, then its SSL record.
  TBytes bytes = outer;
  for (std::string_view name : path) {
    TCommParams block;
    // A step that does not parse ends the walk with an empty result.
    if (!block.Deserialize(bytes)) return {};
    bytes = block.ReadBytesParam(name);
  }
  return bytes;
}

TEST(AnalyticsNetworkCommands, TheConfigurationAnswerNeverCarriesThePassword) {
  TOstravixConfig config = DefaultConfigWithPassword("secret");
  config.General.SaveAdminPassword = true;
  // The answer is given a configuration with a password and SaveAdminPassword set, yet its block
  // must show an empty password and False.
  TCommCommandOstravixConfig answer(config, "Quorvane Analytics");
  EXPECT_EQ(config.General.AdminPassword, "secret");  // the caller's copy stays

  const TBytes block = answer.GetParams().ToBytes();
  const TBytes general = NestedBlock(block, {"ServerConfig", "General"});
  // The password field is still sent, with an empty text, so the record keeps its full layout.
  EXPECT_EQ(BlockLayout(general), "Network:String AdminPassword:String SaveAdminPassword:String");
  EXPECT_EQ(general, WireBlock()
                         .String("Network", "Quorvane Analytics")
                         .String("AdminPassword", "")
                         .String("SaveAdminPassword", "False")
                         .Build());
  TCommParams ssl;
  ASSERT_TRUE(ssl.Deserialize(NestedBlock(block, {"ServerConfig", "TCP", "SSL"})));
  EXPECT_EQ(ssl.ReadStringParam("MinVersion"), "sslVerTLS1_2");
  EXPECT_EQ(ssl.ReadStringParam("MaxVersion"), "sslVerMax");
  EXPECT_EQ(ssl.ReadIntegerParam("Port"), 8410);

  const TBytes frame = EncodeCommandFrame(answer);
  // Searches the whole encoded frame for the password's characters, leaving out the literal's
  // terminating zero, so the password can appear under no name.
  EXPECT_EQ(std::search(frame.begin(), frame.end(), std::begin("secret"), std::end("secret") - 1), frame.end());
}

TEST(AnalyticsNetworkCommands, TLSVersionsReadBackByName) {
  TCommCommandAnalyticsSetServerConfig sent;
  sent.ServerConfig = FullConfig();
  TCommCommandAnalyticsSetServerConfig received;
  ASSERT_TRUE(received.LoadParams(sent.GetParams()));
  // The defaulted operator== compares the nested records too, so every field of the configuration
  // must come back.
  EXPECT_EQ(received.ServerConfig, FullConfig());
  EXPECT_EQ(received.ServerConfig.TCP.SSL.MinVersion, sslVerTLS1_2);
  EXPECT_EQ(EnumName(sslVerTLS1_1), "sslVerTLS1_1");
}

TEST(AnalyticsNetworkCommands, AReceivedFrameIsViewedNotCopied) {
  ScopedCommandRegistry registry;
  RegisterAnalyticsNetworkCommands();
  TCommCommandAnalyticsSessionInputData sent;
  sent.Name = "cam";
  sent.FrameType = 1;
  // 200 KiB of varying bytes, so a large field is viewed, and a view at the wrong offset would not
  // compare equal.
  TBytes jpeg(200 * 1024);
  for (size_t i = 0; i < jpeg.size(); ++i) jpeg[i] = static_cast<uint8_t>(i * 7);
  sent.FrameData = jpeg;
  const TBytes frame = EncodeCommandFrame(sent);

  String name;
  TCommParams params;
  ASSERT_GT(DecodeCommandFrameBorrowed(frame.data(), frame.size(), name, params), 0);
  const auto command = CreateCommandFromName(name, params);
  const auto* input = dynamic_cast<const TCommCommandAnalyticsSessionInputData*>(command.get());
  ASSERT_NE(input, nullptr);
  // IsView means FrameData points into the decoded buffer. The next two checks keep its bytes
  // inside frame, so frame must outlive the command.
  ASSERT_TRUE(input->FrameData.IsView());
  EXPECT_GE(input->FrameData.data(), frame.data());
  EXPECT_LE(input->FrameData.data() + input->FrameData.size(), frame.data() + frame.size());
  EXPECT_EQ(input->FrameData, TPayloadBytes(jpeg));
  EXPECT_EQ(input->FrameType, 1);
}

TEST(AnalyticsNetworkCommands, TheHealthAnswerCarriesTheServerInformationByFieldList) {
  TCommCommandOstravixHealth answer(TOstravixHealth{37, 123456, 21.5}, SampleServerInfo());
  const TBytes block = answer.GetParams().ToBytes();
  EXPECT_EQ(BlockLayout(NestedBlock(block, {"ServerHealth"})),
            "GlobalCPUUsage:Integer GlobalMemory:Integer AverageGlobalCPUUsage:Double");
  // ServerInfo is nested exactly as SerializeRecord writes the same record.
  EXPECT_EQ(NestedBlock(block, {"ServerInfo"}), SerializeRecord(SampleServerInfo()));
}

// The health answer docs/protocol.md shows, byte for byte: a real one, from a release
// daemon three seconds after its start on a busy machine with 3.4 GiB of 23.5 GiB in use,
// so that GlobalMemory (the low 32 bits of the bytes in use) reads negative.
TEST(AnalyticsNetworkCommands, TheDocumentedHealthAnswerIsTheOneTheCodeMakes) {
  // Fields not set here (LocalDateTime, UTCDateTime, ServerType and others) go out with their
  // defaults, and the expected bytes include them.
  TServerInfo info;
  info.Version = {"7.3.0.2", "31/07/2020", "Final", "Linux"};
  info.UpTime = 3;
  info.Usage.GlobalCPU = 100;
  info.Usage.UsedSystemMemory = 33;
  info.Usage.UsedGlobalMemory = 3524;
  info.Usage.PhysicalMemory = 24103;
  info.Usage.TotalConnections = 1;
  info.Usage.InputTraffic = 82;
  info.Usage.OutputTraffic = 72;
  const int64_t usedBytes = 3695697920;  // 3524 MiB
  // int32_t(uint32_t(usedBytes)) keeps the low 32 bits: 3695697920 − 4294967296 = −599269376, the
  // negative GlobalMemory checked next.
  TCommCommandOstravixHealth answer(TOstravixHealth{100, int32_t(uint32_t(usedBytes)), 19.5}, info);
  EXPECT_EQ(answer.ServerHealth.GlobalMemory, -599269376);
  // As docs/protocol.md shows it (Analytics protocol commands).
  EXPECT_EQ(EncodeCommandFrame(answer), WireBytes(R"(
      D1 51 F0 27 00 00 02 9C 01 1A "TCommCommandOstravixHealth" 00 00 02 7C
      01 02 00 00 00
      0C "ServerHealth" 09 56 00 00 00
        01 03 00 00 00
        0E "GlobalCPUUsage" 01 04 00 00 00 64 00 00 00
        0C "GlobalMemory" 01 04 00 00 00 00 E0 47 DC
        15 "AverageGlobalCPUUsage" 04 08 00 00 00 00 00 00 00 00 80 33 40
      0A "ServerInfo" 09 FF 01 00 00
        01 09 00 00 00
        07 "Version" 09 64 00 00 00
          01 04 00 00 00
          07 "Version" 08 07 00 00 00 "7.3.0.2"
          0B "ReleaseDate" 08 0A 00 00 00 "31/07/2020"
          0B "ReleaseType" 08 05 00 00 00 "Final"
          0F "ReleasePlatform" 08 05 00 00 00 "Linux"
        06 "UpTime" 01 04 00 00 00 03 00 00 00
        0D "LocalDateTime" 04 08 00 00 00 00 00 00 00 00 00 00 00
        0B "UTCDateTime" 04 08 00 00 00 00 00 00 00 00 00 00 00
        0A "ServerType" 08 06 00 00 00 "msNone"
        0C "MasterStatus" 08 00 00 00 00
        05 "Usage" 09 C9 00 00 00
          01 08 00 00 00
          09 "GlobalCPU" 01 04 00 00 00 64 00 00 00
          10 "UsedSystemMemory" 01 04 00 00 00 21 00 00 00
          10 "UsedGlobalMemory" 01 04 00 00 00 C4 0D 00 00
          0E "PhysicalMemory" 01 04 00 00 00 27 5E 00 00
          10 "TotalConnections" 01 04 00 00 00 01 00 00 00
          0C "TotalClients" 01 04 00 00 00 00 00 00 00
          0C "InputTraffic" 03 08 00 00 00 52 00 00 00 00 00 00 00
          0D "OutputTraffic" 03 08 00 00 00 48 00 00 00 00 00 00 00
        09 "Archiving" 09 26 00 00 00
          01 02 00 00 00
          0A "InProgress" 08 05 00 00 00 "False"
          06 "Camera" 08 00 00 00 00
        0E "DatabaseStatus" 08 00 00 00 00
  )"));
}

}  // namespace
}  // namespace ostravix
