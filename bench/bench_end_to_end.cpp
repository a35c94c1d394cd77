// The whole server as a site runs it, sized in sessions per core.
//
// BM_ServerRoad/<codec>/<size>: the daemon of this build (`ostravix`, release, from the
// program folder) with a registry of its own on a free loopback port, fed by the load tool
// (`ostravix-peer load`): 16 sessions over 4 connections, each at 10 fps, every session with
// the same QRVAnalytics configuration (one abandoned-object zone over the whole picture,
// 5 s alarm, faces off). The frames are OpenCV's street clip scaled to the camera's size,
// encoded as JPEG (quality 85) or H.264 (libx264, a key frame every 2 s), made at run time
// into a folder the load tool sends in a loop. The figure is the daemon's CPU time
// (utime + stime from /proc, every thread) per answered frame over the run after a 5 s
// warm-up; its counter sessions_per_core is that figure turned into sessions at 10 fps.
//
// BM_InProcessRoad/<codec>/<size>: the same frames through the same road without the
// network: as many sessions of the server's own, with the QRVAnalytics engine, on a
// scheduler with a worker per processor as the server's, each frame put in at the load
// tool's pace (the same start frames and times) and its turn run by a worker (dynamic
// decoder told the engine's size, bilinear resample to 320 x 240, the engine, the results
// reported to nobody). The figure is this process's CPU time per answered frame over the
// same window. Both roads thus spread over the same cores in the same pattern, and the
// ratio of the two is what the network and the protocol cost: receiving and dispatching
// each frame, encoding and sending its answer, zone list and events.
//
// Goals: MJPEG 1080p at least 22 sessions per core at 10 fps (a budget of 1/220 s of CPU
// per frame); the protocol's overhead, in-process time / server time per frame, at least
// 0.9 for every case (server / in-process at most 1.11 in the printed ratios).
//
// OSTRAVIX_E2E_SESSIONS (16, a multiple of 4) and OSTRAVIX_E2E_SECONDS (25, warm-up
// included) change both roads' runs; OSTRAVIX_E2E_KEEP=1 keeps the run's folder (frames,
// daemon logs, the load summaries) and prints where it is. Needs Debian's opencv-doc (the
// clip) and libx264.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_compare.h"
#include "bench/private_registry.h"
#include "bench/street_clip.h"
#include "core/base/date_text.h"
#include "core/base/system_info.h"
#include "server/server_modules.h"
#include "server/service/engine_libraries.h"
#include "server/sessions/analytics_session.h"
#include "server/tests/program_process.h"
#include "tools/peer/peer_config_json.h"
#include "tools/peer/peer_frames.h"
#include "tools/peer/peer_load.h"

using namespace ostravix;
namespace fs = std::filesystem;

namespace {

constexpr int kEngineWidth = 320, kEngineHeight = 240;
constexpr double kFps = 10;
constexpr int kLoopFrames = 250;    // the load tool keeps at most this many
constexpr int kKeyInterval = 20;    // a key frame every 2 s at 10 fps
constexpr int kWarmupSeconds = 5;
constexpr int kConnections = 4;
constexpr double kMinSessionsPerCore = 22;

struct TRoadCase {
  const char* Name;
  bool H264;
  int Width, Height;
  int BitRate;  // H.264 only, bits per second of a 25 fps stream
};

const TRoadCase kCases[] = {
    {"MJPEG/1920x1080", false, 1920, 1080, 0},
    {"MJPEG/768x576", false, 768, 576, 0},
    {"H264/1920x1080", true, 1920, 1080, 4000000},
    {"H264/768x576", true, 768, 576, 1500000},
};

// One abandoned-object zone over the whole engine picture, faces off, as the load tool's
// --config reads it; the in-process road reads the same text.
constexpr const char* kSessionConfiguration = R"({
  "FaceDetect": {"Active": false},
  "Zones": {"Zones": [{"ID": 1, "Name": "Street", "Color": "caRed",
                       "Points": [[0, 0], [319, 0], [319, 239], [0, 239]],
                       "XWidthRef": 320, "YHeightRef": 240,
                       "Rules": {"AbandonedObjectsRule": {"Active": true, "AbandonedObjectsTime": 5}}}]}
})";

