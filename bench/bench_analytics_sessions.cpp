// An analytics session's share of the frame road.
//
// Hand-over of a 200 KB frame: InputVideoFrame (the one copy into the pending buffer, under
// the session lock, and the request for a turn) plus the turn's swap of the pending buffer,
// against memcpy of the same bytes. Goal: at most 1.2x.
//
// A whole turn on a camera JPEG (1920 x 1080 and 768 x 576) with an engine that does
// nothing: the frame put in, then the turn (swap, dynamic decoder, bilinear resize to
// 320 x 240, engine call, report), against the dynamic decoder plus ResampleBitmap alone.
// Goal: at most 1.05x. The turn runs on the benchmark's thread: the hand-off to a
// scheduler thread is the scheduler's cost, not the session's.
//
// Beside the turn: the zone list an engine reports with every processed frame, as its
// command is built and framed from a 10-zone list (deep copy, Serialize, CompressBytes),
// reported as a share of the 768 x 576 turn. A connection builds it only when a session's
// zones change and sends the frame it kept otherwise (server/network/zone_list_frame.h).
// That share has no goal of its own; its bound of 0.1 only flags a change of scale.
//
// The memory trim the server asks for once sessions have gone (at most once per 5 s
// keep-alive, on a thread of its own): a 768 x 576 turn right after a trim, whose freed
// pages come back fresh, against a turn without. Goal: at most 1.5x, so that with one trim
// per 50 turns (5 s of a 10 fps session) the trims cost the road 1% at most. Beside it, the
// trim itself after 64 such sessions have gone, and the MiB it gives back (no goal: it
// runs off the service thread).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_compare.h"
#include "bench/camera_picture.h"
#include "core/protocol/command_frame.h"
#include "platform/memory_manager.h"
#include "server/commands/analytics_payload_commands.h"
#include "server/sessions/analytics_session.h"
#include "video/decoders/dynamic_video_decoder.h"
#include "video/pictures/image_helpers.h"
#include "video/video_modules.h"

using namespace ostravix;

namespace {

constexpr size_t kFrameBytes = 200 * 1024;

// Settings are read from a registry of the benchmark's own, not the machine's.
void UsePrivateRegistry() {
  static const bool done = [] {
    std::string dir = (std::filesystem::temp_directory_path() / "ostravix-bench-XXXXXX").string();
    if (mkdtemp(dir.data())) setenv("OSTRAVIX_REGISTRY_DIR", dir.c_str(), 1);
    InitializeVideoModules();
    return true;
  }();
  (void)done;
}

// Takes every picture at the QRVAnalytics engine's size and does nothing with it.
class NoOpEngine : public TAnalyticsEngine {
public:
  NoOpEngine() : TAnalyticsEngine(atQuorvane) {}
  TAnalyticsEngineError Initialize(const TAnalyticsEngineConfigurationData*) override {
    Configuration()->Width = 320;
    Configuration()->Height = 240;
    SetInitialized();
    return aeOK;
  }
  TAnalyticsEngineError InputData(TAnalyticsInputData& Data) override {
    benchmark::DoNotOptimize(Data.Bitmap->Bits());
    return aeOK;
  }
};

std::unique_ptr<TAnalyticsEngine> MakeNoOpEngine() { return std::make_unique<NoOpEngine>(); }

// A live session with the no-op engine whose turns the benchmark runs itself; its scheduler
// has no thread, so none runs them behind its back.
class BenchSession : public TAnalyticsSession {
public:
  BenchSession() : TAnalyticsSession(atQuorvane, "Camera 1", Scheduler()) {}

  static std::unique_ptr<BenchSession> Live() {
    RegisterAnalyticsEngine(atQuorvane, MakeNoOpEngine);
    auto session = std::make_unique<BenchSession>();
    TAnalyticsEngineConfigurationDataQuorvane data;
    (void)session->Initialize(&data);
    session->OnInputDataResult = [](TAnalyticsSession*, TAnalyticsSessionError Error) {
      benchmark::DoNotOptimize(Error);
    };
    return session;
  }

  using TAnalyticsSession::Execute;
  using TAnalyticsSession::TakePendingFrame;

private:
  static TWorkerThreadsScheduler* Scheduler() {
    static TWorkerThreadsScheduler scheduler(0, tpNormal, "Bench Sessions", false);
    return &scheduler;
  }
};

TVideoFrame FrameOf(const std::vector<uint8_t>& bytes) {
  TVideoFrame frame;
  frame.Data = bytes.data();
  frame.Len = static_cast<int32_t>(bytes.size());
  frame.FrameType = 1;
  return frame;
}

std::vector<uint8_t> FrameBytes() {
  std::vector<uint8_t> bytes(kFrameBytes);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 31);
  return bytes;
}

void BM_SessionFrameHandOver(benchmark::State& state) {
  const std::unique_ptr<BenchSession> session = BenchSession::Live();
  const std::vector<uint8_t> bytes = FrameBytes();
  const TVideoFrame frame = FrameOf(bytes);
  for (auto _ : state) {
    session->InputVideoFrame(frame);
    TVideoFrame taken;
    session->TakePendingFrame(taken);
    benchmark::DoNotOptimize(taken.Data);
  }
}
BENCHMARK(BM_SessionFrameHandOver);

