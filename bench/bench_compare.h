// Ratios between a benchmark of ours and a reference measured in the same run.
//
// A bench file registers its benchmarks as usual and then, at static-init time or in a
// function called from main, the pairs to compare. The shared main owns the repetitions:
// it runs the members of each pair interleaved, each round in the order opposite to the
// last one's (ours, reference; reference, ours; ...; members shared between pairs make one
// group that runs round by round), so a busy moment on a shared machine falls on both
// members alike and neither always runs first, and it judges each pair on the medians of
// its members' rounds. Benchmarks in no pair run once. It prints every round's row and
// one line per pair with both ratios, CPU time and real time, and the verdict on the
// figure the pair is judged on, taken on the ratio as printed (two places).
//
// Names are the benchmark's function name and arguments as Google Benchmark prints them,
// without the suffixes of its settings ("BM_SessionTurn/1920/1080", not ".../real_time").
// A bench file therefore declares no Repetitions() of its own. A --benchmark_filter
// runs the pairs whose members all match it, or, when it matches no pair, what it names.
#pragma once

#include <string>

namespace ostravix::bench {

inline constexpr int kDefaultRounds = 5;

// The figure a pair is judged on.
struct TFigure {
  enum TKind { CpuTime, RealTime, Counter };
  TKind Kind = CpuTime;
  std::string CounterName;  // for Counter: the median of this user counter over the rounds

  // CPU time per iteration: the benchmark thread's, or the whole process's when the
  // benchmark says MeasureProcessCPUTime(). For single-threaded pairs, and for work spread
  // over threads whose whole cost counts: it does not grow while the machine's other
  // loads keep the work off a core.
  static TFigure Cpu() { return {CpuTime, {}}; }
  // Wall time per iteration, or the time a benchmark reports itself (UseManualTime). For
  // pairs whose members wait on each other's threads or on the kernel.
  static TFigure Real() { return {RealTime, {}}; }
  static TFigure CounterNamed(const std::string& Name) { return {Counter, Name}; }
  std::string Text() const;
};

// Ours may take at most maxRatio times the reference's figure (1.25 for "at least 0.8x
// the throughput"), judged on the medians of Rounds interleaved rounds.
void Compare(const std::string& ours, const std::string& reference, double maxRatio,
             const TFigure& figure = TFigure::Cpu(), int rounds = kDefaultRounds);

// Compares our figure with a fixed budget in seconds, named `budgetName` in the printed
// line (a goal stated as a rate rather than a reference program: "22 sessions per core at
// 10 fps" is 1 / 220 s of CPU per frame).
void CompareWithBudget(const std::string& ours, double budgetSeconds, const std::string& budgetName,
                       double maxRatio = 1.0, const TFigure& figure = TFigure::Real(), int rounds = kDefaultRounds);

// Compares two user counters of one benchmark that measures ours and a reference side by
// side in the same seconds (a daemon beside a process that only wakes as often): judged on
// the median over Rounds of each round's oursCounter / referenceCounter, named
// `referenceName` in the printed line. Both go through the same moments of the machine, so
// what the machine charges for them cancels in each round's ratio.
void CompareCounters(const std::string& ours, const std::string& oursCounter, const std::string& referenceCounter,
                     const std::string& referenceName, double maxRatio, int rounds = kDefaultRounds);

// Holds a counter of ours to a fixed ceiling in its own unit ("8 wake-ups a second"), named
// `ceilingName` in the printed line: judged on the counter's median over Rounds, for a
// figure that a reference measured beside it would move with (a yardstick built from our
// own settings) and must not.
void CompareCounterWithCeiling(const std::string& ours, const std::string& counter, double ceiling,
                               const std::string& ceilingName, int rounds = kDefaultRounds);

// Registers comparisons from a static initializer in a bench file; harmless because the
// list is only read by main after static initialization has finished.
struct CompareAtStart {
  CompareAtStart(const std::string& ours, const std::string& reference, double maxRatio,
                 const TFigure& figure = TFigure::Cpu(), int rounds = kDefaultRounds) {
    Compare(ours, reference, maxRatio, figure, rounds);
  }
};

}  // namespace ostravix::bench