int EnvNumber(const char* Name, int Default) {
  const char* value = std::getenv(Name);
  const int n = value != nullptr ? std::atoi(value) : 0;
  return n > 0 ? n : Default;
}

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A temporary folder for the run's frames and logs, removed at exit.
class TWorkFolder {
public:
  TWorkFolder() {
    std::string dir = (fs::temp_directory_path() / "ostravix-e2e-XXXXXX").string();
    if (mkdtemp(dir.data()) != nullptr) path_ = dir;
  }
  ~TWorkFolder() {
    if (path_.empty()) return;
    if (std::getenv("OSTRAVIX_E2E_KEEP") != nullptr) {
      std::fprintf(stderr, "kept %s\n", path_.c_str());
      return;
    }
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }

private:
  fs::path path_;
};

const fs::path& Work() {
  static TWorkFolder folder;
  return folder.Path();
}

void WriteFile(const fs::path& Path, const void* Data, size_t Size) {
  std::ofstream(Path, std::ios::binary).write(static_cast<const char*>(Data), std::streamsize(Size));
}

// A case's frames, made once, kept in memory for the in-process road and written into a
// folder of their own for the load tool (frame-0000.jpg ... or frame-0000.h264 ...).
struct TCaseFrames {
  fs::path Folder;
  std::vector<peer::TFrame> Frames;
};

const TCaseFrames& FramesOf(const TRoadCase& Case) {
  static std::map<std::string, TCaseFrames> made;
  TCaseFrames& f = made[Case.Name];
  if (!f.Frames.empty()) return f;
  if (Case.H264) {
    for (test::TTestPacket& p : bench::StreetClipH264(Case.Width, Case.Height, kLoopFrames, kKeyInterval, Case.BitRate)) {
      f.Frames.push_back({TBytes(p.Data.begin(), p.Data.end()), p.Key ? peer::kH264KeyFrameType : peer::kH264FrameType});
    }
  } else {
    bench::TStreetClipJPEGs clip(Case.Width, Case.Height, 85);
    std::vector<uint8_t> jpeg;
    while (int(f.Frames.size()) < kLoopFrames && clip.Next(jpeg)) {
      f.Frames.push_back({TBytes(jpeg.begin(), jpeg.end()), peer::kJpegFrameType});
    }
  }
  f.Folder = Work() / (std::string(Case.H264 ? "h264-" : "jpeg-") + std::to_string(Case.Width));
  fs::create_directories(f.Folder);
  for (size_t i = 0; i < f.Frames.size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%04zu.%s", i, Case.H264 ? "h264" : "jpg");
    WriteFile(f.Folder / name, f.Frames[i].Data.data(), f.Frames[i].Data.size());
  }
  return f;
}

// The daemon as users run it, with a registry of its own (announcing off, a free loopback
// port) and its stderr in Folder; and the peer run against it.
class TServerUnderLoad : private testing_support::ProgramRegistry {
public:
  explicit TServerUnderLoad(const fs::path& Folder) : folder_(Folder), port_(testing_support::FreePorts(1)[0]) {
    fs::create_directories(folder_);
    testing_support::StorePorts(port_);
    daemon_ = std::make_unique<testing_support::Daemon>(folder_.string());
  }
  ~TServerUnderLoad() {
    if (daemon_->Running()) daemon_->Stop(SIGTERM);
  }

  // The daemon told its service manager it is ready.
  bool Ready() const { return daemon_->Started() && daemon_->Notification() == "READY=1"; }
  pid_t Pid() const { return daemon_->Pid(); }

