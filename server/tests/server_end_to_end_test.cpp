// The whole server: the built `ostravix` program in a network namespace of the test's own,
// the built `ostravix-peer` streaming the synthetic scene into a session of the
// QRVAnalytics engine, and the peer's JSON lines read back. A grey square appears at
// 2.0 s inside the zone "Door" and stays: it is left behind, so exactly one
// abandoned-object event must come, with its picture.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "server/results/analytics_zones.h"
#include "server/tests/program_process.h"
#include "server/tests/synthetic_video.h"
#include "video/tests/test_pictures.h"

namespace ostravix {
namespace {

using namespace testing_support;
using nlohmann::json;

constexpr int kPeerPatienceMs = 240000;

// Zone 7 "Door", drawn on the scene's 640 x 480, with the abandoned-object rule.
constexpr char kDoorConfig[] = R"({
  "FaceDetect": {"Active": false},
  "Zones": {"Zones": [{
    "ID": 7, "Name": "Door",
    "Points": [[320, 120], [620, 120], [620, 460], [320, 460]],
    "XWidthRef": 640, "YHeightRef": 480,
    "Rules": {"AbandonedObjectsRule": {"Active": true, "AbandonedObjectsTime": 3, "IntersectArea": false}}}]}
})";

const std::vector<std::pair<int, int>> kDoorPoints{{320, 120}, {620, 120}, {620, 460}, {320, 460}};

std::vector<json> JsonLines(const std::string& Text) {
  std::vector<json> lines;
  std::istringstream in(Text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(json::parse(line, nullptr, false));
  }
  return lines;
}

// The zone list item's "Position" block ({"CO": n, "PT1": {"X", "Y"}, ...}) as points.
std::vector<std::pair<int, int>> PointsOf(const json& Position) {
  std::vector<std::pair<int, int>> points;
  const int count = Position.value("CO", 0);
  for (int i = 1; i <= count; ++i) {
    const json& p = Position["PT" + std::to_string(i)];
    points.emplace_back(p.value("X", -1), p.value("Y", -1));
  }
  return points;
}

// The average grey of the decoded picture's block [X0, X1) x [Y0, Y1).
double MeanGrey(const test::DecodedJPEG& Picture, int X0, int Y0, int X1, int Y1) {
  double sum = 0;
  for (int y = Y0; y < Y1; ++y) {
    for (int x = X0; x < X1; ++x) {
      const test::Colour c = Picture.At(x, y);
      sum += (c[0] + c[1] + c[2]) / 3.0;
    }
  }
  return sum / ((X1 - X0) * (Y1 - Y0));
}

class ServerEndToEndTest : public ::testing::Test, protected ProgramRegistry {
protected:
  std::string Path(const std::string& Name) const { return Folder() + "/" + Name; }

  // Starts the program, streams the scene with the peer, stops the program; the peer's
  // lines stay in peer.jsonl. Answers why the network namespace could not be made, or "".
  std::string RunScene() {
    std::string error;
    if (!test::MakeSyntheticVideo(Path("scene.mkv"), scene, error)) {
      ADD_FAILURE() << error;
      return "";
    }
    std::ofstream(Path("door.json")) << kDoorConfig;
    return InPrivateNetwork([&] {
      const int32_t port = FreePorts(1)[0];
      StorePorts(port);
      Daemon daemon(Folder());
      ASSERT_TRUE(daemon.Started());
      ASSERT_EQ(daemon.Notification(), "READY=1") << daemon.Errors();
      const pid_t peer = SpawnProgram("ostravix-peer",
                                      {"stream", "--port", std::to_string(port), "--config", Path("door.json"),
                                       "--video", Path("scene.mkv"), "--fps", "25", "--lockstep",
                                       "--save-pictures", Path("pictures")},
                                      "", Path("peer.jsonl"), Path("peer.stderr"));
      ASSERT_GT(peer, 0);
      const int peerExit = WaitForExit(peer, kPeerPatienceMs);
      if (peerExit == kStillRunning) {
        kill(peer, SIGKILL);
        waitpid(peer, nullptr, 0);
      }
      EXPECT_EQ(peerExit, 0) << FileText(Path("peer.stderr"));
      EXPECT_EQ(daemon.Stop(SIGTERM), 0) << daemon.Errors();
    });
  }

  const test::SyntheticScene scene;
};

