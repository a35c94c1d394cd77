// The peer end to end against a stand-in server on a loopback port: every verb's main
// path, refusals, streaming JPEG files, H.264 units and a video in lockstep, and short
// load runs over H.264 units and in lockstep.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "core/tests/numbered_name.h"
#include "tools/peer/peer_client.h"
#include "tools/peer/peer_config_json.h"
#include "tools/peer/peer_run.h"
#include "tools/tests/fake_analytics_server.h"
#include "tools/tests/peer_run_support.h"
#include "tools/tests/peer_test_h264.h"
#include "tools/tests/peer_test_media.h"

namespace ostravix::peer {
namespace {

using nlohmann::json;
using test::TFakeAnalyticsServer;
using test::TPeerRun;

// Runs the peer against the test server, then calls Join on it before returning, so the tests read
// server.Seen() only once the server is done.
TPeerRun RunPeerAgainst(TFakeAnalyticsServer& server, std::vector<std::string> args, const char* envPassword = nullptr) {
  TPeerRun r = test::RunPeerOn(server.Port(), std::move(args), envPassword);
  server.Join();
  return r;
}

TEST(PeerStream, FolderInLockstepGivesOneSidOkLinePerFrameAndAMatchingSummary) {
  test::TTempFolder folder("ostravix_peer_stream");
  // Makes twenty 32 x 24 JPEG files and sends them in lockstep under the session name Cam1; files
  // keeps their bytes in the order the folder lists them.
  const std::vector<TBytes> files = test::MakeJpegFolder(folder, 20, 32, 24);
  TFakeAnalyticsServer server({});
  const TPeerRun r =
      RunPeerAgainst(server, {"stream", "--folder", folder.Path().string(), "--lockstep", "--session", "Cam1"});
  ASSERT_EQ(r.Exit, 0) << r.Err;

  // Every frame's answer line carries the --session name and sidOK, one line per file, 20 in all.
  const auto answers = r.Named("TCommCommandAnalyticsSessionInputDataResponse");
  ASSERT_EQ(answers.size(), 20u);
  for (const auto& a : answers) {
    EXPECT_EQ(a["Name"], "Cam1");
    EXPECT_EQ(a["ResponseCode"], "sidOK");
  }
  const json& summary = r.Summary();
  EXPECT_EQ(summary["command"], "summary");
  EXPECT_EQ(summary["frames_sent"], 20);
  EXPECT_EQ(summary["frames_answered"], 20);
  EXPECT_EQ(summary["frames_unanswered"], 0);
  // responses maps each response code to how many answers carried it; here only sidOK, 20 times.
  EXPECT_EQ(summary["responses"], json({{"sidOK", 20}}));
  // The peer answered the one ping it received with one pong, which the server also counts below.
  EXPECT_EQ(summary["pongs_sent"], 1);
  EXPECT_EQ(summary["exit"], 0);
  EXPECT_EQ(r.Named("TCommCommandAnalyticsPing").size(), 1u);
  EXPECT_EQ(r.Named("TCommCommandAnalyticsSessionReady").size(), 1u);
  EXPECT_EQ(r.Named("TCommCommandAnalyticsDeleteSessionResponse").size(), 1u);

  // Name order, not the order the files were made in.
  const auto& seen = server.Seen();
  ASSERT_EQ(seen.Frames.size(), 20u);
  for (size_t i = 0; i < 20; ++i) {
    EXPECT_EQ(seen.Frames[i], files[i]) << i;
    // Each JPEG goes out with frame type 1.
    EXPECT_EQ(seen.FrameTypes[i], 1);
  }
  EXPECT_EQ(seen.Pongs, 1);
  EXPECT_EQ(seen.EngineType, atQuorvane);
  EXPECT_TRUE(seen.ConfigurationLoaded);
  // The last command the server saw deletes the session, after all 20 frames.
  EXPECT_EQ(seen.Commands.back(), "TCommCommandAnalyticsDeleteSession");
}

TEST(PeerStream, VideoInLockstepSendsEveryDecodedFrameAsJpeg) {
  test::TTempFolder folder("ostravix_peer_stream_video");
  ASSERT_TRUE(test::MakeVideo(folder / "clip.mkv", 64, 48, 10));
  TFakeAnalyticsServer server({});
  // --video decodes the clip and sends each of its 10 pictures as a JPEG. --engine vca changes the
  // engine type the server is asked for.
  const TPeerRun r = RunPeerAgainst(server, {"stream", "--video", folder / "clip.mkv", "--lockstep", "--engine", "vca"});
  ASSERT_EQ(r.Exit, 0) << r.Err;
  EXPECT_EQ(r.Named("TCommCommandAnalyticsSessionInputDataResponse").size(), 10u);
  EXPECT_EQ(r.Summary()["frames_sent"], 10);
  EXPECT_EQ(r.Summary()["responses"], json({{"sidOK", 10}}));
  const auto& seen = server.Seen();
  ASSERT_EQ(seen.Frames.size(), 10u);
  for (const TBytes& frame : seen.Frames) {
    int w = 0, h = 0;
    ASSERT_TRUE(test::JpegSize(frame, w, h));
    // Decoded pictures keep the clip's own 64 x 48 size.
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
  }
  EXPECT_EQ(seen.EngineType, atVCA);
}

TEST(PeerStream, H264FolderSendsEachUnitWithItsKeyFrameType) {
  test::TTempFolder folder("ostravix_peer_stream_h264");
  const auto units = test::MakeH264Folder(folder, 7, 3);
  // MakeH264Folder gives back no units when libx264 is missing, so the size check stops the test
  // there with that message.
  ASSERT_EQ(units.size(), 7u) << "libx264 is missing";
  TFakeAnalyticsServer server({});
  const TPeerRun r = RunPeerAgainst(server, {"stream", "--folder", folder.Path().string(), "--lockstep"});
  ASSERT_EQ(r.Exit, 0) << r.Err;
  EXPECT_EQ(r.Summary()["responses"], json({{"sidOK", 7}}));
  const auto& seen = server.Seen();
  ASSERT_EQ(seen.Frames.size(), 7u);
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(seen.Frames[i], units[i].Data) << i;
    // Each unit goes out byte for byte, typed 300 when the encoder made it a key frame and 301
    // otherwise.
    EXPECT_EQ(seen.FrameTypes[i], units[i].Key ? 300 : 301) << i;
  }
  // With KeyInterval 3 the encoder starts on a key frame, so the first unit sent is typed 300.
  EXPECT_EQ(seen.FrameTypes[0], 300);
}

// A short load run of one session over an H.264 folder whose first file is no key frame:
// the session starts at the first key frame, loops over the files in name order with each
// unit's type, every frame is answered, and the measured window lies inside the flow.
TEST(PeerLoad, H264SessionStartsAtAKeyFrameAndTheWindowCountsTheFramesInIt) {
  test::TTempFolder folder("ostravix_peer_load_h264");
  auto units = test::MakeH264Folder(folder, 6, 3);
  ASSERT_EQ(units.size(), 6u) << "libx264 is missing";
  // Keys fall every 3 pictures, so unit 3 is one. Removing unit_00 leaves the folder starting with
  // non-key units, and first ends at the index of the first key frame left (the old unit 3, now
  // index 2).
  ASSERT_TRUE(units[3].Key);
  std::filesystem::remove(folder / "unit_00.h264");
  units.erase(units.begin());
  size_t first = 0;
  while (!units[first].Key) ++first;

  TFakeAnalyticsServer server({});
  std::ostringstream out, err;
  // Unlike RunPeerOn, this call gives its own --linger 5, so answers still in flight after the 0.5
  // s of sending are waited for. --warmup 0.2 shapes the measured window checked below.
  const int code = PeerMain({"load", "--port", std::to_string(server.Port()), "--folder", folder.Path().string(), "--fps",
                             "40", "--seconds", "0.5", "--warmup", "0.2", "--linger", "5", "--answer-timeout", "30"},
                            nullptr, out, err);
  server.Join();
  ASSERT_EQ(code, 0) << err.str() << out.str();
  // load prints only the summary, one JSON object, so the whole of stdout parses as a single
  // document.
  const json summary = json::parse(out.str());
  const uint64_t sent = summary["frames_sent"];
  ASSERT_GT(sent, 0u) << out.str();
  EXPECT_EQ(summary["frames_answered"], sent);
  EXPECT_EQ(summary["answers"], json({{"sidOK", sent}}));
  // frames_in_loop counts every file left in the folder, including those before the first key
  // frame that the session skipped.
  EXPECT_EQ(summary["frames_in_loop"], units.size());
  const auto& seen = server.Seen();
  ASSERT_EQ(seen.Frames.size(), sent);
  for (size_t i = 0; i < seen.Frames.size(); ++i) {
    // The i-th frame sent is the unit i places after the first key frame, wrapping around the
    // folder. With 5 units and first = 2, frame 3 is units[(2 + 3) % 5] = units[0].
    const auto& unit = units[(first + i) % units.size()];
    EXPECT_EQ(seen.Frames[i], unit.Data) << i;
    EXPECT_EQ(seen.FrameTypes[i], unit.Key ? 300 : 301) << i;
  }
  const json& measured = summary["measured"];
  EXPECT_GT(measured["seconds"].get<double>(), 0) << measured;
  // The measured window covers part of the run: positive, shorter than the whole run, and counting
  // no more frames than were sent.
  EXPECT_LT(measured["seconds"].get<double>(), summary["seconds"].get<double>()) << out.str();
  EXPECT_LE(measured["frames_sent"].get<uint64_t>(), sent) << measured;
  EXPECT_LE(measured["frames_answered"].get<uint64_t>(), sent) << measured;
  EXPECT_FALSE(measured.contains("server_cpu_seconds")) << measured;
}

// In lockstep a session sends its next frame only after the last one's answer: against a
// server that answers every frame all are answered, and against one that loses the answer
// to its third frame the session sends no frame after it, which stays the one unanswered
// (without lockstep the frames after it would flow and leave the loss looking like a
// replaced frame).
TEST(PeerLoad, InLockstepEveryFrameIsAnsweredOrItsLossStopsTheSession) {
  test::TTempFolder folder("ostravix_peer_load_lockstep");
  test::MakeJpegFolder(folder, 3, 32, 24);
  // Runs once with every answer given and once with one answer lost, each against a new server.
  for (const bool loses : {false, true}) {
    SCOPED_TRACE(loses ? "the third answer lost" : "every frame answered");
    TFakeAnalyticsServer::TSettings settings;
    // Replaced = {2} makes the server never answer the frame at index 2, the third sent.
    if (loses) settings.Replaced = {2};
    TFakeAnalyticsServer server(settings);
    std::ostringstream out, err;
    // At 40 fps for 0.5 s, about 20 frames go out when every answer comes, so looping over the 3
    // files must send more than 3.
    const int code = PeerMain({"load", "--port", std::to_string(server.Port()), "--folder", folder.Path().string(),
                               "--fps", "40", "--seconds", "0.5", "--lockstep", "--linger", "0.5"},
                              nullptr, out, err);
    server.Join();
    ASSERT_EQ(code, 0) << err.str() << out.str();
    const json summary = json::parse(out.str());
    EXPECT_EQ(summary["lockstep"], true);
    const uint64_t sent = summary["frames_sent"];
    EXPECT_EQ(server.Seen().Frames.size(), sent);
    if (loses) {
      // With the third answer lost, lockstep holds the session at 3 frames, and that one stays
      // unanswered.
      EXPECT_EQ(sent, 3u) << out.str();
      EXPECT_EQ(summary["frames_unanswered"], 1) << out.str();
    } else {
      EXPECT_GT(sent, 3u) << out.str();
      EXPECT_EQ(summary["frames_answered"], sent) << out.str();
      EXPECT_EQ(summary["frames_unanswered"], 0) << out.str();
    }
  }
}

TEST(PeerStream, WithoutLockstepEveryFrameIsStillAnsweredBeforeTheSessionIsDeleted) {
  test::TTempFolder folder("ostravix_peer_stream_free");
  // Twenty 16 x 16 files, numbered from 100 by NumberedName.
  for (int i = 0; i < 20; ++i) {
    test::WriteFile(folder / (NumberedName("f", 100 + i) + ".jpg"), test::MakeJpeg(16, 16, i));
  }
  TFakeAnalyticsServer server({});
  // Without --lockstep the peer does not wait between frames, yet the counts below show it
  // collected all 20 answers.
  const TPeerRun r = RunPeerAgainst(server, {"stream", "--folder", folder.Path().string()});
  ASSERT_EQ(r.Exit, 0) << r.Err;
  EXPECT_EQ(r.Summary()["frames_sent"], 20);
  EXPECT_EQ(r.Summary()["frames_answered"], 20);
  EXPECT_EQ(server.Seen().Frames.size(), 20u);
}

TEST(PeerStream, AFrameAnsweredWithAnErrorNamesItsFileOrItsIndexInTheVideo) {
  test::TTempFolder folder("ostravix_peer_stream_failed");
  test::MakeJpegFolder(folder, 4, 16, 16);
  ASSERT_TRUE(test::MakeVideo(folder / "clip.mkv", 32, 32, 4));
  struct TCase {
    std::vector<std::string> Args;
    json Source;
  } cases[] = {
      {{"stream", "--folder", folder.Path().string(), "--lockstep"}, "frame_02.jpg"},
      {{"stream", "--video", folder / "clip.mkv", "--lockstep"}, 2},
  };
  for (const TCase& c : cases) {
    TFakeAnalyticsServer::TSettings settings;
    // Failed = {2} makes the server answer the third frame with an error; that is frame_02.jpg in
    // the folder and picture index 2 in the video.
    settings.Failed = {2};
    TFakeAnalyticsServer server(settings);
    const TPeerRun r = RunPeerAgainst(server, c.Args);
    ASSERT_EQ(r.Exit, 0) << r.Err;
    const auto answers = r.Named("TCommCommandAnalyticsSessionInputDataResponse");
    ASSERT_EQ(answers.size(), 4u);
    for (size_t i = 0; i < answers.size(); ++i) {
      // Only the failed answer gets a source: the file name for a folder, the frame index for a
      // video.
      EXPECT_EQ(answers[i].contains("source"), i == 2) << answers[i];
    }
    EXPECT_EQ(answers[2]["ResponseCode"], "sidErrorSessionError");
    EXPECT_EQ(answers[2]["source"], c.Source);
  }
}

// Frames sent before any answer is read: the first one is replaced and never answered, so
// each answer can only be placed among the frames still awaiting theirs.
TEST(PeerStream, AnAnswerAmongSeveralAwaitingNamesTheRangeItLiesIn) {
  TFakeAnalyticsServer::TSettings settings;
  // Frame 0 is never answered, and frames 1 and 2 are answered with errors, so no answer can be
  // tied to a single frame.
  settings.Replaced = {0};
  settings.Failed = {1, 2};
  TFakeAnalyticsServer server(settings);
  std::ostringstream out;
  // TPeerClient is driven directly so all three frames go out before any answer is read; it prints
  // each message as a JSON line to out.
  TPeerClient client(out, TPeerClock::now(), std::chrono::seconds(30));
  std::string error;
  bool refused = false;
  ASSERT_TRUE(client.Connect("127.0.0.1", server.Port(), error) && client.Login(false, "", refused, error)) << error;
  const TPeerOptions defaults;
  ASSERT_TRUE(client.CreateSession("peer", *LoadEngineConfiguration(defaults, error), error)) << error;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(client.SendFrame(TFrame{test::MakeJpeg(16, 16, i), kJpegFrameType, {"", i}}));
  }
  std::vector<json> answers;
  while (answers.size() < 2) {
    // WaitFor returns once the next answer has arrived and been printed, so the last line of out
    // is that answer.
    const auto r = client.WaitFor("TCommCommandAnalyticsSessionInputDataResponse");
    ASSERT_TRUE(r.has_value());
    std::istringstream lines(out.str());
    std::string line, last;
    while (std::getline(lines, line)) last = line;
    answers.push_back(json::parse(last));
  }
  // Three frames await when the first answer comes, so it lies between 0 and 2. The next answer
  // comes after it, so it lies between 1 and 2.
  EXPECT_EQ(answers[0]["source_between"], json({0, 2}));
  EXPECT_EQ(answers[1]["source_between"], json({1, 2}));
  client.Connection().Close();
}

