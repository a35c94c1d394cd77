// What a load run measures and how it is reported: answer latencies with their
// percentiles, the server process's figures from /proc, the JSON summary and the progress
// line.
//
//   {"command":"load-summary","seconds":10.0,"connections":8,"sessions":64,"fps":5,
//    "lockstep":false,"frames_in_loop":250,"frames_sent":3200,"frames_answered":3200,"answers":{"sidOK":3200},
//    "frames_failed":0,"frames_unanswered":0,"sessions_refused":0,
//    "latency_ms":{"p50":4.1,"p99":12.3,"max":20.5},
//    "servers":[{"host":"127.0.0.1","port":8610,"connections":8,"sessions":64,
//                "frames_sent":3200,"frames_answered":3200}],
//    "measured":{"seconds":8.1,"frames_sent":2560,"frames_answered":2560,
//                "server_cpu_seconds":7.71},
//    "server_process":{"pid":123,"readable":true,"cpu_percent":95.2,
//                      "rss_kb":{"start":..,"end":..},"fds":{"start":..,"end":..},
//                      "threads":{"start":..,"end":..}},
//    "exit":0}
//
// "seconds" is the whole run; the other counts and the latencies cover the whole flow.
// "measured" is the window that opens --warmup seconds after the flow starts (with no
// warm-up, as it starts) and closes once every connection has drained its answers: its
// frames were sent, or answered, inside it. "server_process" appears only with
// --server-pid, and "server_cpu_seconds" (utime + stime over the window) only with it
// and both samples read; the server is sampled at the window's two ends, so "cpu_percent"
// (of one core) and the "start"/"end" figures are the window's too.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ostravix::peer {

// Latencies in microseconds; percentiles by nearest rank (the smallest sample with at
// least P per cent of the samples at or below it).
class TLatencySamples {
public:
  void Add(uint64_t Micros) {
    samples_.push_back(Micros);
    sorted_ = false;
  }
  void Merge(const TLatencySamples& Other);
  size_t Count() const { return samples_.size(); }
  // 0 < P <= 100; 0 when there are no samples.
  double PercentileMs(double P);
  double MaxMs();

private:
  void Sort();

  std::vector<uint64_t> samples_;
  bool sorted_ = true;
};

// The server process at one moment, from /proc/<pid>.
struct TProcessSample {
  bool Valid = false;
  uint64_t CpuTicks = 0;  // utime + stime, in clock ticks
  uint64_t RssKb = 0;
  int64_t Fds = 0;
  int64_t Threads = 0;
};

// utime + stime (fields 14 and 15) of a /proc/<pid>/stat line; false when malformed. The
// name field may hold spaces and parentheses, so fields count from its last ')'.
bool ParseProcStatTicks(std::string_view Stat, uint64_t& Ticks);
// The number after Key ("VmRSS:", "Threads:") in a /proc/<pid>/status text; false when
// absent.
bool ParseProcStatusValue(std::string_view Status, std::string_view Key, uint64_t& Value);
// Reads /proc/<Pid>; Valid is false when the process cannot be read.
TProcessSample SampleProcess(int32_t Pid);
// The CPU time between two samples, in seconds; 0 unless both are valid.
double CpuSecondsBetween(const TProcessSample& Start, const TProcessSample& End, long TicksPerSecond);
// The CPU time between two samples as per cent of one core over Seconds of wall time.
double CpuPercentOfOneCore(const TProcessSample& Start, const TProcessSample& End, double Seconds,
                           long TicksPerSecond);

struct TLoadServerTally {
  std::string Host;
  uint16_t Port = 0;
  uint64_t Connections = 0;
  uint64_t Sessions = 0;  // created
  uint64_t FramesSent = 0;
  uint64_t FramesAnswered = 0;
};

// The measured window: its length and the frames sent and answered inside it.
struct TLoadWindow {
  double Seconds = 0;
  uint64_t FramesSent = 0;
  uint64_t FramesAnswered = 0;
  double ServerCpuSeconds = 0;  // shown when the server's samples are
};

struct TLoadSummary {
  double Seconds = 0;  // the whole run, from the first connection to the last deletion
  int32_t Connections = 0;
  int32_t Sessions = 0;  // asked for: connections x sessions per connection
  double Fps = 0;
  bool Lockstep = false;  // each session's frames each after the last one's answer
  uint64_t FramesInLoop = 0;
  uint64_t FramesSent = 0;
  uint64_t FramesAnswered = 0;
  uint64_t FramesFailed = 0;      // answers other than sidOK/seOK (IsAnalysedAnswer)
  uint64_t FramesUnanswered = 0;  // no answer by the end: replaced by a newer frame or lost; in lockstep lost
  uint64_t SessionsRefused = 0;
  std::map<std::string, uint64_t> Answers;  // by ResponseCode
  double P50Ms = 0, P99Ms = 0, MaxMs = 0;
  std::vector<TLoadServerTally> Servers;
  TLoadWindow Measured;
  int32_t ServerPid = 0;
  TProcessSample Start, End;  // at the measured window's ends
  double CpuPercent = 0;
  int ExitCode = 0;
};

std::string FormatLoadSummary(const TLoadSummary& Summary);
// "load: 12.0 s sent 3840 answered 3838 p99 11.2 ms" (the run's counts; the p99 of the
// answers since the last line)
std::string FormatLoadProgress(double T, uint64_t Sent, uint64_t Answered, double P99Ms);

}  // namespace ostravix::peer