TEST_F(ServerEndToEndTest, TheSquareLeftInTheDoorGivesOneAbandonedObjectEventWithItsPicture) {
  const std::string refused = RunScene();
  if (!refused.empty()) GTEST_SKIP() << "the end-to-end test needs a network namespace: " << refused;
  if (HasFatalFailure()) return;
  const std::vector<json> lines = JsonLines(FileText(Path("peer.jsonl")));
  ASSERT_FALSE(lines.empty()) << FileText(Path("peer.stderr"));

  int logins = 0, created = 0, answered = 0, zoneLists = 0, readies = 0;
  std::vector<json> events;
  std::vector<int> eventAfterAnswers;
  for (const json& line : lines) {
    ASSERT_FALSE(line.is_discarded()) << "a line of the peer is no JSON";
    const std::string command = line.value("command", "");
    if (command == "TCommCommandAnalyticsLoginResponse") {
      ++logins;
      EXPECT_EQ(line["Level"], "aalControl");
      EXPECT_EQ(line["OK"], "True");
    } else if (command == "TCommCommandAnalyticsCreateSessionResponse") {
      ++created;
      EXPECT_EQ(line["ResponseCode"], "crcOK") << line;
      EXPECT_EQ(line["SessionErrorCode"], "seOK") << line;
    } else if (command == "TCommCommandAnalyticsSessionInputDataResponse") {
      ++answered;
      EXPECT_EQ(line["ResponseCode"], "sidOK") << line;
      EXPECT_EQ(line["SessionErrorCode"], "seOK") << line;
    } else if (command == "TCommCommandAnalyticsZoneList") {
      ++zoneLists;
      const json& list = line["List"];
      EXPECT_EQ(list["Width"], 640);
      EXPECT_EQ(list["Height"], 480);
      ASSERT_EQ(list["Items"].size(), 1u) << line;
      const json& zone = list["Items"][0];
      EXPECT_EQ(zone["ID"], 7);
      EXPECT_EQ(zone["Name"], "Door");
      EXPECT_EQ(zone["ZoneStyle"], int(azsPolygon));
      EXPECT_EQ(PointsOf(zone["Position"]), kDoorPoints) << line;
    } else if (command == "TCommCommandAnalyticsSessionReady") {
      ++readies;
      EXPECT_GT(zoneLists, 0) << "the session was ready before its first zone list";
    } else if (command == "TCommCommandAnalyticsEvent") {
      events.push_back(line);
      eventAfterAnswers.push_back(answered);
    }
  }
  EXPECT_EQ(logins, 1);
  EXPECT_EQ(created, 1);
  EXPECT_EQ(answered, scene.Frames());
  EXPECT_EQ(lines.back()["frames_sent"], scene.Frames()) << lines.back();
  EXPECT_EQ(lines.back()["frames_unanswered"], 0) << lines.back();
  EXPECT_GT(zoneLists, 0);
  EXPECT_EQ(readies, 1);

  ASSERT_EQ(events.size(), 1u) << (events.empty() ? json() : events.back());
  const json& event = events[0];
  // Frame n goes out once n frames are answered; the square's first frame is frame 50.
  const int squareFrom = int(scene.SquareFrom * scene.Fps);
  EXPECT_GE(eventAfterAnswers[0], squareFrom);
  EXPECT_EQ(event["EventType"], 11);
  const json& data = event["Data"];
  EXPECT_EQ(data["ZoneName"], "Door");
  EXPECT_EQ(data["Status"], 4);
  // The square in the engine's 320 x 240 work picture: half its place and size.
  const json& rect = data["Metadata"]["Rect"];
  EXPECT_NEAR(rect.value("Left", -100), 200, 4) << rect;
  EXPECT_NEAR(rect.value("Top", -100), 100, 4) << rect;
  EXPECT_NEAR(rect.value("Right", -100), 230, 4) << rect;
  EXPECT_NEAR(rect.value("Bottom", -100), 130, 4) << rect;

  EXPECT_EQ(lines.back()["pictures_saved"], 1);
  const std::string jpeg = FileText(Path("pictures/peer-1.jpg"));
  const test::DecodedJPEG picture = test::DecodeJPEG(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size());
  ASSERT_EQ(picture.width, 320);
  ASSERT_EQ(picture.height, 240);
  EXPECT_NEAR(MeanGrey(picture, 204, 104, 226, 126), scene.Square, 6);
  EXPECT_NEAR(MeanGrey(picture, 20, 20, 180, 90), scene.Background, 6);
  EXPECT_NEAR(MeanGrey(picture, 240, 140, 300, 220), scene.Background, 6);
}

}  // namespace
}  // namespace ostravix