// Unpaced and without lockstep, frames the server replaced before their turn are never
// answered: the summary counts them, so it never reads as all answered.
TEST(PeerStream, TheSummaryCountsTheFramesNeverAnswered) {
  test::TTempFolder folder("ostravix_peer_stream_replaced");
  test::MakeJpegFolder(folder, 5, 16, 16);
  TFakeAnalyticsServer::TSettings settings;
  // Indices 1 and 3 go unanswered. Without lockstep the peer keeps sending past them, so 5 go out
  // and 5 - 2 = 3 are answered.
  settings.Replaced = {1, 3};
  TFakeAnalyticsServer server(settings);
  const TPeerRun r = RunPeerAgainst(server, {"stream", "--folder", folder.Path().string()});
  ASSERT_EQ(r.Exit, 0) << r.Err;
  EXPECT_EQ(r.Summary()["frames_sent"], 5);
  EXPECT_EQ(r.Summary()["frames_answered"], 3);
  EXPECT_EQ(r.Summary()["frames_unanswered"], 2);
}

TEST(PeerStream, SavesThePicturesOfReceivedEvents) {
  test::TTempFolder folder("ostravix_peer_stream_pictures");
  std::filesystem::create_directory(folder.Path() / "in");
  for (int i = 0; i < 3; ++i) test::WriteFile(folder / ("in/" + std::to_string(i) + ".jpg"), test::MakeJpeg(16, 16, i));
  // The server attaches this 8 x 8 JPEG as the picture of every event it sends.
  const TBytes picture = test::MakeJpeg(8, 8, 9);
  TFakeAnalyticsServer::TSettings settings;
  settings.EventPicture = picture;
  TFakeAnalyticsServer server(settings);
  // --save-pictures writes each event's picture under the session name and a count starting at 1,
  // so out/Cam1-1.jpg to out/Cam1-3.jpg.
  const TPeerRun r = RunPeerAgainst(server, {"stream", "--folder", folder / "in", "--lockstep", "--session", "Cam1",
                                         "--save-pictures", folder / "out"});
  ASSERT_EQ(r.Exit, 0) << r.Err;
  const auto events = r.Named("TCommCommandAnalyticsEvent");
  ASSERT_EQ(events.size(), 3u);
  // The printed event gives the picture's size as jpeg_bytes instead of its bytes.
  EXPECT_EQ(events[0]["Data"]["Metadata"]["JPEGData"], json({{"jpeg_bytes", picture.size()}}));
  EXPECT_EQ(r.Summary()["pictures_saved"], 3);
  for (int i = 1; i <= 3; ++i) {
    std::ifstream in(folder / ("out/Cam1-" + std::to_string(i) + ".jpg"), std::ios::binary);
    const TBytes saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved, picture) << i;
  }
}

