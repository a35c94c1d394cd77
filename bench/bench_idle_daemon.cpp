// What the daemon costs while it has no client: its timers and threads only.
//
// BM_IdleDaemon: the daemon of this build (`ostravix`, release, from the program folder)
// with a registry of its own on a free loopback port, announcing off, left alone after it
// said it is ready and a few seconds to settle. Over 10 s the figure is its CPU time (every
// thread, in nanoseconds from /proc/<pid>/task/*/schedstat, which unlike utime and stime is
// not cut into 10 ms clock ticks) per second, less that of a sleeping process measured the
// same way over the same seconds (the measurement's own floor): the share of one core it
// keeps busy, reported as seconds per second. Counters: that share in per cent, the
// daemon's wake-ups (context switches of every thread) per second, the sleeping process's
// share. Each thread's wake-ups are printed to stderr, so a thread that wakes without work
// stands out.
//
// Goal: at most 0.1% of a core (1 ms of CPU per second).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "bench/bench_compare.h"
#include "server/tests/program_process.h"

using namespace ostravix;
namespace fs = std::filesystem;

namespace {

constexpr auto kSettle = std::chrono::seconds(3);
constexpr auto kWindow = std::chrono::seconds(10);
constexpr double kMaxCoreShare = 0.001;

// One thread's running time and context switches so far.
struct TThreadUse {
  double CpuSeconds = 0;
  long WakeUps = 0;
};

// Every live thread of Pid, by thread id, with its name.
struct TProcessUse {
  std::map<std::string, std::pair<std::string, TThreadUse>> Threads;

  TThreadUse Total() const {
    TThreadUse total;
    for (const auto& [tid, named] : Threads) {
      total.CpuSeconds += named.second.CpuSeconds;
      total.WakeUps += named.second.WakeUps;
    }
    return total;
  }
};

long StatusNumber(const std::string& Status, const std::string& Name) {
  const size_t at = Status.find(Name);
  return at == std::string::npos ? 0 : std::stol(Status.substr(at + Name.size()));
}

TProcessUse ReadUse(pid_t Pid) {
  TProcessUse use;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(Pid) + "/task", ec)) {
    TThreadUse thread;
    double runNs = 0;
    if (!(std::ifstream(task.path() / "schedstat") >> runNs)) continue;  // ended meanwhile
    thread.CpuSeconds = runNs * 1e-9;
    const std::string status = testing_support::FileText((task.path() / "status").string());
    thread.WakeUps =
        StatusNumber(status, "voluntary_ctxt_switches:") + StatusNumber(status, "nonvoluntary_ctxt_switches:");
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    use.Threads[task.path().filename().string()] = {name, thread};
  }
  return use;
}

// Prints each thread's wake-ups over the window (threads that came or went are left out).
void PrintThreads(const TProcessUse& Before, const TProcessUse& After, double Seconds) {
  for (const auto& [tid, named] : After.Threads) {
    const auto before = Before.Threads.find(tid);
    if (before == Before.Threads.end()) continue;
    const TThreadUse& b = before->second.second;
    const TThreadUse& a = named.second;
    std::fprintf(stderr, "  thread %-16s %6.2f wake-ups/s  %8.3f ms CPU/s\n", named.first.c_str(),
                 double(a.WakeUps - b.WakeUps) / Seconds, (a.CpuSeconds - b.CpuSeconds) * 1e3 / Seconds);
  }
}

// `sleep` as a child, the measurement's reference.
class TSleeper {
public:
  TSleeper() {
    char program[] = "sleep", seconds[] = "3600";
    char* argv[] = {program, seconds, nullptr};
    if (posix_spawnp(&pid_, "sleep", nullptr, nullptr, argv, environ) != 0) pid_ = -1;
  }
  ~TSleeper() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  pid_t Pid() const { return pid_; }

private:
  pid_t pid_ = -1;
};

void BM_IdleDaemon(benchmark::State& state) {
  testing_support::ProgramRegistry registry;  // announcing off
  testing_support::StorePorts(testing_support::FreePorts(1)[0]);
  const fs::path folder = fs::temp_directory_path() / ("ostravix-idle-" + std::to_string(getpid()));
  fs::create_directories(folder);
  {
    testing_support::Daemon daemon(folder.string());
    TSleeper sleeper;
    if (!daemon.Started() || daemon.Notification() != "READY=1" || sleeper.Pid() <= 0) {
      state.SkipWithError("the daemon or the sleeping process did not start");
    } else {
      for (auto _ : state) {
        std::this_thread::sleep_for(kSettle);
        const TProcessUse before = ReadUse(daemon.Pid()), sleepBefore = ReadUse(sleeper.Pid());
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(kWindow);
        const TProcessUse after = ReadUse(daemon.Pid()), sleepAfter = ReadUse(sleeper.Pid());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double sleeperShare = (sleepAfter.Total().CpuSeconds - sleepBefore.Total().CpuSeconds) / seconds;
        const double share = (after.Total().CpuSeconds - before.Total().CpuSeconds) / seconds - sleeperShare;
        PrintThreads(before, after, seconds);
        state.SetIterationTime(share);
        state.counters["core_percent"] = share * 100;
        state.counters["wakeups_per_s"] = double(after.Total().WakeUps - before.Total().WakeUps) / seconds;
        state.counters["sleeper_percent"] = sleeperShare * 100;
      }
    }
    daemon.Stop(SIGTERM);
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}
BENCHMARK(BM_IdleDaemon)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

const bool compared = [] {
  bench::CompareWithBudget("BM_IdleDaemon", kMaxCoreShare, "0.1% of a core");
  return true;
}();

}  // namespace