void BM_MemcpyFrame(benchmark::State& state) {
  const std::vector<uint8_t> bytes = FrameBytes();
  std::vector<uint8_t> copy(bytes.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyFrame);

void BM_SessionTurn(benchmark::State& state) {
  UsePrivateRegistry();
  const std::unique_ptr<BenchSession> session = BenchSession::Live();
  const std::vector<uint8_t> jpeg = bench::CameraJPEG(int(state.range(0)), int(state.range(1)));
  const TVideoFrame frame = FrameOf(jpeg);
  for (auto _ : state) {
    session->InputVideoFrame(frame);
    session->Execute();
  }
  benchmark::DoNotOptimize(session->InputBitmap().Bits());
}

void BM_DecodeAndResampleAlone(benchmark::State& state) {
  UsePrivateRegistry();
  const std::vector<uint8_t> jpeg = bench::CameraJPEG(int(state.range(0)), int(state.range(1)));
  const TVideoFrame frame = FrameOf(jpeg);
  TDynamicVideoDecoder decoder;
  TFastDIB decoded;
  TFastDIB input;
  for (auto _ : state) {
    if (decoder.DecodeVideoFrame(frame, &decoded) != drOK) {
      state.SkipWithError("decode failed");
      break;
    }
    // In the decoded picture's row order, as the session sizes its input.
    (void)input.SetSize(320, decoded.Height() < 0 ? -240 : 240, decoded.BitCount());
    ResampleBitmap(decoded, input, 1);
    benchmark::DoNotOptimize(input.Bits());
  }
}

#define OSTRAVIX_TURN_BENCHMARK(f) \
  BENCHMARK(f)->Args({1920, 1080})->Args({768, 576})
OSTRAVIX_TURN_BENCHMARK(BM_SessionTurn);
OSTRAVIX_TURN_BENCHMARK(BM_DecodeAndResampleAlone);

void BM_SessionTurnAfterTrim(benchmark::State& state) {
  UsePrivateRegistry();
  const std::unique_ptr<BenchSession> session = BenchSession::Live();
  const std::vector<uint8_t> jpeg = bench::CameraJPEG(int(state.range(0)), int(state.range(1)));
  const TVideoFrame frame = FrameOf(jpeg);
  session->InputVideoFrame(frame);
  session->Execute();  // the session's own buffers exist, as in a running session
  for (auto _ : state) {
    state.PauseTiming();
    TrimProcessMemory();
    state.ResumeTiming();
    session->InputVideoFrame(frame);
    session->Execute();
  }
  benchmark::DoNotOptimize(session->InputBitmap().Bits());
}
BENCHMARK(BM_SessionTurnAfterTrim)->Args({768, 576});

int64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  int64_t size = 0;
  int64_t resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

void BM_TrimAfterSessionsGo(benchmark::State& state) {
  UsePrivateRegistry();
  const std::vector<uint8_t> jpeg = bench::CameraJPEG(768, 576);
  const TVideoFrame frame = FrameOf(jpeg);
  double givenBack = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      std::vector<std::unique_ptr<BenchSession>> sessions;
      for (int i = 0; i < 64; ++i) {
        sessions.push_back(BenchSession::Live());
        sessions.back()->InputVideoFrame(frame);
        sessions.back()->Execute();
      }
    }
    const int64_t before = ResidentBytes();
    state.ResumeTiming();
    TrimProcessMemory();
    state.PauseTiming();
    givenBack += double(before - ResidentBytes()) / (1024 * 1024);
    state.ResumeTiming();
  }
  state.counters["MiB_given_back"] = givenBack / double(state.iterations());
}
BENCHMARK(BM_TrimAfterSessionsGo)->Iterations(5)->Unit(benchmark::kMillisecond);

// Ten polygon zones as a rule editor leaves them: names, colours and six to twelve points.
std::unique_ptr<TAnalyticsZoneList> TenZones() {
  auto zones = std::make_unique<TAnalyticsZoneList>();
  zones->Width = 320;
  zones->Height = 240;
  for (int i = 0; i < 10; ++i) {
    auto zone = std::make_unique<TAnalyticsZone>();
    zone->ID = i + 1;
    zone->Name = "Zona " + std::to_string(i + 1);
    zone->Color = 0x00FF00 + i * 0x10;
    zone->ZoneStyle = azsPolygon;
    for (int p = 0; p < 6 + i % 7; ++p) zone->Position.push_back({10 + i * 25 + p * 3, 20 + (p * 37) % 200});
    zones->Add(std::move(zone));
  }
  return zones;
}

void BM_BuildZoneListFrame(benchmark::State& state) {
  const auto zones = TenZones();
  size_t bytes = 0;
  for (auto _ : state) {
    TCommCommandAnalyticsZoneList command("Camera 1", *zones);
    const TBytes frame = EncodeCommandFrame(command);
    bytes = frame.size();
    benchmark::DoNotOptimize(frame.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BuildZoneListFrame);

}  // namespace

bench::CompareAtStart c1("BM_SessionFrameHandOver", "BM_MemcpyFrame", 1.2);
bench::CompareAtStart c2("BM_SessionTurn/1920/1080", "BM_DecodeAndResampleAlone/1920/1080", 1.05);
bench::CompareAtStart c3("BM_SessionTurn/768/576", "BM_DecodeAndResampleAlone/768/576", 1.05);
bench::CompareAtStart c4("BM_BuildZoneListFrame", "BM_SessionTurn/768/576", 0.1);
bench::CompareAtStart c5("BM_SessionTurnAfterTrim/768/576", "BM_SessionTurn/768/576", 1.5);