TEST(PeerStream, VerbsExitByWhatTheServerAnswered) {
  struct TCase {
    const char* Label;
    std::vector<std::string> Args;
    const char* AdminPassword;  // the stand-in's
    bool RefuseSession;
    const char* EnvPassword;
    int Exit;
    const char* Line;  // a command the output must hold
  } cases[] = {
      {"control login", {"login"}, "", false, nullptr, 0, "TCommCommandAnalyticsLoginResponse"},
      {"administrator login", {"login", "--admin"}, "secret", false, "secret", 0,
       "TCommCommandAnalyticsLoginResponse"},
      {"wrong administrator password", {"login", "--admin"}, "secret", false, "guess", 1,
       "TCommCommandAnalyticsLoginResponse"},
      {"health", {"health"}, "", false, nullptr, 0, "TCommCommandOstravixHealth"},
      {"create-session", {"create-session"}, "", false, nullptr, 0, "TCommCommandAnalyticsSessionReady"},
      {"refused session", {"create-session"}, "", true, nullptr, 1, "TCommCommandAnalyticsCreateSessionResponse"},
  };
  // Refused is what the server said; a create-session never answered is a failure, as
  // any answer that never came is.
  {
    TFakeAnalyticsServer::TSettings settings;
    // SilentSessions keeps the server from ever answering create-session. The 0.5 s
    // --answer-timeout runs out, and the peer exits kPeerExitFailed, not as refused.
    settings.SilentSessions = true;
    TFakeAnalyticsServer server(settings);
    std::ostringstream out, err;
    EXPECT_EQ(PeerMain({"create-session", "--port", std::to_string(server.Port()), "--answer-timeout", "0.5"}, nullptr,
                       out, err),
              kPeerExitFailed)
        << err.str();
    EXPECT_NE(err.str().find("no answer to create-session"), std::string::npos) << err.str();
    server.Join();
  }
  for (const auto& c : cases) {
    TFakeAnalyticsServer::TSettings settings;
    // Each case sets the server's admin password and whether it refuses sessions. A wrong password
    // or a refused session exits 1, yet the server's answer line is still printed.
    settings.AdminPassword = c.AdminPassword;
    settings.RefuseSession = c.RefuseSession;
    TFakeAnalyticsServer server(settings);
    const TPeerRun r = RunPeerAgainst(server, c.Args, c.EnvPassword);
    EXPECT_EQ(r.Exit, c.Exit) << c.Label << ": " << r.Err;
    EXPECT_FALSE(r.Named(c.Line).empty()) << c.Label;
    EXPECT_EQ(r.Summary()["exit"], c.Exit) << c.Label;
    // A password taken from the environment must show on neither stream, and the login must have
    // been as administrator.
    if (c.EnvPassword != nullptr) {
      EXPECT_EQ(r.Out.find(c.EnvPassword), std::string::npos) << c.Label;
      EXPECT_EQ(r.Err.find(c.EnvPassword), std::string::npos) << c.Label;
      EXPECT_TRUE(server.Seen().LoginAdmin) << c.Label;
    }
  }
}

