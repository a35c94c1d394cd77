// Ratios between a benchmark of ours and a reference measured in the same run.
//
// A bench file registers its benchmarks as usual and then, at static-init time or in a
// function called from main, the pairs to compare. The shared main runs everything and
// prints one line per pair: our time divided by the reference's, against the goal.
#pragma once

#include <string>

namespace ostravix::bench {

// Compares the mean real time of benchmark `ours` with `reference` (full names as Google
// Benchmark prints them). maxTimeRatio is the goal: ours may take at most that many times
// the reference's time (1.25 for "at least 0.8x the throughput").
void Compare(const std::string& ours, const std::string& reference, double maxTimeRatio);

// Compares the mean real time of benchmark `ours` with a fixed budget in seconds, named
// `budgetName` in the printed line (a goal stated as a rate rather than a reference
// program: "22 sessions per core at 10 fps" is 1 / 220 s of CPU per frame).
void CompareWithBudget(const std::string& ours, double budgetSeconds, const std::string& budgetName,
                       double maxTimeRatio = 1.0);

// Registers comparisons from a static initializer in a bench file; harmless because the
// list is only read by main after static initialization has finished.
struct CompareAtStart {
  CompareAtStart(const std::string& ours, const std::string& reference, double maxTimeRatio) {
    Compare(ours, reference, maxTimeRatio);
  }
};

}  // namespace ostravix::bench
