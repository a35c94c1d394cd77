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
};

std::vector<Pair>& Pairs() {
  static std::vector<Pair> pairs;
  return pairs;
}

// Prints as the console reporter does and remembers each run's real time per iteration,
// and the median of repeated runs (under "<name>_median").
class RecordingReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      if (run.error_occurred || run.iterations <= 0) continue;
      if (run.run_type == Run::RT_Iteration) {
        times[run.benchmark_name()] = run.GetAdjustedRealTime();
      } else if (run.aggregate_name == "median") {
        // Keyed by function and arguments only, without the repetition settings.
        std::string name = run.run_name.function_name;
        if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
        times[name + "_median"] = run.GetAdjustedRealTime();
      }
    }
  }

  // The median when the benchmark was repeated (steadier on a busy machine), else the run.
  std::map<std::string, double>::const_iterator Find(const std::string& name) const {
    auto it = times.find(name + "_median");
    return it != times.end() ? it : times.find(name);
  }

  std::map<std::string, double> times;
};

}  // namespace

void Compare(const std::string& ours, const std::string& reference, double maxTimeRatio) {
  Pairs().push_back({ours, reference, maxTimeRatio});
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
    auto b = reporter.Find(p.reference);
    if (a == reporter.times.end() || b == reporter.times.end() || b->second <= 0) continue;
    const double ratio = a->second / b->second;
    std::printf("ratio %-50s / %-40s = %.2f (goal <= %.2f) %s\n", p.ours.c_str(), p.reference.c_str(), ratio,
                p.maxTimeRatio, ratio <= p.maxTimeRatio ? "met" : "MISSED");
  }
  return 0;
}