// What became of the frames decides the exit code and what stderr says: a run that
// analysed nothing is not a success, and frames that failed are counted by their answer.
TEST(PeerStream, ExitsAndTellsByWhatBecameOfTheFrames) {
  test::TTempFolder folder("ostravix_peer_stream_outcome");
  test::MakeJpegFolder(folder, 3, 16, 16);
  // The text printed after the "N of M frames" count for frames the server answered with a
  // decoding error.
  const std::string decoding = "failed with sidErrorSessionError/seErrorDecoding: the server could not decode them";
  struct TCase {
    const char* Label;
    std::set<size_t> Failed, Replaced;
    bool Lockstep;
    int Exit;
    std::vector<std::string> Said;  // each in stderr, in this order
  } cases[] = {
      {"every frame analysed", {}, {}, true, kPeerExitOk, {}},
      {"one of three failed", {1}, {}, true, kPeerExitOk, {"ostravix-peer: 1 of 3 frames " + decoding}},
      {"every frame failed",
       {0, 1, 2},
       {},
       true,
       kPeerExitNothingAnalysed,
       {"ostravix-peer: 3 of 3 frames " + decoding, "ostravix-peer: no frame was analysed\n"}},
      {"none answered, unpaced",
       {},
       {0, 1, 2},
       false,
       kPeerExitNothingAnalysed,
       {"ostravix-peer: 3 of 3 frames never answered: replaced by newer frames", "no frame was analysed"}},
      {"two failed, one never answered",
       {0, 1},
       {2},
       false,
       kPeerExitNothingAnalysed,
       {"2 of 3 frames " + decoding, "1 of 3 frames never answered", "no frame was analysed"}},
  };
  for (const TCase& c : cases) {
    TFakeAnalyticsServer::TSettings settings;
    settings.Failed = c.Failed;
    settings.Replaced = c.Replaced;
    TFakeAnalyticsServer server(settings);
    std::vector<std::string> args = {"stream", "--folder", folder.Path().string()};
    if (c.Lockstep) args.push_back("--lockstep");
    const TPeerRun r = RunPeerAgainst(server, args);
    EXPECT_EQ(r.Exit, c.Exit) << c.Label << ": " << r.Err;
    EXPECT_EQ(r.Summary()["exit"], c.Exit) << c.Label;
    // Each expected part is searched for from where the previous one was found, so the order of
    // the stderr lines is checked too.
    size_t at = 0;
    for (const std::string& part : c.Said) {
      at = r.Err.find(part, at);
      EXPECT_NE(at, std::string::npos) << c.Label << ": " << part << " in " << r.Err;
    }
    // A run in which every frame was analysed prints nothing at all on stderr.
    if (c.Said.empty()) {
      EXPECT_EQ(r.Err, "") << c.Label;
    }
  }
}

