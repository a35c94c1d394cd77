/*
 * Tests the statistics a load run reports: latency samples given in microseconds and read back as
 * milliseconds, CPU ticks and status values parsed from /proc text, CPU use worked out from two
 * process samples, and the JSON summary and progress line built from a TLoadSummary. The summary
 * tests fill every field by hand and check the exact text, so they also pin down the order of
 * keys, their rounding, and which blocks are left out when there is no server pid or its samples
 * could not be read.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include <vector>

#include "tools/peer/peer_discover.h"
#include "tools/peer/peer_load_stats.h"

namespace ostravix::peer {
namespace {

// Add takes microseconds, while PercentileMs and MaxMs answer in milliseconds, so 7000 comes back
// as 7.
TLatencySamples SamplesOf(const std::vector<uint64_t>& Micros) {
  TLatencySamples s;
  for (uint64_t m : Micros) s.Add(m);
  return s;
}

// Nearest rank takes the sample at ceil(P/100 × count) in sorted order. For {1,2,3,4} ms at p75,
// ceil(3) is the 3rd sample, 3 ms. For two samples, p50 gives rank 1 (1 ms) and p51 gives rank
// ceil(1.02) = 2 (2 ms). With no samples the answer is 0.
TEST(LatencySamples, PercentilesTakeTheNearestRank) {
  struct TCase {
    std::vector<uint64_t> Micros;
    double P;
    double Ms;
  };
  std::vector<uint64_t> hundred;
  // The samples go in largest first, so a percentile is right only if the samples are sorted
  // before they are ranked. p99.5 of the hundred rounds up to rank 100, which is 100 ms.
  for (uint64_t i = 100; i >= 1; --i) hundred.push_back(i * 1000);  // 100 ms down to 1 ms
  const std::vector<TCase> cases = {
      {{}, 50, 0},
      {{7000}, 50, 7},
      {{7000}, 99, 7},
      {{1000, 2000}, 50, 1},
      {{1000, 2000}, 51, 2},
      {{3000, 1000, 2000, 4000}, 50, 2},
      {{3000, 1000, 2000, 4000}, 75, 3},
      {{3000, 1000, 2000, 4000}, 100, 4},
      {hundred, 50, 50},
      {hundred, 99, 99},
      {hundred, 99.5, 100},
      {{1500}, 1, 1.5},
  };
  for (const TCase& c : cases) {
    TLatencySamples s = SamplesOf(c.Micros);
    EXPECT_DOUBLE_EQ(s.PercentileMs(c.P), c.Ms) << c.Micros.size() << " samples, p" << c.P;
  }
}

TEST(LatencySamples, MaxAndMergeSeeEverySample) {
  TLatencySamples a = SamplesOf({5000, 1000});
  EXPECT_DOUBLE_EQ(a.MaxMs(), 5);
  const TLatencySamples b = SamplesOf({9000, 2000});
  a.Merge(b);  // after a sort: the merged samples must be sorted again
  EXPECT_EQ(a.Count(), 4u);
  EXPECT_DOUBLE_EQ(a.MaxMs(), 9);
  // The merged set sorts to {1,2,5,9} ms, and p50 is rank 2, which is 2 ms.
  EXPECT_DOUBLE_EQ(a.PercentileMs(50), 2);
  EXPECT_DOUBLE_EQ(TLatencySamples().MaxMs(), 0);
}

// In the tail, the fields after the closing parenthesis run state (3), then 1 to 10 (4 to 13),
// then 250 (14) and 31 (15), so the ticks are 250 + 31 = 281. The second case passes only because
// the fields are counted from the last ')', not from the first. A truncated line, a line with no
// parentheses, a negative tick count and an empty line are all refused.
TEST(ProcFiles, StatTicksAreUtimePlusStimeCountedAfterTheName) {
  struct TCase {
    std::string Stat;
    bool Ok;
    uint64_t Ticks;
  };
  const std::string tail = " S 1 2 3 4 5 6 7 8 9 10 250 31 12 13 20 0 9 0\n";
  const std::vector<TCase> cases = {
      {"42 (ostravix)" + tail, true, 281},
      {"42 (a) b (c d)" + tail, true, 281},  // a name with spaces and parentheses
      {"42 (ostravix) S 1 2 3", false, 0},
      {"42 ostravix S 1 2 3 4 5 6 7 8 9 10 250 31", false, 0},
      {"42 (x) S 1 2 3 4 5 6 7 8 9 10 -5 31 1", false, 0},
      {"", false, 0},
  };
  for (const TCase& c : cases) {
    uint64_t ticks = 0;
    EXPECT_EQ(ParseProcStatTicks(c.Stat, ticks), c.Ok) << c.Stat;
    if (c.Ok) {
      EXPECT_EQ(ticks, c.Ticks) << c.Stat;
    }
  }
}

// The value after the key is read past tabs and spaces, and the "kB" unit is ignored. A key with
// no number after it fails, just as a key that is absent does.
TEST(ProcFiles, StatusValuesAreFoundByTheirKey) {
  const std::string status = "Name:\tostravix\nVmPeak:\t  99 kB\nVmRSS:\t   51234 kB\nThreads:\t17\n";
  uint64_t v = 0;
  EXPECT_TRUE(ParseProcStatusValue(status, "VmRSS:", v));
  EXPECT_EQ(v, 51234u);
  EXPECT_TRUE(ParseProcStatusValue(status, "Threads:", v));
  EXPECT_EQ(v, 17u);
  EXPECT_FALSE(ParseProcStatusValue(status, "VmSwap:", v));
  EXPECT_FALSE(ParseProcStatusValue("VmRSS:\n", "VmRSS:", v));
}

// This reads the real /proc entry of the test process, which has at least stdin, stdout and stderr
// open. The second pid is above the Linux pid limit, so no process has it.
TEST(ProcFiles, SamplesThisProcessAndNotAMissingOne) {
  const TProcessSample self = SampleProcess(int32_t(getpid()));
  ASSERT_TRUE(self.Valid);
  EXPECT_GT(self.RssKb, 0u);
  EXPECT_GE(self.Fds, 3);
  EXPECT_GE(self.Threads, 1);
  EXPECT_FALSE(SampleProcess(0x7ffffff0).Valid);
}

// At 100 ticks a second, 150 ticks are 1.5 s of CPU over 2 s of wall time, which is 75%. 400 ticks
// are 4 s, which is 200%. Zero wall time or an unreadable sample gives 0.
TEST(ProcFiles, CpuPercentIsOfOneCoreOverTheWallTime) {
  TProcessSample start, end;
  start.Valid = end.Valid = true;
  start.CpuTicks = 1000;
  end.CpuTicks = 1150;
  EXPECT_DOUBLE_EQ(CpuPercentOfOneCore(start, end, 2.0, 100), 75.0);
  end.CpuTicks = 1400;
  EXPECT_DOUBLE_EQ(CpuPercentOfOneCore(start, end, 2.0, 100), 200.0);  // two cores busy
  EXPECT_DOUBLE_EQ(CpuPercentOfOneCore(start, end, 0, 100), 0);
  EXPECT_DOUBLE_EQ(CpuSecondsBetween(start, end, 100), 4.0);
  end.Valid = false;
  EXPECT_DOUBLE_EQ(CpuPercentOfOneCore(start, end, 2.0, 100), 0);
  EXPECT_DOUBLE_EQ(CpuSecondsBetween(start, end, 100), 0);
}

// Seconds are rounded to three decimals (12.34567 becomes 12.346) and p50 to two (3.21049 becomes
// 3.21). With no ServerPid set, server_process is left out entirely.
TEST(LoadSummary, CarriesEveryFigureAndTheServerProcessOnlyWithAPid) {
  TLoadSummary s;
  s.Seconds = 12.34567;
  s.Connections = 2;
  s.Sessions = 6;
  s.Fps = 2.5;
  s.FramesInLoop = 40;
  s.FramesSent = 150;
  s.FramesAnswered = 148;
  s.FramesFailed = 1;
  s.FramesUnanswered = 2;
  s.SessionsRefused = 0;
  s.Answers = {{"sidOK", 147}, {"sidErrorSessionError", 1}};
  s.P50Ms = 3.21049;
  s.P99Ms = 9.5;
  s.MaxMs = 20;
  s.Servers = {{"10.0.0.2", 8610, 1, 3, 75, 74}, {"10.0.0.3", 8610, 1, 3, 75, 74}};
  const nlohmann::json j = nlohmann::json::parse(FormatLoadSummary(s));
  EXPECT_EQ(j["command"], "load-summary");
  EXPECT_DOUBLE_EQ(j["seconds"].get<double>(), 12.346);
  EXPECT_EQ(j["connections"], 2);
  EXPECT_EQ(j["sessions"], 6);
  EXPECT_DOUBLE_EQ(j["fps"].get<double>(), 2.5);
  EXPECT_EQ(j["frames_in_loop"], 40);
  EXPECT_EQ(j["frames_sent"], 150);
  EXPECT_EQ(j["frames_answered"], 148);
  EXPECT_EQ(j["answers"]["sidOK"], 147);
  EXPECT_EQ(j["answers"]["sidErrorSessionError"], 1);
  EXPECT_EQ(j["frames_failed"], 1);
  EXPECT_EQ(j["frames_unanswered"], 2);
  EXPECT_EQ(j["sessions_refused"], 0);
  EXPECT_DOUBLE_EQ(j["latency_ms"]["p50"].get<double>(), 3.21);
  EXPECT_DOUBLE_EQ(j["latency_ms"]["p99"].get<double>(), 9.5);
  EXPECT_DOUBLE_EQ(j["latency_ms"]["max"].get<double>(), 20);
  ASSERT_EQ(j["servers"].size(), 2u);
  EXPECT_EQ(j["servers"][1]["host"], "10.0.0.3");
  EXPECT_EQ(j["servers"][1]["sessions"], 3);
  EXPECT_EQ(j["servers"][1]["frames_answered"], 74);
  EXPECT_FALSE(j.contains("server_process"));
  EXPECT_EQ(j["exit"], 0);

  // With a pid, server_process appears, and cpu_percent is rounded to one decimal, so 66.666
  // becomes 66.7.
  s.ServerPid = 77;
  s.Start = {true, 100, 50000, 12, 9};
  s.End = {true, 300, 52000, 13, 9};
  s.CpuPercent = 66.666;
  const nlohmann::json p = nlohmann::json::parse(FormatLoadSummary(s))["server_process"];
  EXPECT_EQ(p["pid"], 77);
  EXPECT_EQ(p["readable"], true);
  EXPECT_DOUBLE_EQ(p["cpu_percent"].get<double>(), 66.7);
  EXPECT_EQ(p["rss_kb"]["start"], 50000);
  EXPECT_EQ(p["rss_kb"]["end"], 52000);
  EXPECT_EQ(p["fds"]["end"], 13);
  EXPECT_EQ(p["threads"]["start"], 9);

  // If either sample cannot be read, only pid and readable remain; the rss, fds and threads pairs
  // are dropped.
  s.End.Valid = false;  // the server went away
  const nlohmann::json gone = nlohmann::json::parse(FormatLoadSummary(s))["server_process"];
  EXPECT_EQ(gone["readable"], false);
  EXPECT_FALSE(gone.contains("rss_kb"));
}

// Compares the whole text, so the order of keys and the defaults, such as frames_failed 0, are
// part of the format.
TEST(LoadSummary, MeasuredWindowIsAlwaysThereAndItsServerCpuOnlyWithReadableSamples) {
  TLoadSummary s;
  s.Seconds = 10.5;
  s.Connections = 1;
  s.Sessions = 2;
  s.Fps = 5;
  s.Lockstep = true;
  s.FramesInLoop = 3;
  s.FramesSent = 100;
  s.FramesAnswered = 99;
  s.FramesUnanswered = 1;
  s.Answers = {{"sidOK", 99}};
  s.P50Ms = 1.5;
  s.P99Ms = 2.25;
  s.MaxMs = 3;
  s.Servers = {{"127.0.0.1", 8610, 1, 2, 100, 99}};
  // The measured window's seconds print rounded, so 8.0004 becomes 8.0. server_cpu_seconds is
  // added only once a pid and two readable samples exist.
  s.Measured = {8.0004, 80, 79, 7.71};
  const std::string head =
      R"({"command":"load-summary","seconds":10.5,"connections":1,"sessions":2,"fps":5.0,"lockstep":true,)"
      R"("frames_in_loop":3,)"
      R"("frames_sent":100,"frames_answered":99,"answers":{"sidOK":99},"frames_failed":0,"frames_unanswered":1,)"
      R"("sessions_refused":0,"latency_ms":{"p50":1.5,"p99":2.25,"max":3.0},"servers":[{"host":"127.0.0.1",)"
      R"("port":8610,"connections":1,"sessions":2,"frames_sent":100,"frames_answered":99}],)";
  EXPECT_EQ(FormatLoadSummary(s),
            head + R"("measured":{"seconds":8.0,"frames_sent":80,"frames_answered":79},"exit":0})");

  s.ServerPid = 77;
  s.Start = {true, 100, 50000, 12, 9};
  s.End = {true, 871, 52000, 13, 9};
  s.CpuPercent = 96.375;
  EXPECT_EQ(FormatLoadSummary(s),
            head + R"("measured":{"seconds":8.0,"frames_sent":80,"frames_answered":79,"server_cpu_seconds":7.71},)"
                   R"("server_process":{"pid":77,"readable":true,"cpu_percent":96.4,"rss_kb":{"start":50000,)"
                   R"("end":52000},"fds":{"start":12,"end":13},"threads":{"start":9,"end":9}},"exit":0})");

  s.End.Valid = false;  // the server went away
  EXPECT_EQ(FormatLoadSummary(s),
            head + R"("measured":{"seconds":8.0,"frames_sent":80,"frames_answered":79},)"
                   R"("server_process":{"pid":77,"readable":false},"exit":0})");
}

// Both the time and p99 are given to one decimal: 12.04 becomes 12.0 and 11.24 becomes 11.2.
TEST(LoadSummary, ProgressLineNamesSentAnsweredAndP99) {
  EXPECT_EQ(FormatLoadProgress(12.04, 3840, 3838, 11.24), "load: 12.0 s sent 3840 answered 3838 p99 11.2 ms");
}

// Connection k goes to server index k mod the server count, so 5 connections over 3 servers give
// 0,1,2,0,1. Zero servers give no assignments at all.
TEST(LoadSpread, ConnectionsGoRoundRobinFromTheLeastLoaded) {
  EXPECT_EQ(SpreadConnections(3, 3), (std::vector<size_t>{0, 1, 2}));
  EXPECT_EQ(SpreadConnections(3, 5), (std::vector<size_t>{0, 1, 2, 0, 1}));
  EXPECT_EQ(SpreadConnections(2, 1), (std::vector<size_t>{0}));
  EXPECT_TRUE(SpreadConnections(0, 4).empty());
}

}  // namespace
}  // namespace ostravix::peer
