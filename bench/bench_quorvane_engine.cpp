// The engine over our analytics library, per frame, on 320 x 240 frames of a real street
// scene (OpenCV's vtest.avi sample, from Debian's opencv-doc), on one thread.
//
// BM_QuorvaneEngineInputData: the engine's InputData (the copy into its work picture, the
// library call, the zone list reported) with one abandoned-object zone, against
// QRVAnalyticInputImage alone on the same frames through the same binding, its instance
// configured alike. Goal: at most 1.05x. The zone's alarm time is far beyond the run, so no
// event (and no JPEG) falls into either figure. Before each timed call, untimed, the frame is
// put into one input bitmap, as the session's resize writes its input just before the
// engine's call: both sides then read a picture fresh in the cache, as on the server.
//
// BM_ZonesSessionFrame: a session's CPU per frame at 10 fps, paced in real time so that
// the library's zone detectors run once a second, as on a server: the engine's InputData
// and the zone list frame that the connection sends (built once while the list stays the
// same, zone_list_frame.h), written to a stream socket that a thread drains. Argument 1:
// one door-like zone with both rules; 0: the largest zone configuration the server accepts
// (zone_limits.h: as many zones as allowed, all points allowed spread over them, names of
// the longest length, both rules and IntersectArea on every zone, each zone a comb over
// every row of the picture). Goal: the largest at most 1.8x the one-zone session.
// Counters: the zone list frame's bytes, the engine's Initialize (the service thread's
// share of the session's start) and the dearest frame before the figure, the one whose
// tracker run first builds the zones' regions (the rest of the start, on the session's
// worker).
//
// A create-session is served in two parts: the frame is decoded and its
// command made (the configuration read) on the connection's worker of the command loader,
// whose two threads every client shares; the limits checked, the session made and the
// engine initialized on the service thread, which serves every client. Arguments of both:
// 0, the largest QRVAnalytics configuration the limits accept
// (server/tests/largest_configuration.h: faces on, every zone at the longest name with both
// rules and event actions; the library reads the face cascade later, at the session's first
// face run on its worker); 1, the largest VCA configuration (every rule on every zone, every
// counter and object class at the longest text); 2, a VCA configuration of as many zones
// (beyond the limits) as the parameter budget lets one frame hold, read and refused: what
// the budget lets any one frame cost, for the record.
//
// BM_CreateSessionLoad: the loader's part, as the loader does it: the frame decoded under
// the frame's parameter and inflate budgets and its command made. Goal for 0 and 1: 20 ms of
// a loader thread, the most one command may hold a thread that every client shares.
//
// BM_CreateSessionServiceThread: the service thread's part, through the server's own
// network interface on a service thread of its own and a control client logged in over
// loopback: the frame received, cut and handed to the command loader, and once loaded
// handled on the service thread (the limits checked and, for a configuration within them,
// the session made and its engine initialized), and the command freed. Its figure is the
// service thread's CPU time from the request's sending to its answer (the wait for the
// loader costs it none); each session is deleted again untimed. Goals for 0 and 1: 10 ms,
// half the 20 ms that one command may hold the service thread; and, each round, at most
// 0.75x the loader's read of the same frame, timed beside it (load_ms): a read moved back
// onto the service thread would put all of it, and more, in the figure.
#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/bench_compare.h"
#include "bench/private_registry.h"
#include "bench/library_instance.h"
#include "core/protocol/command_frame.h"
#include "core/protocol/command_loader.h"
#include "core/protocol/command_mapping.h"
#include "core/protocol/protocol_connection.h"
#include "core/threading/shared_timer.h"
#include "platform/tests/loop_thread.h"
#include "core/serialization/param_budget.h"
#include "server/commands/analytics_network_commands.h"
#include "server/engines/analytics_engine.h"
#include "server/engines/zone_limits.h"
#include "server/network/ostravix_network_interface.h"
#include "server/network/zone_list_frame.h"
#include "server/quorvane/quorvane_engine.h"
#include "server/quorvane/quorvane_library.h"
#include "server/tests/largest_configuration.h"
#include "server/vca/vca_channel_ids.h"
#include "server/vca/vca_engine.h"
#include "server/vca/vca_library.h"
#include "server/sessions/analytics_sessions_manager.h"
#include "tools/peer/peer_client.h"

using namespace ostravix;