// One test of "analysed" for every count: an answer of sidOK that carries a decoding
// error is a failure to stream and load alike, and a run of nothing but such answers exits 3.
TEST(PeerStream, AnOkAnswerWithAnErrorIsAFailureToStreamAndLoadAlike) {
  test::TTempFolder folder("ostravix_peer_ok_with_error");
  test::MakeJpegFolder(folder, 3, 16, 16);
  const std::vector<std::vector<std::string>> runs = {
      {"stream", "--folder", folder.Path().string(), "--lockstep"},
      {"load", "--folder", folder.Path().string(), "--lockstep", "--fps", "20", "--seconds", "0.5"},
  };
  for (const auto& args : runs) {
    TFakeAnalyticsServer::TSettings settings;
    // FailedAsOk makes the failures come back as sidOK carrying seErrorDecoding, which the peer
    // must still count as failures.
    settings.FailedAsOk = true;
    // Indices 0 to 63 cover more than the load run sends (20 fps for 0.5 s is about 10), so every
    // frame gets such an answer.
    for (size_t i = 0; i < 64; ++i) settings.Failed.insert(i);
    TFakeAnalyticsServer server(settings);
    const TPeerRun r = RunPeerAgainst(server, args);
    EXPECT_EQ(r.Exit, kPeerExitNothingAnalysed) << args[0] << ": " << r.Err;
    EXPECT_NE(r.Err.find("failed with sidOK/seErrorDecoding"), std::string::npos) << args[0] << ": " << r.Err;
    EXPECT_NE(r.Err.find("ostravix-peer: no frame was analysed\n"), std::string::npos) << args[0] << ": " << r.Err;
  }
}

