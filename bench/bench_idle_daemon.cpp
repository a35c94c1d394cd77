// What the daemon costs while it has no client: its timers and threads only, against a
// process that does nothing but wake as often, measured beside it in the same seconds.
//
// BM_IdleDaemon: the daemon of this build (`ostravix`, release, from the program folder)
// with a registry of its own on a free loopback port, announcing off, left alone after it
// said it is ready and a few seconds to settle. Beside it, started the moment the daemon
// is ready so that their timers run in step, idle_reference (bench/idle_reference_main.cpp)
// wakes on the daemon's idle schedule, taken from the daemon's own periods: a thread that
// hands each due timer to a thread waiting in epoll, as the shared timer engine posts to
// the service thread (the CPU-health sample, the keep-alive round, the expiry of the
// services heard), and a thread of its own for the debug thread's marker check. Over 10 s,
// each process's CPU time (every thread, in nanoseconds from /proc/<pid>/task/*/schedstat,
// which unlike utime and stime is not cut into 10 ms clock ticks) per second: the share of
// one core it keeps busy.
//
// What a wake-up costs is the machine's: on a virtual machine it moves with the load and
// with the memory the process has resident (docs/performance.md gives this one's figures). So the
// reference first maps what the daemon has resident (the same libraries, anonymous memory
// of the same sizes), and the verdict is the ratio of the two in each round: what the
// daemon's wake-ups do beyond waking. A second reference, the same
// process without the daemon's mappings, runs beside them and is only reported
// (bare_percent): the daemon's figure against it holds the price of the daemon's size.
// Counters: the three shares in per cent, the daemon's and the reference's wake-ups
// (voluntary context switches of every thread: each a sleep that ended; a thread the
// busy machine preempted, an involuntary switch, is the load's cost, not idling's) per
// second. Each thread's wake-ups are printed to
// stderr, so a thread that wakes without work stands out.
//
// Goals: at most 1.5x the reference's CPU, and at most 1.25x its wake-ups; and at most
// 4 wake-ups a second in all. The reference takes its schedule from the daemon's own
// periods, so a period shortened moves both members of the ratios alike; the ceiling holds
// the daemon to about the schedule it has: a health sample a second, a keep-alive round
// each 5 s, the expiry of the services heard each 20 s and the marker check each 5 s, which
// the timer engine's thread and the service thread wake for (2.6 a second, voluntary
// switches only, on a quiet machine). Halving the health sample's period alone would add 2
// a second, past the ceiling.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_compare.h"
#include "core/protocol/services_announcement_client.h"
#include "server/network/ostravix_network_interface.h"
#include "server/service/cpu_health.h"
#include "server/service/debug_thread.h"
#include "server/tests/program_process.h"

using namespace ostravix;
namespace fs = std::filesystem;

namespace {

constexpr auto kSettle = std::chrono::seconds(3);
constexpr auto kWindow = std::chrono::seconds(10);
constexpr double kMaxCpuOverReference = 1.5;
constexpr double kMaxWakeUpsOverReference = 1.25;
constexpr double kMaxWakeUpsPerSecond = 4;

// One thread's running time and voluntary context switches so far.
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
    // At a line's start: "nonvoluntary_ctxt_switches:" holds the name too.
    thread.WakeUps = StatusNumber(status, "\nvoluntary_ctxt_switches:");
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    use.Threads[task.path().filename().string()] = {name, thread};
  }
  return use;
}

// What one process did over a window: CPU seconds and wake-ups per second.
struct TWindowUse {
  double Share = 0, WakeUps = 0;
};

TWindowUse Over(const TProcessUse& Before, const TProcessUse& After, double Seconds) {
  return {(After.Total().CpuSeconds - Before.Total().CpuSeconds) / Seconds,
          double(After.Total().WakeUps - Before.Total().WakeUps) / Seconds};
}

// Prints each thread's wake-ups over the window (threads that came or went are left out).
void PrintThreads(const char* Process, const TProcessUse& Before, const TProcessUse& After, double Seconds) {
  for (const auto& [tid, named] : After.Threads) {
    const auto before = Before.Threads.find(tid);
    if (before == Before.Threads.end()) continue;
    const TThreadUse& b = before->second.second;
    const TThreadUse& a = named.second;
    std::fprintf(stderr, "  %s thread %-16s %6.2f wake-ups/s  %8.3f ms CPU/s\n", Process, named.first.c_str(),
                 double(a.WakeUps - b.WakeUps) / Seconds, (a.CpuSeconds - b.CpuSeconds) * 1e3 / Seconds);
  }
}