namespace {

constexpr const char* kVideo = "/usr/share/doc/opencv-doc/examples/data/vtest.avi";
constexpr int kFrames = 200;
constexpr int32_t kNeverSeconds = 1000000;

// 320 x 240 bottom-up 24-bit frames, decoded once.
const std::vector<std::unique_ptr<TFastDIB>>& Frames() {
  static const std::vector<std::unique_ptr<TFastDIB>> frames = [] {
    std::vector<std::unique_ptr<TFastDIB>> out;
    cv::VideoCapture video(kVideo);
    cv::Mat frame, small;
    while (static_cast<int>(out.size()) < kFrames && video.read(frame)) {
      cv::resize(frame, small, cv::Size(320, 240), 0, 0, cv::INTER_AREA);
      auto dib = std::make_unique<TFastDIB>(320, 240, 24);
      for (int y = 0; y < 240; ++y) std::memcpy(dib->PictureRow(y), small.ptr(y), 320 * 3);
      out.push_back(std::move(dib));
    }
    return out;
  }();
  return frames;
}

// A door-like zone drawn on 640 x 480.
TAnalyticsQuorvaneZone Zone() {
  TAnalyticsQuorvaneZone zone;
  zone.ID = 7;
  zone.Name = "Door";
  zone.Points = {{320, 120}, {620, 120}, {620, 460}, {320, 460}};
  zone.XWidthRef = 640;
  zone.YHeightRef = 480;
  zone.Rules.AbandonedObjectsRule.Active = true;
  zone.Rules.AbandonedObjectsRule.AbandonedObjectsTime = kNeverSeconds;
  return zone;
}

void RegisterCommands() {
  static const bool registered = (RegisterAnalyticsNetworkCommands(), true);
  benchmark::DoNotOptimize(registered);
}

// The parameters a create-session of the configuration reads as it is received.
int64_t ReadParameters(const TAnalyticsEngineConfigurationData& Config) {
  RegisterCommands();
  TCommCommandAnalyticsCreateSession create("Camera 1", Config);
  const TBytes frame = EncodeCommandFrame(create);
  TParamBudget count(INT64_MAX, INT64_MAX);
  String name;
  TCommParams params;
  DecodeCommandFrameBorrowed(frame.data(), frame.size(), name, params);
  CreateCommandFromName(name, params);
  return count.Used();
}

bool VCAReady(benchmark::State& state) {
  static const bool loaded = [] {
    LoadVCALibrary();
    CreateAnalyticsEngineVCAIDs();
    return VCALibraryLoaded();
  }();
  if (!loaded) state.SkipWithError("libVCA5Lib.so not in the program folder");
  return loaded;
}

bool LibraryReady(benchmark::State& state) {
  // The library's OpenCV is this process's: one thread, so neither figure waits on a pool.
  cv::setNumThreads(0);
  LoadAnalyticsLibrary();
  if (!IsAnalyticsLibraryLoaded()) {
    state.SkipWithError("libQRVAnalytics.so not in the program folder");
    return false;
  }
  if (Frames().empty()) {
    state.SkipWithError("sample video not found");
    return false;
  }
  return true;
}

// The session's input bitmap as its resize leaves it, outside the timed part.
void Stage(benchmark::State& state, const TFastDIB& frame, TFastDIB& input) {
  state.PauseTiming();
  frame.Draw(input, 0, 0);
  state.ResumeTiming();
}

void BM_QRVAnalyticInputImageAlone(benchmark::State& state) {
  if (!LibraryReady(state)) return;
  const auto& frames = Frames();
  const TAnalyticsQuorvaneZone zone = Zone();
  std::vector<TQRVPoint> points;
  for (const TPoint& p : zone.Points) points.push_back(TAnalyticsEngineQuorvane::LibraryPoint(p, 640, 480));
  bench::TLibraryInstance instance(points, TAnalyticsEngineQuorvane::AlarmMilliseconds(kNeverSeconds));
  for (const auto& f : frames) instance.Input(f->Bits());
  TFastDIB input(320, 240, 24);
  size_t i = 0;
  for (auto _ : state) {
    Stage(state, *frames[i++ % frames.size()], input);
    benchmark::DoNotOptimize(instance.Input(input.Bits()));
  }
}
BENCHMARK(BM_QRVAnalyticInputImageAlone);

void BM_QuorvaneEngineInputData(benchmark::State& state) {
  if (!LibraryReady(state)) return;
  const auto& frames = Frames();
  TAnalyticsEngineQuorvane engine;
  int zoneLists = 0;
  engine.OnZones = [&](TAnalyticsEngine*, const TAnalyticsZoneList& List) { zoneLists += List.Count(); };
  int events = 0;
  int objects = 0;
  engine.OnEvent = [&](TAnalyticsEngine*, const TAnalyticsEvent&) { ++events; };
  engine.OnObjects = [&](TAnalyticsEngine*, const TAnalyticsObjectsList&) { ++objects; };
  TAnalyticsEngineConfigurationDataQuorvane config;
  config.Data.Zones.Zones = {Zone()};
  if (engine.Initialize(&config) != aeOK) return state.SkipWithError("the engine did not initialize");
  TAnalyticsInputData input;
  for (const auto& f : frames) {
    input.Bitmap = f.get();
    engine.InputData(input);
  }
  TFastDIB staged(320, 240, 24);
  input.Bitmap = &staged;
  size_t i = 0;
  for (auto _ : state) {
    Stage(state, *frames[i++ % frames.size()], staged);
    benchmark::DoNotOptimize(engine.InputData(input));
  }
  benchmark::DoNotOptimize(zoneLists);
  state.counters["events"] = events;
  state.counters["objects"] = objects;
  state.counters["status"] = engine.Status();
}
BENCHMARK(BM_QuorvaneEngineInputData);

// Both rules on the door.
TAnalyticsQuorvaneZone WatchedZone() {
  TAnalyticsQuorvaneZone zone = Zone();
  zone.Rules.AbandonedObjectsRule.IntersectArea = true;
  zone.Rules.RemovedObjectsRule.Active = true;
  zone.Rules.RemovedObjectsRule.AlarmTime = kNeverSeconds;
  return zone;
}

// Each zone a comb whose teeth all fall within the 640 x 480 picture it was drawn on, so
// that every one of its points makes spans of the zone's region on every row; the teeth
// stand at scattered columns within their pitch and end at scattered rows near the edges,
// as traced points do, so that the zone list compresses no better than a real one.
std::vector<TAnalyticsQuorvaneZone> LargestZones() {
  constexpr int kPerZone = int(kMaxSessionZonePoints / kMaxSessionZones);
  constexpr int kPitch = 640 / kPerZone;
  uint32_t scatter = 1;
  const auto next = [&](int Range) {
    scatter = scatter * 1103515245u + 12345u;
    return int((scatter >> 16) % uint32_t(Range));
  };
  std::vector<TAnalyticsQuorvaneZone> zones;
  for (int z = 0; z < int(kMaxSessionZones); ++z) {
    TAnalyticsQuorvaneZone zone = WatchedZone();
    zone.ID = z + 1;
    zone.Name = testing_support::LongestText(kMaxZoneNameLength);
    zone.Points.clear();
    for (int p = 0; p < kPerZone; ++p) {
      zone.Points.push_back({p * kPitch + next(kPitch), p % 2 ? 479 - next(8) : next(8)});
    }
    zones.push_back(zone);
  }
  return zones;
}

// A stream socket whose other end a thread reads and drops, as a client reads what the
// session's worker writes: each write costs its copy into the kernel, as on the server.
class TDrainedSocket {
public:
  bool Open() {
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds_) != 0) return false;
    drain_ = std::thread([fd = fds_[1]] {
      std::vector<char> buffer(1 << 16);
      while (read(fd, buffer.data(), buffer.size()) > 0) {
      }
    });
    return true;
  }
  ~TDrainedSocket() {
    if (fds_[0] < 0) return;
    close(fds_[0]);
    drain_.join();
    close(fds_[1]);
  }
  void Write(const TBytes& Frame) {
    for (size_t done = 0; done < Frame.size();) {
      const ssize_t n = write(fds_[0], Frame.data() + done, Frame.size() - done);
      if (n <= 0) return;
      done += size_t(n);
    }
  }