// A video that opens and holds no picture sends nothing: that is no success either.
TEST(PeerStream, AStreamThatSentNoFrameExitsThree) {
  test::TTempFolder folder("ostravix_peer_stream_empty");
  // Zero frames makes a clip that opens but holds no picture; the peer sends nothing, says no
  // frame was sent, and exits kPeerExitNothingAnalysed.
  ASSERT_TRUE(test::MakeVideo(folder / "empty.avi", 32, 32, 0));
  TFakeAnalyticsServer server({});
  const TPeerRun r = RunPeerAgainst(server, {"stream", "--video", folder / "empty.avi", "--lockstep"});
  EXPECT_EQ(r.Exit, kPeerExitNothingAnalysed) << r.Err;
  EXPECT_EQ(r.Summary()["frames_sent"], 0) << r.Out;
  EXPECT_NE(r.Err.find("ostravix-peer: no frame was sent\n"), std::string::npos) << r.Err;
}

// The files a run needs are read before it connects: nothing listens on port 1, so a run
// that tried to connect first would say "cannot connect".
TEST(PeerStream, FilesAreCheckedBeforeConnectingWithTheSystemsReason) {
  test::TTempFolder folder("ostravix_peer_stream_files");
  test::MakeJpegFolder(folder, 1, 16, 16);
  // plain is an ordinary file, so making plain/out as a folder fails with "Not a directory".
  test::WriteFile(folder / "plain", TBytes{'x'});
  const std::string missing = folder / "missing";
  const std::string unmakeable = folder / "plain/out";
  const std::string frames = folder.Path().string();
  struct TCase {
    std::vector<std::string> Args;
    std::string Said;
  } cases[] = {
      {{"create-session", "--config", missing}, "cannot read " + missing + ": No such file or directory"},
      {{"create-session", "--config", frames}, "cannot read " + frames + ": Is a directory"},
      {{"stream", "--video", missing}, "cannot open " + missing + ": No such file or directory"},
      {{"stream", "--folder", missing}, "cannot list " + missing + ": No such file or directory"},
      {{"stream", "--folder", frames, "--config", missing}, "cannot read " + missing + ": No such file or directory"},
      {{"stream", "--folder", frames, "--save-pictures", unmakeable},
       "cannot make the folder " + unmakeable + ": Not a directory"},
      {{"login", "--admin", "--password-file", missing},
       "cannot read the password file " + missing + ": No such file or directory"},
  };
  for (const TCase& c : cases) {
    std::vector<std::string> args = c.Args;
    // Nothing listens on port 1, so a connection attempt before the file checks would print
    // "cannot connect" instead of the expected message.
    args.insert(args.end(), {"--port", "1"});
    std::ostringstream out, err;
    EXPECT_EQ(PeerMain(args, nullptr, out, err), kPeerExitFailed) << c.Said;
    // stderr holds exactly one line: the prefix, the message with the system's reason, and a
    // newline.
    EXPECT_EQ(err.str(), "ostravix-peer: " + c.Said + "\n");
  }
}

