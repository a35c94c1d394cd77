// The whole server as a site runs it, sized in sessions per core, at 1, 4, 16 and 64
// sessions.
//
// BM_ServerRoad/<codec>/<size>/<sessions>: the daemon of this build (`ostravix`, release,
// from the program folder) with a registry of its own on a free loopback port, fed by the
// load tool (`ostravix-peer load`): the sessions over up to 4 connections, each at 10 fps,
// every session with the same QRVAnalytics configuration (one abandoned-object zone over
// the whole picture, 5 s alarm, faces off). The frames are OpenCV's street clip scaled to
// the camera's size, encoded as JPEG (quality 85) or H.264 (libx264, a key frame every
// 2 s), made at run time into a folder the load tool sends in a loop. The figure is the
// daemon's CPU time (utime + stime from /proc, every thread) per answered frame over the
// run after a 5 s warm-up; its counter sessions_per_core is that figure turned into
// sessions at 10 fps.
//
// BM_InProcessRoad/<codec>/<size>/<sessions>: the same frames through the same road
// without the network: as many sessions of the server's own, with the QRVAnalytics engine,
// on a scheduler with a worker per processor as the server's, each frame put in at the
// load tool's pace (bench/paced_sessions.h) and its turn run by a worker (dynamic decoder
// told the engine's size, bilinear resample to 320 x 240, the engine, the results reported
// to nobody). The figure is this process's CPU time per answered frame over the same
// window.
//
// Beside each road's run, in another process at the same time, on the same frames at the
// same pace, the bare work (e2e_bare_work, bench/bare_road.h: TurboJPEG's decode at the
// DCT scale covering 320 x 240 and cv::resize, or libavcodec's decode and libswscale's
// scale, then the analytics library alone). Its CPU time per frame is the counter
// bare_ms, and over_bare is the road's figure divided by it: a load on the machine slows
// both alike, so over_bare stays where the absolute figures drift. The two roads of a
// point run one after the other (server, then in process), never minutes apart; below 16
// sessions, three times so, judged on the medians.
//
// Goals: the protocol's overhead, server / in-process, at most 1.11 for every point,
// judged on over_bare (each road against the bare work measured beside it); MJPEG 1080p
// at 16 sessions at least 22 sessions per core at 10 fps (a budget of 1/220 s of CPU per
// frame; an absolute figure, so for a quiet machine). Counters replaced and bare_replaced
// count the frames a session never worked because a newer one came first: a loaded
// machine cannot serve them all at 64 sessions.
//
// OSTRAVIX_E2E_SESSIONS (a comma list, 1,4,16,64) and OSTRAVIX_E2E_SECONDS (20, warm-up
// included) change every run; OSTRAVIX_E2E_KEEP=1 keeps the run's folder (frames, daemon
// logs, the load and bare summaries) and prints where it is. Needs Debian's opencv-doc
// (the clip) and libx264.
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
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_compare.h"
#include "bench/paced_sessions.h"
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
constexpr int kFps = 10;
constexpr int kLoopFrames = 250;    // the load tool keeps at most this many
constexpr int kKeyInterval = 20;    // a key frame every 2 s at 10 fps
constexpr int kWarmupSeconds = 5;
constexpr int kMaxConnections = 4;
constexpr double kMinSessionsPerCore = 22;
constexpr double kMaxServerOverInProcess = 1 / 0.9;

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

// The session counts of the run: OSTRAVIX_E2E_SESSIONS, a comma list, else 1, 4, 16, 64.
std::vector<int> SessionCounts() {
  std::vector<int> counts;
  if (const char* value = std::getenv("OSTRAVIX_E2E_SESSIONS")) {
    std::istringstream list(value);
    for (std::string item; std::getline(list, item, ',');) {
      if (const int n = std::atoi(item.c_str()); n > 0) counts.push_back(n);
    }
  }
  return counts.empty() ? std::vector<int>{1, 4, 16, 64} : counts;
}

// Sessions spread over at most kMaxConnections connections, as many on each.
struct TLayout {
  int Connections, PerConnection;
  int Sessions() const { return Connections * PerConnection; }
};
TLayout LayoutOf(int Sessions) {
  const int connections = std::min(Sessions, kMaxConnections);
  return {connections, std::max(1, Sessions / connections)};
}

