#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_compare.h"
#include "platform/memory_manager.h"

namespace ostravix::bench {
namespace {

struct Pair {
  std::string ours, reference;  // the reference names the budget or the counter for a pair of one member
  double maxRatio;
  TFigure figure;
  int rounds;
  double budgetNanoseconds = 0;
  double ceiling = 0;  // for one counter of ours, in its own unit
  std::string referenceCounter;  // two counters of ours, measured side by side in each round

  // Judged on ours alone: against a budget, or one counter of ours against another.
  bool Alone() const { return budgetNanoseconds > 0 || ceiling > 0 || !referenceCounter.empty(); }
};

std::vector<Pair>& Pairs() {
  static std::vector<Pair> pairs;
  return pairs;
}

// One run's figures: per iteration, in nanoseconds, and its user counters.
struct Sample {
  double cpu = 0, real = 0;
  std::map<std::string, double> counters;
};

// A benchmark's name without the suffixes of its settings.
std::string Key(const benchmark::BenchmarkName& name) {
  return name.args.empty() ? name.function_name : name.function_name + "/" + name.args;
}

// A filter taking exactly the benchmarks named by Keys, whatever settings they print.
std::string Only(const std::vector<std::string>& keys) {
  std::string alternatives;
  for (const std::string& key : keys) {
    if (!alternatives.empty()) alternatives += '|';
    for (char c : key) {
      if (std::string_view(".[]()*+?{}|^$\\").find(c) != std::string_view::npos) alternatives += '\\';
      alternatives += c;
    }
  }
  return "^(" + alternatives + ")(/[a-z_]+(:[0-9.]+)?)*$";
}

// Prints as the console reporter does, the machine's context once for the many runs, and
// keeps every run's figures under its key.
class RoundReporter : public benchmark::ConsoleReporter {
public:
  bool ReportContext(const Context& context) override {
    if (!contextShown_) {
      contextShown_ = true;
      std::ostream* const captured = &GetErrorStream();
      SetErrorStream(shown_);
      const bool go = ConsoleReporter::ReportContext(context);
      SetErrorStream(captured);
      return go;
    }
    name_field_width_ = std::max(name_field_width_, context.name_field_width);
    return true;
  }

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      if (run.error_occurred || run.iterations <= 0 || run.run_type != Run::RT_Iteration) continue;
      Sample s{Nanoseconds(run, run.GetAdjustedCPUTime()), Nanoseconds(run, run.GetAdjustedRealTime()), {}};
      // A benchmark that times itself measures its work elsewhere: its thread's CPU says nothing.
      if (run.run_name.time_type == "manual_time") s.cpu = 0;
      for (const auto& [name, counter] : run.counters) s.counters[name] = counter.value;
      samples[Key(run.run_name)].push_back(std::move(s));
    }
  }

  // Runs the benchmarks `filter` selects; a filter that selects none is no error here.
  void RunMatching(const std::string& filter) {
    std::ostringstream errors;
    shown_ = &GetErrorStream();
    SetErrorStream(&errors);
    benchmark::RunSpecifiedBenchmarks(this, filter);
    SetErrorStream(shown_);
    if (errors.str().rfind("Failed to match any benchmarks", 0) != 0) *shown_ << errors.str();
  }

