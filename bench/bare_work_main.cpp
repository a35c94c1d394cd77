// e2e_bare_work: the end-to-end benchmark's yardstick, run as a process of its own beside
// each road, at the same time, on the same frames at the same pace. Its sessions take
// their frames as the server's do (the newest waiting frame replaces an older one, one
// turn at a time per session, a worker thread per processor) and do the bare work of
// bench/bare_road.h. Prints one JSON line: the frames worked and this process's CPU
// seconds in the measured window, the frames put and replaced over the whole run.
//
//   e2e_bare_work --folder F --sessions N --seconds S --warmup W [--fps 10]
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/bare_road.h"
#include "bench/paced_sessions.h"
#include "core/base/system_info.h"
#include "tools/peer/peer_load.h"
#include "server/quorvane/quorvane_engine.h"

using namespace ostravix;

namespace {

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// One abandoned-object zone over the whole picture, 5 s alarm: the benchmark's session
// record as the engine hands it to the library.
std::vector<TQRVPoint> WholePicture() {
  std::vector<TQRVPoint> zone;
  for (const TPoint& p : std::vector<TPoint>{{0, 0}, {319, 0}, {319, 239}, {0, 239}}) {
    zone.push_back(TAnalyticsEngineQuorvane::LibraryPoint(p, 320, 240));
  }
  return zone;
}

struct TSession {
  std::unique_ptr<bench::TBareRoad> Road;
  std::mutex Lock;
  const peer::TFrame* Pending = nullptr;
  bool Queued = false;
};

// The sessions' turns on a worker per processor.
class TTurns {
public:
  explicit TTurns(std::vector<TSession>& Sessions) : sessions_(Sessions) {
    for (int i = 0; i < std::max(1, GetProcessorCount()); ++i) workers_.emplace_back([this] { Work(); });
  }
  ~TTurns() {
    Drain();
    {
      std::lock_guard<std::mutex> lock(lock_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
  }

  void Put(size_t Index, const peer::TFrame& Frame) {
    TSession& s = sessions_[Index];
    std::lock_guard<std::mutex> lock(s.Lock);
    replaced_ += s.Pending != nullptr;
    s.Pending = &Frame;
    if (s.Queued) return;
    s.Queued = true;
    std::lock_guard<std::mutex> queueLock(lock_);
    queue_.push_back(Index);
    wake_.notify_one();
  }
  // Waits until every turn asked for has run.
  void Drain() {
    std::unique_lock<std::mutex> lock(lock_);
    idle_.wait(lock, [this] { return queue_.empty() && busy_ == 0; });
  }

  uint64_t Worked() const { return worked_; }
  uint64_t Replaced() const { return replaced_; }

private:
  void Work() {
    std::unique_lock<std::mutex> lock(lock_);
    while (true) {
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      const size_t index = queue_.front();
      queue_.pop_front();
      ++busy_;
      lock.unlock();
      Turn(sessions_[index]);
      lock.lock();
      if (--busy_ == 0 && queue_.empty()) idle_.notify_all();
    }
  }
  // Works the session's newest frame until none waits.
  void Turn(TSession& s) {
    while (true) {
      const peer::TFrame* frame;
      {
        std::lock_guard<std::mutex> lock(s.Lock);
        frame = s.Pending;
        s.Pending = nullptr;
        if (frame == nullptr) {
          s.Queued = false;
          return;
        }
      }
      s.Road->Work(*frame);
      ++worked_;
    }
  }

  std::vector<TSession>& sessions_;
  std::mutex lock_;
  std::condition_variable wake_, idle_;
  std::deque<size_t> queue_;
  int busy_ = 0;
  bool stopping_ = false;
  std::atomic<uint64_t> worked_{0}, replaced_{0};
  std::vector<std::thread> workers_;
};

std::map<std::string, std::string> Options(int argc, char** argv) {
  std::map<std::string, std::string> options;
  for (int i = 1; i + 1 < argc; i += 2) options[argv[i]] = argv[i + 1];
  return options;
}

bool ReadFrames(const std::string& Folder, std::vector<peer::TFrame>& Frames) {
  std::string error;
  const auto source = peer::OpenFolderFrames(Folder, error);
  for (peer::TFrame f; source && Frames.size() < peer::kMaxLoadFrames && source->Next(f, error);) Frames.push_back(f);
  if (Frames.empty()) std::fprintf(stderr, "no frames in %s: %s\n", Folder.c_str(), error.c_str());
  return !Frames.empty();
}

}  // namespace

int main(int argc, char** argv) {
  auto options = Options(argc, argv);
  std::vector<peer::TFrame> frames;
  if (!ReadFrames(options["--folder"], frames)) return 2;
  LoadAnalyticsLibrary();
  if (!IsAnalyticsLibraryLoaded()) {
    std::fprintf(stderr, "libQRVAnalytics.so not in the program folder\n");
    return 2;
  }
  bench::TPace pace;
  pace.Sessions = std::max(1, std::atoi(options["--sessions"].c_str()));
  pace.Seconds = std::atof(options["--seconds"].c_str());
  pace.WarmupSeconds = std::atof(options["--warmup"].c_str());
  if (options.count("--fps") != 0) pace.Fps = std::atof(options["--fps"].c_str());

  std::vector<TSession> sessions(size_t(pace.Sessions));
  for (TSession& s : sessions)
    s.Road = std::make_unique<bench::TBareRoad>(WholePicture(), TAnalyticsEngineQuorvane::AlarmMilliseconds(5));
  TTurns turns(sessions);
  double cpuBefore = 0;
  uint64_t workedBefore = 0;
  const size_t put = bench::FeedPaced(
      frames, pace, [&](size_t session, const peer::TFrame& frame) { turns.Put(session, frame); },
      [&] {
        cpuBefore = ProcessCpuSeconds();
        workedBefore = turns.Worked();
      });
  turns.Drain();
  std::printf("{\"frames\": %llu, \"cpu_seconds\": %.6f, \"put\": %zu, \"replaced\": %llu}\n",
              static_cast<unsigned long long>(turns.Worked() - workedBefore), ProcessCpuSeconds() - cpuBefore, put,
              static_cast<unsigned long long>(turns.Replaced()));
  return 0;
}