private:
  int fds_[2] = {-1, -1};
  std::thread drain_;
};

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void BM_ZonesSessionFrame(benchmark::State& state) {
  if (!LibraryReady(state)) return;
  TAnalyticsEngineConfigurationDataQuorvane config;
  config.Data.Zones.Zones = state.range(0) == 1 ? std::vector{WatchedZone()} : LargestZones();
  if (!ZoneLimitsExcess(config).empty()) return state.SkipWithError("the server would refuse the configuration");
  TAnalyticsEngineQuorvane engine;
  size_t listBytes = 0;
  TZoneListFrame zones;
  TDrainedSocket client;
  engine.OnZones = [&](TAnalyticsEngine*, const TAnalyticsZoneList& List) {
    const TBytes& sent = zones.FrameOf("Camera 1", List);
    client.Write(sent);
    listBytes = sent.size();
  };
  if (!client.Open()) return state.SkipWithError("no socket pair");
  const double initializeStart = ThreadCpuSeconds();
  if (engine.Initialize(&config) != aeOK) return state.SkipWithError("the engine did not initialize");
  const double initialize = ThreadCpuSeconds() - initializeStart;
  const auto& frames = Frames();
  TFastDIB staged(320, 240, 24);
  TAnalyticsInputData input;
  input.Bitmap = &staged;
  size_t i = 0;
  auto due = std::chrono::steady_clock::now();
  const auto frame = [&] {
    std::this_thread::sleep_until(due += std::chrono::milliseconds(100));
    frames[i++ % frames.size()]->Draw(staged, 0, 0);
    const double start = ThreadCpuSeconds();
    benchmark::DoNotOptimize(engine.InputData(input));
    return ThreadCpuSeconds() - start;
  };
  // The background's learning and the zones' regions, built at the tracker's first run,
  // fall before the figure; the dearest of those frames is the one that built them.
  double dearestWarm = 0;
  for (int warm = 0; warm < 25; ++warm) dearestWarm = std::max(dearestWarm, frame());
  for (auto _ : state) state.SetIterationTime(frame());
  state.counters["zone_list_bytes"] = double(listBytes);
  state.counters["initialize_ms"] = initialize * 1e3;
  state.counters["regions_frame_ms"] = dearestWarm * 1e3;
}
BENCHMARK(BM_ZonesSessionFrame)->Arg(1)->Arg(0)->UseManualTime()->Iterations(30);