  std::map<std::string, std::vector<Sample>> samples;

private:
  static double Nanoseconds(const benchmark::BenchmarkReporter::Run& run, double time) {
    return time * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
  }
  bool contextShown_ = false;
  std::ostream* shown_ = &std::cerr;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The median of one figure over a benchmark's rounds; 0 when it has none.
double MedianOf(const std::vector<Sample>& samples, const TFigure& figure) {
  std::vector<double> values;
  for (const Sample& s : samples) {
    if (figure.Kind == TFigure::CpuTime) values.push_back(s.cpu);
    if (figure.Kind == TFigure::RealTime) values.push_back(s.real);
    const auto counter = s.counters.find(figure.CounterName);
    if (figure.Kind == TFigure::Counter && counter != s.counters.end()) values.push_back(counter->second);
  }
  return values.empty() ? 0 : Median(values);
}

// Benchmarks joined by pairs, run round by round, each round every member in turn.
struct Group {
  std::vector<std::string> members;
  int rounds = 0;
};

std::vector<Group> Groups(const std::vector<const Pair*>& pairs) {
  std::vector<Group> groups;
  for (const Pair* p : pairs) {
    std::vector<std::string> members{p->ours};
    if (!p->Alone()) members.push_back(p->reference);
    Group joined{{}, p->rounds};
    // Every group holding a member of this pair joins it, in the order first seen.
    for (auto g = groups.begin(); g != groups.end();) {
      const bool shares = std::any_of(members.begin(), members.end(), [&](const std::string& m) {
        return std::find(g->members.begin(), g->members.end(), m) != g->members.end();
      });
      if (!shares) {
        ++g;
        continue;
      }
      joined.members.insert(joined.members.end(), g->members.begin(), g->members.end());
      joined.rounds = std::max(joined.rounds, g->rounds);
      g = groups.erase(g);
    }
    for (const std::string& m : members) {
      if (std::find(joined.members.begin(), joined.members.end(), m) == joined.members.end())
        joined.members.push_back(m);
    }
    groups.push_back(std::move(joined));
  }
  return groups;
}

// A ratio as printed, to two places ("-" when either figure is missing). The verdict is
// taken on this printed figure, so a line never reads "1.11 (goal <= 1.11) MISSED".
std::string RatioText(double ours, double reference) {
  char text[32];
  if (!(ours > 0) || !(reference > 0)) return "-";
  std::snprintf(text, sizeof text, "%.2f", ours / reference);
  return text;
}

std::string Verdict(const std::string& ratio, double maxRatio) {
  if (ratio == "-") return "NOT JUDGED";
  return std::strtod(ratio.c_str(), nullptr) <= maxRatio ? "met" : "MISSED";
}

// One counter of ours against another of the same rounds, each round's two taken side by
// side: the median of the rounds' ratios.
void JudgeCounters(const Pair& p, const std::vector<Sample>& rounds) {
  std::vector<double> ratios, ours, reference;
  for (const Sample& s : rounds) {
    const auto a = s.counters.find(p.figure.CounterName), b = s.counters.find(p.referenceCounter);
    if (a == s.counters.end() || b == s.counters.end() || !(b->second > 0)) continue;
    ratios.push_back(a->second / b->second);
    ours.push_back(a->second);
    reference.push_back(b->second);
  }
  const std::string judged = ratios.empty() ? "-" : RatioText(Median(ratios), 1);
  std::printf("ratio %-50s / %-40s = %s (goal <= %g, the median of each round's %s / %s) %s  [medians %.4g / %.4g, "
              "%zu rounds]\n",
              p.ours.c_str(), p.reference.c_str(), judged.c_str(), p.maxRatio, p.figure.CounterName.c_str(),
              p.referenceCounter.c_str(), Verdict(judged, p.maxRatio).c_str(), ours.empty() ? 0 : Median(ours),
              reference.empty() ? 0 : Median(reference), ratios.size());
}

// One counter of ours against its ceiling: its median over the rounds.
void JudgeCeiling(const Pair& p, const std::vector<Sample>& rounds) {
  const double median = MedianOf(rounds, p.figure);
  const std::string judged = RatioText(median, p.ceiling);
  std::printf("ratio %-50s / %-40s = %s (goal <= %g, the median of %s against %g) %s  [median %.4g, %zu rounds]\n",
              p.ours.c_str(), p.reference.c_str(), judged.c_str(), p.maxRatio, p.figure.CounterName.c_str(),
              p.ceiling, Verdict(judged, p.maxRatio).c_str(), median, rounds.size());
}

void Judge(const Pair& p, const std::map<std::string, std::vector<Sample>>& samples) {
  const auto ours = samples.find(p.ours);
  const auto reference = samples.find(p.reference);
  if (ours == samples.end() || (!p.Alone() && reference == samples.end())) {
    std::printf("ratio %-50s / %-40s : not measured\n", p.ours.c_str(), p.reference.c_str());
    return;
  }
  if (!p.referenceCounter.empty()) return JudgeCounters(p, ours->second);
  if (p.ceiling > 0) return JudgeCeiling(p, ours->second);
  const auto figureOfReference = [&](const TFigure& f) {
    if (p.budgetNanoseconds > 0) return f.Kind == p.figure.Kind ? p.budgetNanoseconds : 0;
    return MedianOf(reference->second, f);
  };
  const std::string judged = RatioText(MedianOf(ours->second, p.figure), figureOfReference(p.figure));
  std::printf("ratio %-50s / %-40s = %s (goal <= %g in %s) %s  [cpu %s, real %s, %zu rounds]\n", p.ours.c_str(),
              p.reference.c_str(), judged.c_str(), p.maxRatio, p.figure.Text().c_str(),
              Verdict(judged, p.maxRatio).c_str(),
              RatioText(MedianOf(ours->second, TFigure::Cpu()), figureOfReference(TFigure::Cpu())).c_str(),
              RatioText(MedianOf(ours->second, TFigure::Real()), figureOfReference(TFigure::Real())).c_str(),
              ours->second.size());
}

bool Matches(const std::string& filter, const std::string& name) {
  return std::regex_search(name, std::regex(filter, std::regex::extended));
}

}  // namespace