// Without --fps a recorded clip goes faster than real time: said, with the clip's own rate.
TEST(PeerStream, AVideoSentUnpacedIsToldItsOwnRate) {
  test::TTempFolder folder("ostravix_peer_stream_rate");
  ASSERT_TRUE(test::MakeVideo(folder / "clip.mkv", 32, 32, 2));
  for (const bool paced : {false, true}) {
    TFakeAnalyticsServer server({});
    std::vector<std::string> args = {"stream", "--video", folder / "clip.mkv", "--lockstep"};
    if (paced) args.insert(args.end(), {"--fps", "100"});
    const TPeerRun r = RunPeerAgainst(server, args);
    ASSERT_EQ(r.Exit, 0) << r.Err;
    // Only the unpaced run prints the warning, which quotes the clip's own rate of 25 a second.
    EXPECT_EQ(r.Err, paced ? ""
                           : "ostravix-peer: no --fps: the frames go as fast as the server takes them, faster than "
                             "the video's own 25 a second; the detectors time on the server's clock (--fps 25 plays "
                             "it at its rate)\n");
  }
}

// A camera's Motion JPEG decodes to full-range YUV: its pictures convert without a line
// from libswscale for each of them.
TEST(PeerStream, AMotionJpegVideoConvertsQuietly) {
  test::TTempFolder folder("ostravix_peer_stream_mjpeg");
  ASSERT_TRUE(test::MakeVideo(folder / "camera.avi", 64, 48, 5, AV_CODEC_ID_MJPEG));
  TFakeAnalyticsServer server({});
  // CaptureStderr catches the process's stderr, where libswscale writes, apart from the peer's own
  // err stream in r.Err; it must stay empty while the 5 Motion JPEG pictures convert.
  testing::internal::CaptureStderr();
  const TPeerRun r = RunPeerAgainst(server, {"stream", "--video", folder / "camera.avi", "--lockstep", "--fps", "100"});
  const std::string printed = testing::internal::GetCapturedStderr();
  ASSERT_EQ(r.Exit, 0) << r.Err;
  EXPECT_EQ(printed, "");
  ASSERT_EQ(server.Seen().Frames.size(), 5u);
  int w = 0, h = 0;
  EXPECT_TRUE(test::JpegSize(server.Seen().Frames[0], w, h));
  EXPECT_EQ(w, 64);
}

TEST(PeerStream, NoServerIsAFailureNotARefusal) {
  std::ostringstream out, err;
  // Port 1 on loopback: nothing listens there in a test environment.
  EXPECT_EQ(PeerMain({"login", "--port", "1"}, nullptr, out, err), kPeerExitFailed);
  EXPECT_NE(err.str().find("cannot connect"), std::string::npos);
}

}  // namespace
}  // namespace ostravix::peer