// The frame of a create-session: argument 0, the largest configuration of the QRVAnalytics
// engine that the limits accept; 1, the VCA engine's; 2, a VCA configuration of as many
// zones (beyond the limits) as the parameter budget lets one frame hold.
TBytes CreateSessionFrame(int64_t Which) {
  if (Which == 0) {
    TCommCommandAnalyticsCreateSession create("Camera 1", *testing_support::LargestQuorvaneConfiguration());
    return EncodeCommandFrame(create);
  }
  auto config = testing_support::LargestVCAConfiguration();
  if (Which == 2) {
    // Every zone reads as many parameters; the frame stays a little within the budget.
    auto& zones = config->Data.Zones.Zones;
    const int64_t largest = ReadParameters(*config);
    const auto copy = zones;  // a range of the vector itself may not be inserted into it
    zones.insert(zones.end(), copy.begin(), copy.end());
    const int64_t perZone = (ReadParameters(*config) - largest) / kMaxSessionZones + 1;
    zones.resize(size_t(kMaxSessionZones + (kDefaultMaxCommandFrameParams - largest) / perZone - 1));
  }
  TCommCommandAnalyticsCreateSession create("Camera 1", *config);
  return EncodeCommandFrame(create);
}

// The loader's part of Frame, as the loader does it: the frame decoded under the frame's
// budgets, its command made. Answers the parameters it read, or -1 when it did not load.
int64_t LoadCreateSession(const TBytes& Frame) {
  const TParamBudget counted(INT64_MAX, INT64_MAX);
  const TCustomQuorvaneProtocolServerClientConnection::TFrameBudget budget(
      kDefaultMaxCommandFrameParams, kDefaultMaxCommandBlockParams, kDefaultMaxCommandFrameInflate);
  String name;
  TCommParams params;
  if (DecodeCommandFrameBorrowed(Frame.data(), Frame.size(), name, params) <= 0) return -1;
  const auto command = CreateCommandFromName(name, params);
  const auto* create = dynamic_cast<const TCommCommandAnalyticsCreateSession*>(command.get());
  if (budget.Exceeded() || create == nullptr || !create->Data) return -1;
  return counted.Used();
}

void BM_CreateSessionLoad(benchmark::State& state) {
  RegisterCommands();
  const TBytes frame = CreateSessionFrame(state.range(0));
  int64_t parameters = 0;
  for (auto _ : state) {
    parameters = LoadCreateSession(frame);
    if (parameters < 0) return state.SkipWithError("the frame did not load within its budgets");
  }
  state.counters["parameters"] = double(parameters);
  state.counters["frame_bytes"] = double(frame.size());
}
BENCHMARK(BM_CreateSessionLoad)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The server's network interface on a service thread of its own, as the daemon's, with
// the engines it serves, and a control client logged in over loopback.
struct TServedClient {
  testing_support::LoopThread service;
  std::unique_ptr<TOstravixNetworkInterface> server;
  peer::TPeerClient client{NullOutput(), peer::TPeerClock::now(), std::chrono::seconds(20)};
  bool ready = false;