std::string TFigure::Text() const {
  if (Kind == CpuTime) return "CPU time";
  if (Kind == RealTime) return "real time";
  return CounterName;
}

void Compare(const std::string& ours, const std::string& reference, double maxRatio, const TFigure& figure,
             int rounds) {
  Pairs().push_back({ours, reference, maxRatio, figure, rounds, 0, 0, {}});
}

void CompareWithBudget(const std::string& ours, double budgetSeconds, const std::string& budgetName, double maxRatio,
                       const TFigure& figure, int rounds) {
  Pairs().push_back({ours, budgetName, maxRatio, figure, rounds, budgetSeconds * 1e9, 0, {}});
}

void CompareCounters(const std::string& ours, const std::string& oursCounter, const std::string& referenceCounter,
                     const std::string& referenceName, double maxRatio, int rounds) {
  Pairs().push_back({ours, referenceName, maxRatio, TFigure::CounterNamed(oursCounter), rounds, 0, 0, referenceCounter});
}

void CompareCounterWithCeiling(const std::string& ours, const std::string& counter, double ceiling,
                               const std::string& ceilingName, int rounds) {
  Pairs().push_back({ours, ceilingName, 1.0, TFigure::CounterNamed(counter), rounds, 0, ceiling, {}});
}

}  // namespace ostravix::bench

int main(int argc, char** argv) {
  using namespace ostravix::bench;
  ostravix::ConfigureProcessMemoryManager();
  benchmark::Initialize(&argc, argv);
  const std::string filter = benchmark::GetBenchmarkFilter();
  const bool filtered = !(filter.empty() || filter == "." || filter == "all");

  std::vector<const Pair*> chosen;
  std::vector<std::string> paired;
  for (const Pair& p : Pairs()) {
    paired.push_back(p.ours);
    if (!p.Alone()) paired.push_back(p.reference);
    const bool wanted = !filtered || (Matches(filter, p.ours) && (p.Alone() || Matches(filter, p.reference)));
    if (wanted) chosen.push_back(&p);
  }

  RoundReporter reporter;
  if (!filtered) {
    reporter.RunMatching(paired.empty() ? "." : "-" + Only(paired));
  } else if (chosen.empty()) {
    reporter.RunMatching(filter);
  }
  for (const Group& g : Groups(chosen)) {
    // Every other round in the opposite order, so neither member always runs first (on a
    // warm cache, or right after the other's threads went to sleep).
    for (int round = 0; round < g.rounds; ++round) {
      std::vector<std::string> order = g.members;
      if (round % 2 == 1) std::reverse(order.begin(), order.end());
      for (const std::string& member : order) reporter.RunMatching(Only({member}));
    }
  }
  benchmark::Shutdown();

  for (const Pair* p : chosen) Judge(*p, reporter.samples);
  return 0;
}