  // Runs the peer against this daemon; its exit code, its output in Out.
  int RunPeer(std::vector<std::string> Args, std::string& Out) {
    Args.insert(Args.begin() + 1, {"--port", std::to_string(port_)});
    const std::string out = (folder_ / "peer.out").string();
    const pid_t peer =
        testing_support::SpawnProgram("ostravix-peer", Args, "", out, (folder_ / "peer.err").string());
    if (peer <= 0) return -1;
    const int code = testing_support::WaitForExit(peer, kPeerPatienceMs);
    Out = testing_support::FileText(out);
    return code;
  }

private:
  static constexpr int kPeerPatienceMs = 300000;
  fs::path folder_;
  int32_t port_;
  std::unique_ptr<testing_support::Daemon> daemon_;
};

void BM_ServerRoad(benchmark::State& state, const TRoadCase& Case) {
  const TCaseFrames& frames = FramesOf(Case);
  if (frames.Frames.empty()) return state.SkipWithError("no frames: Debian's opencv-doc and libx264 are needed");
  const int sessions = EnvNumber("OSTRAVIX_E2E_SESSIONS", 16);
  const int seconds = EnvNumber("OSTRAVIX_E2E_SECONDS", 25);
  std::string name = Case.Name;
  std::replace(name.begin(), name.end(), '/', '-');
  TServerUnderLoad server(Work() / ("daemon-" + name));
  if (!server.Ready()) return state.SkipWithError("the daemon did not start: see its stderr");
  const fs::path configuration = Work() / "session.json";
  WriteFile(configuration, kSessionConfiguration, std::strlen(kSessionConfiguration));

  nlohmann::json summary;
  for (auto _ : state) {
    std::string out;
    const int code = server.RunPeer({"load", "--connections", std::to_string(kConnections), "--sessions",
                                     std::to_string(std::max(1, sessions / kConnections)), "--fps", "10", "--seconds",
                                     std::to_string(seconds), "--warmup", std::to_string(kWarmupSeconds), "--folder",
                                     frames.Folder.string(), "--server-pid", std::to_string(server.Pid()), "--config",
                                     configuration.string(), "--width", std::to_string(kEngineWidth), "--height",
                                     std::to_string(kEngineHeight)},
                                    out);
    summary = nlohmann::json::parse(out, nullptr, false);
    if (code != 0 || summary.is_discarded() || !summary.contains("measured")) {
      state.SkipWithError("the load run failed: see peer.err");
      return;
    }
    const auto& measured = summary["measured"];
    const double answered = measured.value("frames_answered", 0.0);
    const double cpu = measured.value("server_cpu_seconds", 0.0);
    if (answered <= 0) return state.SkipWithError("no frame answered");
    state.SetIterationTime(cpu / answered);
    state.counters["sessions_per_core"] = answered / cpu / kFps;
    state.counters["frames"] = answered;
  }
  state.counters["unanswered"] = summary.value("frames_unanswered", 0.0);
  state.counters["failed"] = summary.value("frames_failed", 0.0);
  state.counters["p99_ms"] = summary.value("/latency_ms/p99"_json_pointer, 0.0);
  state.counters["rss_mb"] = summary.value("/server_process/rss_kb/end"_json_pointer, 0.0) / 1024;
}

// The sessions' scheduler as the server makes it: a worker thread per processor.
TWorkerThreadsScheduler& SessionWorkers() {
  static TWorkerThreadsScheduler scheduler(GetProcessorCount(), tpNormal, "Bench Sessions", false);
  return scheduler;
}