  TServedClient() {
    static const bool once = [] {
      bench::UsePrivateRegistry();
      RegisterCommands();
      RegisterAnalyticsEngine(atQuorvane, [] { return std::unique_ptr<TAnalyticsEngine>(new TAnalyticsEngineQuorvane()); });
      RegisterAnalyticsEngine(atVCA, [] { return std::unique_ptr<TAnalyticsEngine>(new TAnalyticsEngineVCA()); });
      CreateSharedTimerEngine(true);
      CreateSessionScheduler();
      CreateCommandLoaderScheduler(kCommandLoaderThreads);
      return true;
    }();
    benchmark::DoNotOptimize(once);
    const uint16_t port = service.OnOwner([this] {
      server = std::make_unique<TOstravixNetworkInterface>(nullptr);
      server->SetActive(true);
      return server->SocketServer().ListenerPort(0);
    });
    std::string error;
    bool refused = false;
    ready = client.Connect("127.0.0.1", port, error) && client.Login(false, "", refused, error);
  }
  ~TServedClient() {
    service.OnOwner([this] {
      server.reset();
      return 0;
    });
  }
  // The service thread's CPU time so far, read on it.
  double ServiceCpuSeconds() {
    return service.OnOwner([] { return ThreadCpuSeconds(); });
  }

private:
  static std::ostream& NullOutput() {
    static std::ostream sink(nullptr);
    return sink;
  }
};

// The service thread's part, through the server's own connection: the frame received and
// cut on the service thread, read on the command loader, and handled back on the service
// thread (the limits, the session made and its engine initialized, or the refusal). Each
// iteration's session is deleted again, untimed. Beside it, on this thread, the loader's
// part of the same frame (load_ms): were the read back on the service thread, the figure
// would hold it whole.
void BM_CreateSessionServiceThread(benchmark::State& state) {
  if (!LibraryReady(state) || !VCAReady(state)) return;
  RegisterCommands();
  const int64_t which = state.range(0);
  const TBytes frame = CreateSessionFrame(which);
  TCommParams block;
  String command;
  DecodeCommandFrame(frame.data(), frame.size(), command, block);
  const auto request = CreateCommandFromName(command, block);
  const auto* create = dynamic_cast<const TCommCommandAnalyticsCreateSession*>(request.get());
  TServedClient served;
  if (create == nullptr || !create->Data || !served.ready) return state.SkipWithError("no logged-in client");
  bool refused = false;
  double service = 0, load = 0;
  for (auto _ : state) {
    std::string error;
    const double start = served.ServiceCpuSeconds();
    const bool made = served.client.CreateSession("Camera 1", *create->Data, error);
    const double cpu = served.ServiceCpuSeconds() - start;
    refused = !made;
    // The largest configurations are within the limits, the third beyond them.
    if (made != (which != 2) || (!made && error.find("crcErrorCreatingConfigData") == std::string::npos)) {
      return state.SkipWithError(("the create-session was not served: " + error).c_str());
    }
    if (made && !served.client.DeleteSession("Camera 1")) return state.SkipWithError("the session was not deleted");
    const double loadStart = ThreadCpuSeconds();
    if (LoadCreateSession(frame) < 0) return state.SkipWithError("the frame did not load");
    load += ThreadCpuSeconds() - loadStart;
    service += cpu;
    state.SetIterationTime(cpu);
  }
  state.counters["refused"] = refused ? 1 : 0;
  state.counters["service_ms"] = service * 1e3 / double(state.iterations());
  state.counters["load_ms"] = load * 1e3 / double(state.iterations());
}
BENCHMARK(BM_CreateSessionServiceThread)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond);

bench::CompareAtStart kCompare("BM_QuorvaneEngineInputData", "BM_QRVAnalyticInputImageAlone", 1.05);
bench::CompareAtStart kZones("BM_ZonesSessionFrame/0", "BM_ZonesSessionFrame/1", 1.8, bench::TFigure::Real());
// Registered at static-init time, as CompareAtStart does.
const bool kCreateBudgets = [] {
  for (const char* which : {"/0", "/1"}) {
    bench::CompareWithBudget(std::string("BM_CreateSessionLoad") + which, 0.020, "20 ms of a loader thread", 1.0,
                             bench::TFigure::Cpu());
    bench::CompareWithBudget(std::string("BM_CreateSessionServiceThread") + which, 0.010,
                             "10 ms of the service thread", 1.0, bench::TFigure::Real());
    // Off the service thread the read is not in its figure: a third to a half of the read's
    // own; back on it, the figure would be the read and more.
    bench::CompareCounters(std::string("BM_CreateSessionServiceThread") + which, "service_ms", "load_ms",
                           "the loader's read of the same frame", 0.75);
  }
  return true;
}();

}  // namespace