struct TRunPoint {
  const TRoadCase* Case;
  TLayout Layout;
  double Seconds;
  std::string Name() const { return std::string(Case->Name) + "/" + std::to_string(Layout.Sessions()); }
  std::string FileName() const {
    std::string name = Name();
    std::replace(name.begin(), name.end(), '/', '-');
    return name;
  }
};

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
      f.Frames.push_back({TBytes(p.Data.begin(), p.Data.end()), p.Key ? peer::kH264KeyFrameType : peer::kH264FrameType,
                          peer::TFrameLabel{{}, int64_t(f.Frames.size())}});
    }
  } else {
    bench::TStreetClipJPEGs clip(Case.Width, Case.Height, 85);
    std::vector<uint8_t> jpeg;
    while (int(f.Frames.size()) < kLoopFrames && clip.Next(jpeg)) {
      f.Frames.push_back(
          {TBytes(jpeg.begin(), jpeg.end()), peer::kJpegFrameType, peer::TFrameLabel{{}, int64_t(f.Frames.size())}});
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

// The bare work beside a road's run: e2e_bare_work started now on the point's frames, at
// the same pace, and its summary once the road's run has ended.
class TBareBeside {
public:
  TBareBeside(const TRunPoint& Point, const fs::path& Folder) : out_(Folder / "bare.out") {
    fs::create_directories(Folder);
    pid_ = testing_support::SpawnProgram(
        "e2e_bare_work",
        {"--folder", FramesOf(*Point.Case).Folder.string(), "--sessions", std::to_string(Point.Layout.Sessions()),
         "--seconds", std::to_string(Point.Seconds), "--warmup", std::to_string(kWarmupSeconds), "--fps",
         std::to_string(kFps)},
        "", out_.string(), (Folder / "bare.err").string());
  }
  ~TBareBeside() {
    if (pid_ > 0) Finish();
  }

  // Waits for the bare run and sets the counters bare_ms, over_bare (RoadSeconds per
  // frame against the bare work's) and bare_replaced; false when it gave no figure.
  bool Report(benchmark::State& state, double RoadSeconds) {
    const nlohmann::json summary = Finish();
    const double frames = summary.value("frames", 0.0), cpu = summary.value("cpu_seconds", 0.0);
    if (frames <= 0 || cpu <= 0) return false;
    state.counters["bare_ms"] = cpu / frames * 1e3;
    state.counters["over_bare"] = RoadSeconds / (cpu / frames);
    state.counters["bare_replaced"] = summary.value("replaced", 0.0);
    return true;
  }

private:
  nlohmann::json Finish() {
    const int code = testing_support::WaitForExit(pid_, kPatienceMs);
    if (code == testing_support::kStillRunning) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    const auto summary = nlohmann::json::parse(testing_support::FileText(out_.string()), nullptr, false);
    return code == 0 && summary.is_object() ? summary : nlohmann::json::object();
  }

  static constexpr int kPatienceMs = 120000;
  fs::path out_;
  pid_t pid_ = -1;
};

void BM_ServerRoad(benchmark::State& state, const TRunPoint& Point) {
  const TCaseFrames& frames = FramesOf(*Point.Case);
  if (frames.Frames.empty()) return state.SkipWithError("no frames: Debian's opencv-doc and libx264 are needed");
  const fs::path folder = Work() / ("server-" + Point.FileName());
  TServerUnderLoad server(folder);
  if (!server.Ready()) return state.SkipWithError("the daemon did not start: see its stderr");
  const fs::path configuration = Work() / "session.json";
  WriteFile(configuration, kSessionConfiguration, std::strlen(kSessionConfiguration));

  nlohmann::json summary;
  for (auto _ : state) {
    TBareBeside bare(Point, folder);
    std::string out;
    const int code = server.RunPeer({"load",
                                     "--connections",
                                     std::to_string(Point.Layout.Connections),
                                     "--sessions",
                                     std::to_string(Point.Layout.PerConnection),
                                     "--fps",
                                     std::to_string(kFps),
                                     "--seconds",
                                     std::to_string(int(Point.Seconds)),
                                     "--warmup",
                                     std::to_string(kWarmupSeconds),
                                     "--folder",
                                     frames.Folder.string(),
                                     "--server-pid",
                                     std::to_string(server.Pid()),
                                     "--config",
                                     configuration.string(),
                                     "--width",
                                     std::to_string(kEngineWidth),
                                     "--height",
                                     std::to_string(kEngineHeight)},
                                    out);
    summary = nlohmann::json::parse(out, nullptr, false);
    if (code != 0 || summary.is_discarded() || !summary.contains("measured")) {
      return state.SkipWithError("the load run failed: see peer.err");
    }
    const auto& measured = summary["measured"];
    const double answered = measured.value("frames_answered", 0.0);
    const double cpu = measured.value("server_cpu_seconds", 0.0);
    if (answered <= 0) return state.SkipWithError("no frame answered");
    state.SetIterationTime(cpu / answered);
    if (!bare.Report(state, cpu / answered)) return state.SkipWithError("the bare work gave no figure: see bare.err");
    state.counters["sessions_per_core"] = answered / cpu / kFps;
    state.counters["frames"] = answered;
  }
  state.counters["replaced"] = summary.value("frames_unanswered", 0.0);
  state.counters["failed"] = summary.value("frames_failed", 0.0);
  state.counters["p99_ms"] = summary.value("/latency_ms/p99"_json_pointer, 0.0);
  state.counters["rss_mb"] = summary.value("/server_process/rss_kb/end"_json_pointer, 0.0) / 1024;
}

// The sessions' scheduler as the server makes it: a worker thread per processor.
TWorkerThreadsScheduler& SessionWorkers() {
  static TWorkerThreadsScheduler scheduler(GetProcessorCount(), tpNormal, "Bench Sessions", false);
  return scheduler;
}

// Sessions of the server's own over the QRVAnalytics engine, counting their answers.
class TInProcessSessions {
public:
  bool Make(int Count, const TAnalyticsEngineConfigurationData& Configuration) {
    for (int k = 0; k < Count; ++k) {
      auto session =
          std::make_unique<TAnalyticsSession>(atQuorvane, "Street " + std::to_string(k + 1), &SessionWorkers());
      session->OnInputDataResult = [this](TAnalyticsSession*, TAnalyticsSessionError Error) {
        ++answered;
        failed += Error != seOK;
      };
      if (session->Initialize(&Configuration) != seOK) return false;
      sessions_.push_back(std::move(session));
    }
    return true;
  }
  void Put(size_t Index, const peer::TFrame& Frame) {
    TVideoFrame frame;
    frame.Data = Frame.Data.data();
    frame.Len = int32_t(Frame.Data.size());
    frame.FrameType = uint16_t(Frame.Type);
    frame.Timestamp = Now().Value;
    sessions_[Index]->InputVideoFrame(frame);
  }
  ~TInProcessSessions() { sessions_.clear(); }  // each waits for its running turn

  std::atomic<uint64_t> answered{0}, failed{0};

private:
  std::vector<std::unique_ptr<TAnalyticsSession>> sessions_;
};

void BM_InProcessRoad(benchmark::State& state, const TRunPoint& Point) {
  bench::UsePrivateRegistry();
  static const bool bound = [] {
    InitializeServerModules();
    BindEngineLibraries();  // as the server object does when it is made
    return true;
  }();
  (void)bound;
  const TCaseFrames& frames = FramesOf(*Point.Case);
  if (frames.Frames.empty()) return state.SkipWithError("no frames: Debian's opencv-doc and libx264 are needed");
  std::string error;
  const auto configuration = peer::EngineConfigurationFromJson(peer::TPeerEngine::Quorvane, kSessionConfiguration,
                                                               kEngineWidth, kEngineHeight, error);
  if (!configuration) return state.SkipWithError(error.c_str());
  TInProcessSessions sessions;
  if (!sessions.Make(Point.Layout.Sessions(), *configuration))
    return state.SkipWithError("the session refused its engine");

  for (auto _ : state) {
    TBareBeside bare(Point, Work() / ("in-process-" + Point.FileName()));
    double cpuBefore = 0;
    uint64_t answeredBefore = 0;
    bench::TPace pace;
    pace.Sessions = Point.Layout.Sessions();
    pace.Fps = kFps;
    pace.Seconds = Point.Seconds;
    pace.WarmupSeconds = kWarmupSeconds;
    const size_t sent = bench::FeedPaced(
        frames.Frames, pace, [&](size_t session, const peer::TFrame& frame) { sessions.Put(session, frame); },
        [&] {
          cpuBefore = ProcessCpuSeconds();
          answeredBefore = sessions.answered;
        });
    // The last turns, as the load tool waits for the last answers.
    for (int i = 0; i < 200 && sessions.answered < sent; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const double perFrame = (ProcessCpuSeconds() - cpuBefore) / double(sessions.answered - answeredBefore);
    state.SetIterationTime(perFrame);
    if (!bare.Report(state, perFrame)) return state.SkipWithError("the bare work gave no figure: see bare.err");
    state.counters["frames"] = double(sessions.answered - answeredBefore);
    state.counters["replaced"] = double(sent - sessions.answered);
  }
  state.counters["failed"] = double(sessions.failed);
}

// Per point, the server's road and then the same road in process, run one after the other
// by the shared main.
const bool registered = [] {
  const double seconds = EnvNumber("OSTRAVIX_E2E_SECONDS", 20);
  for (const TRoadCase& c : kCases) {
    for (const int count : SessionCounts()) {
      const TRunPoint point{&c, LayoutOf(count), seconds};
      const std::string server = "BM_ServerRoad/" + point.Name(), inProcess = "BM_InProcessRoad/" + point.Name();
      for (const auto& [name, road] : {std::pair{server, &BM_ServerRoad}, std::pair{inProcess, &BM_InProcessRoad}}) {
        benchmark::RegisterBenchmark(name.c_str(), road, point)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
      }
      // Below 16 sessions a point's few frames fall on whichever cores the turns happen to
      // take, so one run of either road can be off by a fifth: three rounds, and their
      // medians, there.
      const int rounds = point.Layout.Sessions() < 16 ? 3 : 1;
      bench::Compare(server, inProcess, kMaxServerOverInProcess, bench::TFigure::CounterNamed("over_bare"), rounds);
      if (&c == &kCases[0] && point.Layout.Sessions() == 16) {
        bench::CompareWithBudget(server, 1.0 / (kMinSessionsPerCore * kFps), "22 sessions per core at 10 fps", 1.0,
                                 bench::TFigure::Real(), 1);
      }
    }
  }
  return true;
}();

}  // namespace