// "VmRSS, VmPTE" of Pid as /proc shows them.
std::string Resident(pid_t Pid) {
  const std::string status = testing_support::FileText("/proc/" + std::to_string(Pid) + "/status");
  return std::to_string(StatusNumber(status, "VmRSS:")) + " KiB, page tables " +
         std::to_string(StatusNumber(status, "VmPTE:")) + " KiB";
}

// The daemon's idle schedule in milliseconds, "a,b,c": the shared timers the service
// thread runs while no client is connected and the announcement is off.
std::string PostedPeriods() {
  return std::to_string(TCPUHealth::kInterval) + "," + std::to_string(TOstravixNetworkInterface::kKeepAliveInterval) +
         "," + std::to_string(TServicesAnnouncementClient::kExpiryInterval);
}

std::vector<std::string> ReferenceArguments(pid_t Like) {
  std::vector<std::string> arguments{"--posted", PostedPeriods(), "--alone", std::to_string(TDebugThread::kInterval)};
  if (Like > 0) arguments.insert(arguments.end(), {"--like", std::to_string(Like)});
  return arguments;
}

// idle_reference from the program folder, mapped like the process Like when it is given,
// killed when it goes.
class TReference {
public:
  TReference(const std::string& Folder, const std::string& Name, pid_t Like)
      : pid_(testing_support::SpawnProgram("idle_reference", ReferenceArguments(Like), "", "",
                                           Folder + "/" + Name + "-stderr")) {}
  ~TReference() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  TReference(const TReference&) = delete;
  TReference& operator=(const TReference&) = delete;
  pid_t Pid() const { return pid_; }

private:
  pid_t pid_;
};

void BM_IdleDaemon(benchmark::State& state) {
  testing_support::ProgramRegistry registry;  // announcing off
  testing_support::StorePorts(testing_support::FreePorts(1)[0]);
  const fs::path folder = fs::temp_directory_path() / ("ostravix-idle-" + std::to_string(getpid()));
  fs::create_directories(folder);
  {
    testing_support::Daemon daemon(folder.string());
    const bool ready = daemon.Started() && daemon.Notification() == "READY=1";
    TReference reference(folder.string(), "reference", daemon.Pid()), bare(folder.string(), "bare", 0);
    if (!ready || reference.Pid() <= 0 || bare.Pid() <= 0) {
      state.SkipWithError("the daemon or the reference process did not start");
    } else {
      for (auto _ : state) {
        std::this_thread::sleep_for(kSettle);
        std::fprintf(stderr, "  resident: daemon %s; reference %s; bare reference %s\n",
                     Resident(daemon.Pid()).c_str(), Resident(reference.Pid()).c_str(), Resident(bare.Pid()).c_str());
        const TProcessUse before = ReadUse(daemon.Pid()), referenceBefore = ReadUse(reference.Pid()),
                          bareBefore = ReadUse(bare.Pid());
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(kWindow);
        const TProcessUse after = ReadUse(daemon.Pid()), referenceAfter = ReadUse(reference.Pid()),
                          bareAfter = ReadUse(bare.Pid());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const TWindowUse ours = Over(before, after, seconds), theirs = Over(referenceBefore, referenceAfter, seconds);
        PrintThreads("daemon", before, after, seconds);
        PrintThreads("reference", referenceBefore, referenceAfter, seconds);
        state.SetIterationTime(ours.Share);
        state.counters["core_percent"] = ours.Share * 100;
        state.counters["reference_percent"] = theirs.Share * 100;
        state.counters["bare_percent"] = Over(bareBefore, bareAfter, seconds).Share * 100;
        state.counters["wakeups_per_s"] = ours.WakeUps;
        state.counters["reference_wakeups_per_s"] = theirs.WakeUps;
      }
    }
    daemon.Stop(SIGTERM);
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}
BENCHMARK(BM_IdleDaemon)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

const bool compared = [] {
  bench::CompareCounters("BM_IdleDaemon", "core_percent", "reference_percent", "a process waking as often",
                         kMaxCpuOverReference);
  bench::CompareCounters("BM_IdleDaemon", "wakeups_per_s", "reference_wakeups_per_s", "its wake-ups",
                         kMaxWakeUpsOverReference);
  bench::CompareCounterWithCeiling("BM_IdleDaemon", "wakeups_per_s", kMaxWakeUpsPerSecond,
                                   "4 wake-ups a second");
  return true;
}();

}  // namespace
