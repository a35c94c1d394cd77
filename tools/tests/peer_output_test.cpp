/*
 * Checks how the peer renders what it receives as one JSON line per command. LineOf sends a real
 * command through EncodeCommandFrame and DecodeCommandFrame, so FormatCommandLine sees the name
 * and parameters as they would arrive. A TAnswerSource may be passed to name the frame an answer
 * belongs to. Nested records, lists and events are expanded into objects, binary data shows only
 * its size, and password-like values are masked and listed under masked. FormatSummaryLine renders
 * a TPeerTally as the run's closing line.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/protocol/command_frame.h"
#include "server/commands/analytics_network_commands.h"
#include "tools/peer/peer_output.h"

namespace ostravix::peer {
namespace {

using nlohmann::json;

// The line for a command as the peer receives it: encoded to a frame, then decoded.
std::string LineOf(double t, TCommCommand& command) {
  const TBytes frame = EncodeCommandFrame(command);
  String name;
  TCommParams params;
  // A decode result of 0 or less fails the test, though the line is still formatted from whatever
  // was decoded.
  EXPECT_GT(DecodeCommandFrame(frame.data(), frame.size(), name, params), 0);
  return FormatCommandLine(t, name, params);
}

TEST(PeerOutput, PlainCommandsShowEveryFieldByWireName) {
  TCommCommandAnalyticsSessionInputDataResponse answer("Cam1", seOK, sidOK);
  // After t and command, fields appear by wire name in name order, and enum values show as their
  // names, such as sidOK.
  EXPECT_EQ(LineOf(1.25, answer),
            R"({"t":1.25,"command":"TCommCommandAnalyticsSessionInputDataResponse","Name":"Cam1",)"
            R"("ResponseCode":"sidOK","SessionErrorCode":"seOK"})");
  TCommCommandAnalyticsLoginResponse login(true, aalControl);
  // A tiny time rounds to 0.0, a whole number of seconds keeps .0, and a bool shows as the string
  // True.
  EXPECT_EQ(LineOf(0.0004, login),
            R"({"t":0.0,"command":"TCommCommandAnalyticsLoginResponse","Level":"aalControl","OK":"True"})");
  TCommParams none;
  EXPECT_EQ(FormatCommandLine(2, "TCommCommandAnalyticsPing", none),
            R"({"t":2.0,"command":"TCommCommandAnalyticsPing"})");
}

TEST(PeerOutput, NestedRecordsDecodeAndOddValuesStayValidJson) {
  // The health record is expanded into an object under ServerHealth, with its numbers kept as
  // numbers.
  TOstravixHealth health;
  health.GlobalCPUUsage = 12;
  health.GlobalMemory = 1073741824;
  TServerInfo info;
  TCommCommandOstravixHealth command(health, info);
  const json line = json::parse(LineOf(3, command));
  EXPECT_EQ(line["ServerHealth"]["GlobalCPUUsage"], 12);
  EXPECT_EQ(line["ServerHealth"]["GlobalMemory"], 1073741824);

  // Values JSON cannot hold as given still give a parseable line: NaN becomes null, bytes show
  // only their count, and the ANSI string is re-encoded.
  TCommParams odd;
  odd.CreateStringParam("Text", "\xFF\xFE not UTF-8");
  odd.CreateDoubleParam("Ratio", std::numeric_limits<double>::quiet_NaN());
  odd.CreateBytesParam("Blob", TBytes{1, 2, 3});
  odd.CreateAnsiStringParam("Ansi", AnsiString(std::string("caf\xE9")));
  const json parsed = json::parse(FormatCommandLine(0, "X", odd));
  EXPECT_TRUE(parsed["Ratio"].is_null());
  EXPECT_EQ(parsed["Blob"], json({{"bytes", 3}}));
  EXPECT_EQ(parsed["Ansi"], "caf\xC3\xA9");
}

TEST(PeerOutput, ResultListsShowTheirItems) {
  // A result list keeps its own fields and shows its entries as an Items array, each an object
  // with nested records such as Position.
  TAnalyticsObjectsList objects;
  objects.Width = 320;
  objects.Height = 240;
  auto object = std::make_unique<TAnalyticsObject>();
  object->ID = 7;
  object->Alarmed = true;
  object->Position.Right = 40;
  objects.Add(std::move(object));
  TCommCommandAnalyticsObjectsList command("Cam1", objects);
  const json line = json::parse(LineOf(0.5, command));
  EXPECT_EQ(line["command"], "TCommCommandAnalyticsObjectsList");
  EXPECT_EQ(line["Name"], "Cam1");
  EXPECT_EQ(line["List"]["Width"], 320);
  EXPECT_EQ(line["List"]["Height"], 240);
  ASSERT_EQ(line["List"]["Items"].size(), 1u);
  EXPECT_EQ(line["List"]["Items"][0]["ID"], 7);
  EXPECT_EQ(line["List"]["Items"][0]["Alarmed"], true);
  EXPECT_EQ(line["List"]["Items"][0]["Position"]["Right"], 40);
}

TEST(PeerOutput, EventsDecodeAndShowTheirPictureBySize) {
  TAnalyticsEventAbandonedObject event;
  event.ID = 3;
  event.Status = 4;
  event.ZoneName = "Door";
  // Ten picture bytes; the line shows only their count, as jpeg_bytes under Data.Metadata.
  event.FJPEGData = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 0, 0, 0xFF, 0xD9};
  TCommCommandAnalyticsEvent command("Cam1", event);
  const json line = json::parse(LineOf(1, command));
  EXPECT_EQ(line["EventType"], 11);
  EXPECT_EQ(line["Data"]["ID"], 3);
  EXPECT_EQ(line["Data"]["ZoneName"], "Door");
  EXPECT_EQ(line["Data"]["Metadata"]["JPEGData"], json({{"jpeg_bytes", 10}}));
}

TEST(PeerOutput, TheConfigurationAnswerShowsItsRecordTyped) {
  TOstravixConfig config;
  config.SetDefaults();
  config.General.Network = "Site B";
  config.General.AdminPassword = "hunter2";
  TCommCommandOstravixConfig answer(config, "Site A,Site B");
  const json line = json::parse(LineOf(0.5, answer));
  // The answer carries the record with AdminPassword already empty, so nothing is masked and no
  // masked key appears.
  EXPECT_EQ(line["ServerConfig"]["General"], json({{"Network", "Site B"}, {"AdminPassword", ""},
                                                   {"SaveAdminPassword", false}}));
  EXPECT_EQ(line["ServerConfig"]["TCP"]["SSL"]["UseSSL"], false);
  EXPECT_EQ(line["ServerConfig"]["TCP"]["SSL"]["MinVersion"], "sslVerTLS1_2");
  EXPECT_EQ(line["NetworkNames"], "Site A,Site B");
  EXPECT_FALSE(line.contains("masked"));
}

// A server that sent a password anyway, in the record or in any other parameter: the line
// shows it masked and says where, whether the record loads or not.
TEST(PeerOutput, APasswordShowsMaskedWhereverItComes) {
  TOstravixConfig config;
  config.General.AdminPassword = "hunter2";
  TCommParams params;
  // Built by hand rather than through the command, the record still holds the password; the
  // formatter replaces it with asterisks and lists its dotted path under masked.
  params.CreateBytesParam("ServerConfig", SerializeRecord(config));
  params.CreateStringParam("NetworkNames", "");
  const json typed = json::parse(FormatCommandLine(0, "TCommCommandOstravixConfig", params));
  EXPECT_EQ(typed["ServerConfig"]["General"]["AdminPassword"], "********");
  EXPECT_EQ(typed["masked"], json({"ServerConfig.General.AdminPassword"}));

  TCommParams general;
  general.CreateStringParam("adminpassword", "hunter2");
  TCommParams odd;
  odd.CreateStringParam("Password", "hunter2");
  // An empty password is left empty and not listed, and a nested parameter block is expanded so
  // its lowercase adminpassword is masked too.
  odd.CreateStringParam("EmptyPassword", "");
  odd.CreateBytesParam("General", general.ToBytes());
  const std::string text = FormatCommandLine(0, "X", odd);
  EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
  const json generic = json::parse(text);
  EXPECT_EQ(generic["Password"], "********");
  EXPECT_EQ(generic["EmptyPassword"], "");
  EXPECT_EQ(generic["General"]["adminpassword"], "********");
  EXPECT_EQ(generic["masked"], json({"Password", "General.adminpassword"}));
}

TEST(PeerOutput, AFailedFramesAnswerNamesItsSourceOrTheRangeItLiesIn) {
  TCommCommandAnalyticsSessionInputDataResponse answer("Cam1", seErrorDecoding, sidErrorSessionError);
  const TBytes frame = EncodeCommandFrame(answer);
  String name;
  TCommParams params;
  ASSERT_GT(DecodeCommandFrame(frame.data(), frame.size(), name, params), 0);
  // Each TAnswerSource holds two ends, each a name and a number. When the ends match, source shows
  // the name if there is one, else the number. When they differ, source_between lists both numbers
  // and source is left out.
  const TAnswerSource file{{"b.jpg", 1}, {"b.jpg", 1}};
  EXPECT_EQ(json::parse(FormatCommandLine(0, name, params, &file))["source"], "b.jpg");
  const TAnswerSource video{{"", 7}, {"", 7}};
  EXPECT_EQ(json::parse(FormatCommandLine(0, name, params, &video))["source"], 7);
  const TAnswerSource range{{"", 7}, {"", 9}};
  const json line = json::parse(FormatCommandLine(0, name, params, &range));
  EXPECT_EQ(line["source_between"], json({7, 9}));
  EXPECT_FALSE(line.contains("source"));
}

TEST(PeerOutput, SummaryCountsWhatTheRunSaw) {
  TPeerTally tally;
  tally.Session = "Cam1";
  tally.FramesSent = 20;
  tally.FramesAnswered = 20;
  tally.Responses["sidOK"] = 20;
  tally.Received["TCommCommandAnalyticsSessionInputDataResponse"] = 20;
  tally.PongsSent = 1;
  // Keys keep a fixed order rather than name order, and frames_unanswered, pictures_saved and exit
  // appear though the tally never sets them, each 0 here.
  EXPECT_EQ(FormatSummaryLine(4.5, tally),
            R"({"t":4.5,"command":"summary","session":"Cam1","frames_sent":20,"frames_answered":20,)"
            R"("frames_unanswered":0,"responses":{"sidOK":20},)"
            R"("received":{"TCommCommandAnalyticsSessionInputDataResponse":20},"pongs_sent":1,)"
            R"("pictures_saved":0,"exit":0})");
}

}  // namespace
}  // namespace ostravix::peer