void BM_InProcessRoad(benchmark::State& state, const TRoadCase& Case) {
  bench::UsePrivateRegistry();
  static const bool bound = [] {
    InitializeServerModules();
    BindEngineLibraries();  // as the server object does when it is made
    return true;
  }();
  (void)bound;
  const TCaseFrames& frames = FramesOf(Case);
  if (frames.Frames.empty()) return state.SkipWithError("no frames: Debian's opencv-doc and libx264 are needed");
  std::string error;
  const auto configuration =
      peer::EngineConfigurationFromJson(peer::TPeerEngine::Quorvane, kSessionConfiguration, kEngineWidth, kEngineHeight, error);
  if (!configuration) return state.SkipWithError(error.c_str());
  const int count = (EnvNumber("OSTRAVIX_E2E_SESSIONS", 16) / kConnections) * kConnections;
  const double seconds = EnvNumber("OSTRAVIX_E2E_SECONDS", 25);

  // Every session as the load tool paces its own: its start frame and holdback, its place
  // in the frame interval.
  struct TPaced {
    std::unique_ptr<TAnalyticsSession> Session;
    size_t Next = 0;
    double Due = 0;  // seconds after the start
  };
  std::atomic<uint64_t> answered{0}, failed{0};
  std::vector<TPaced> sessions;
  for (int k = 0; k < std::max(count, 1); ++k) {
    TPaced p;
    p.Session = std::make_unique<TAnalyticsSession>(atQuorvane, "Street " + std::to_string(k + 1), &SessionWorkers());
    p.Session->OnInputDataResult = [&](TAnalyticsSession*, TAnalyticsSessionError Error) {
      ++answered;
      failed += Error != seOK;
    };
    if (p.Session->Initialize(configuration.get()) != seOK) return state.SkipWithError("the session refused its engine");
    const peer::TSessionStart start = peer::SessionStart(frames.Frames, size_t(k));
    p.Next = start.Frame;
    p.Due = (double(start.Holdback) + double(k) / double(count)) / kFps;
    sessions.push_back(std::move(p));
  }

  for (auto _ : state) {
    using Clock = std::chrono::steady_clock;
    const auto begin = Clock::now();
    const auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - begin).count(); };
    uint64_t sent = 0, answeredBefore = 0;
    double cpuBefore = 0;
    bool measuring = false;
    while (true) {
      TPaced& s = *std::min_element(sessions.begin(), sessions.end(), [](const auto& a, const auto& b) {
        return a.Due < b.Due;
      });
      if (s.Due >= seconds) break;
      if (!measuring && s.Due >= kWarmupSeconds) {
        measuring = true;
        cpuBefore = ProcessCpuSeconds();
        answeredBefore = answered;
      }
      std::this_thread::sleep_for(std::chrono::duration<double>(s.Due - elapsed()));
      const peer::TFrame& f = frames.Frames[s.Next++ % frames.Frames.size()];
      TVideoFrame frame;
      frame.Data = f.Data.data();
      frame.Len = int32_t(f.Data.size());
      frame.FrameType = uint16_t(f.Type);
      frame.Timestamp = Now().Value;
      s.Session->InputVideoFrame(frame);
      ++sent;
      s.Due += 1 / kFps;
    }
    // The last turns, as the load tool waits for the last answers.
    for (int i = 0; i < 200 && answered < sent; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    const double frames = double(answered - answeredBefore);
    state.SetIterationTime(cpu / frames);
    state.counters["frames"] = frames;
    state.counters["unanswered"] = double(sent - answered);
  }
  state.counters["failed"] = double(failed);
  sessions.clear();  // each waits for its running turn
}

// Registered in this order: every server run first, while the process is still light.
const bool registered = [] {
  for (const TRoadCase& c : kCases) {
    benchmark::RegisterBenchmark((std::string("BM_ServerRoad/") + c.Name).c_str(), BM_ServerRoad, c)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  for (const TRoadCase& c : kCases) {
    benchmark::RegisterBenchmark((std::string("BM_InProcessRoad/") + c.Name).c_str(), BM_InProcessRoad, c)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  bench::CompareWithBudget("BM_ServerRoad/MJPEG/1920x1080/iterations:1/manual_time", 1.0 / (kMinSessionsPerCore * kFps),
                           "22 sessions per core at 10 fps");
  for (const TRoadCase& c : kCases) {
    bench::Compare(std::string("BM_ServerRoad/") + c.Name + "/iterations:1/manual_time",
                   std::string("BM_InProcessRoad/") + c.Name + "/iterations:1/manual_time", 1.0 / 0.9);
  }
  return true;
}();

}  // namespace
