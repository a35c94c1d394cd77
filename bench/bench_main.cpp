#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_compare.h"
#include "platform/memory_manager.h"

namespace ostravix::bench {
namespace {

struct Pair {
  std::string ours, reference;
  double maxTimeRatio;
  double budgetNanoseconds = 0;  // when set, the reference is this fixed time
};

std::vector<Pair>& Pairs() {
  static std::vector<Pair> pairs;
  return pairs;
}

// Prints as the console reporter does and remembers each run's real time per iteration in
// nanoseconds, whatever unit the benchmark reports in, and the median of repeated runs
// (under "<name>_median").
class RecordingReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      if (run.error_occurred || run.iterations <= 0) continue;
      if (run.run_type == Run::RT_Iteration) {
        times[run.benchmark_name()] = Nanoseconds(run);
      } else if (run.aggregate_name == "median") {
        // Keyed by function and arguments only, without the repetition settings.
        std::string name = run.run_name.function_name;
        if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
        times[name + "_median"] = Nanoseconds(run);
      }
    }
  }

  // The median when the benchmark was repeated (steadier on a busy machine), else the run.
  std::map<std::string, double>::const_iterator Find(const std::string& name) const {
    auto it = times.find(name + "_median");
    return it != times.end() ? it : times.find(name);
  }

  std::map<std::string, double> times;

private:
  static double Nanoseconds(const Run& run) {
    return run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
  }
};

}  // namespace

void Compare(const std::string& ours, const std::string& reference, double maxTimeRatio) {
  Pairs().push_back({ours, reference, maxTimeRatio});
}

void CompareWithBudget(const std::string& ours, double budgetSeconds, const std::string& budgetName,
                       double maxTimeRatio) {
  Pairs().push_back({ours, budgetName, maxTimeRatio, budgetSeconds * 1e9});
}

}  // namespace ostravix::bench

int main(int argc, char** argv) {
  using namespace ostravix::bench;
  ostravix::ConfigureProcessMemoryManager();
  benchmark::Initialize(&argc, argv);
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  for (const auto& p : Pairs()) {
    auto a = reporter.Find(p.ours);
    if (a == reporter.times.end()) continue;
    double reference = p.budgetNanoseconds;
    if (reference == 0) {
      auto b = reporter.Find(p.reference);
      if (b == reporter.times.end()) continue;
      reference = b->second;
    }
    if (reference <= 0) continue;
    const double ratio = a->second / reference;
    std::printf("ratio %-50s / %-40s = %.2f (goal <= %.2f) %s\n", p.ours.c_str(), p.reference.c_str(), ratio,
                p.maxTimeRatio, ratio <= p.maxTimeRatio ? "met" : "MISSED");
  }
  return 0;
}
