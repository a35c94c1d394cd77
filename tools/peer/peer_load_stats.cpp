/*
 * Turns raw measurements into the load report's figures. Latency samples stay unsorted while they
 * are added and are sorted once, on the first percentile or maximum asked for, until new samples
 * arrive. Text from /proc/<pid>/stat, /status and /fd becomes a TProcessSample, and two samples
 * give CPU seconds and a per cent of one core. The summary is written as one compact JSON line
 * with its keys in a fixed order, and progress as one short text line.
 */
#include "tools/peer/peer_load_stats.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

namespace ostravix::peer {
namespace {

using nlohmann::ordered_json;

// Rounds to three decimals: 4.12345 becomes 4123.45, then 4123, then 4.123.
double Round3(double v) { return std::round(v * 1000.0) / 1000.0; }

// Reads the whole file as bytes. A path that cannot be opened gives an empty string, and the
// parsers below then return false for it: no ')' for the stat text, and no key for the status
// text.
std::string ReadFile(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Only an unsigned decimal that fills the whole text is accepted. "1234 kB", "", "-5" and a value
// too large for uint64_t all fail.
bool ParseUnsigned(std::string_view Text, uint64_t& Value) {
  const auto [end, ec] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  return ec == std::errc() && end == Text.data() + Text.size();
}

ordered_json StartEnd(uint64_t Start, uint64_t End) { return {{"start", Start}, {"end", End}}; }

}  // namespace

// Two sorted runs joined end to end need not be sorted. So after a merge only an empty result
// counts as sorted, and the next percentile sorts everything again.
void TLatencySamples::Merge(const TLatencySamples& Other) {
  samples_.insert(samples_.end(), Other.samples_.begin(), Other.samples_.end());
  sorted_ = samples_.empty();
}

void TLatencySamples::Sort() {
  if (!sorted_) std::sort(samples_.begin(), samples_.end());
  sorted_ = true;
}

// Nearest rank: with 10 samples, P = 99 gives rank ceil(9.9) = 10, index 9, the largest; P = 50
// gives rank 5, index 4. The clamp keeps a rank of 0 at the first sample and one past the end at
// the last. Values are stored in microseconds, hence the division by 1000.
double TLatencySamples::PercentileMs(double P) {
  if (samples_.empty()) return 0;
  Sort();
  const double rank = std::ceil(P / 100.0 * static_cast<double>(samples_.size()));
  const size_t index = static_cast<size_t>(std::clamp(rank, 1.0, static_cast<double>(samples_.size()))) - 1;
  return static_cast<double>(samples_[index]) / 1000.0;
}

double TLatencySamples::MaxMs() {
  if (samples_.empty()) return 0;
  Sort();
  return static_cast<double>(samples_.back()) / 1000.0;
}

bool ParseProcStatTicks(std::string_view Stat, uint64_t& Ticks) {
  const size_t close = Stat.rfind(')');
  if (close == std::string_view::npos) return false;
  // After the name: field 3 (state) is token 0, so utime (14) is token 11, stime (15) 12.
  std::string_view rest = Stat.substr(close + 1);
  uint64_t utime = 0, stime = 0;
  // Walks tokens 0 to 12 after the name. Each token skips leading spaces and ends at a space or a
  // line end. Only tokens 11 and 12 are parsed, and a line that runs out of tokens first returns
  // false.
  for (int token = 0; token <= 12; ++token) {
    const size_t begin = rest.find_first_not_of(' ');
    if (begin == std::string_view::npos) return false;
    rest.remove_prefix(begin);
    // find_first_of gives npos for the last token on the line, so the min limits it to what is
    // left.
    const size_t end = std::min(rest.find_first_of(" \n"), rest.size());
    const std::string_view field = rest.substr(0, end);
    if (token == 11 && !ParseUnsigned(field, utime)) return false;
    if (token == 12 && !ParseUnsigned(field, stime)) return false;
    rest.remove_prefix(end);
  }
  Ticks = utime + stime;
  return true;
}

// Works line by line and matches Key only at the start of a line. The first matching line decides:
// a missing or non-numeric value returns false without looking at later lines. "VmRSS:\t  1234 kB"
// yields 1234.
bool ParseProcStatusValue(std::string_view Status, std::string_view Key, uint64_t& Value) {
  size_t at = 0;
  while (at < Status.size()) {
    const size_t end = std::min(Status.find('\n', at), Status.size());
    std::string_view line = Status.substr(at, end - at);
    // After the last line, at moves past the text's size and the loop ends.
    at = end + 1;
    if (!line.starts_with(Key)) continue;
    line.remove_prefix(Key.size());
    const size_t begin = line.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return false;
    line.remove_prefix(begin);
    return ParseUnsigned(line.substr(0, std::min(line.find_first_of(" \t"), line.size())), Value);
  }
  return false;
}

// Valid is set only after all three reads and the fd count succeed. A sample that fails part way
// may still hold CpuTicks or Fds, but every user here checks Valid first.
TProcessSample SampleProcess(int32_t Pid) {
  TProcessSample s;
  const std::string folder = "/proc/" + std::to_string(Pid);
  uint64_t rss = 0, threads = 0;
  const std::string status = ReadFile(folder + "/status");
  if (!ParseProcStatTicks(ReadFile(folder + "/stat"), s.CpuTicks) || !ParseProcStatusValue(status, "VmRSS:", rss) ||
      !ParseProcStatusValue(status, "Threads:", threads)) {
    return s;
  }
  std::error_code ec;
  // Counts the entries of /proc/<pid>/fd, one per open descriptor. An error while opening or
  // stepping through the folder leaves the sample invalid.
  for (std::filesystem::directory_iterator it(folder + "/fd", ec), end; !ec && it != end; it.increment(ec)) ++s.Fds;
  if (ec) return s;
  s.RssKb = rss;
  s.Threads = static_cast<int64_t>(threads);
  s.Valid = true;
  return s;
}

double CpuSecondsBetween(const TProcessSample& Start, const TProcessSample& End, long TicksPerSecond) {
  // When End is below Start, the result is 0 instead of a huge unsigned difference.
  if (!Start.Valid || !End.Valid || TicksPerSecond <= 0 || End.CpuTicks < Start.CpuTicks) return 0;
  return static_cast<double>(End.CpuTicks - Start.CpuTicks) / static_cast<double>(TicksPerSecond);
}

// Example: 7.71 CPU seconds over 8.1 s of wall time gives 95.2. With several cores busy the figure
// can pass 100.
double CpuPercentOfOneCore(const TProcessSample& Start, const TProcessSample& End, double Seconds,
                           long TicksPerSecond) {
  if (Seconds <= 0) return 0;
  return CpuSecondsBetween(Start, End, TicksPerSecond) / Seconds * 100.0;
}

std::string FormatLoadSummary(const TLoadSummary& s) {
  ordered_json servers = ordered_json::array();
  for (const TLoadServerTally& t : s.Servers) {
    servers.push_back({{"host", t.Host},
                       {"port", t.Port},
                       {"connections", t.Connections},
                       {"sessions", t.Sessions},
                       {"frames_sent", t.FramesSent},
                       {"frames_answered", t.FramesAnswered}});
  }
  // ordered_json keeps insertion order, so the keys come out in the order written here.
  ordered_json j = {{"command", "load-summary"},
                    {"seconds", Round3(s.Seconds)},
                    {"connections", s.Connections},
                    {"sessions", s.Sessions},
                    {"fps", s.Fps},
                    {"lockstep", s.Lockstep},
                    {"frames_in_loop", s.FramesInLoop},
                    {"frames_sent", s.FramesSent},
                    {"frames_answered", s.FramesAnswered},
                    {"answers", s.Answers},
                    {"frames_failed", s.FramesFailed},
                    {"frames_unanswered", s.FramesUnanswered},
                    {"sessions_refused", s.SessionsRefused},
                    {"latency_ms", {{"p50", Round3(s.P50Ms)}, {"p99", Round3(s.P99Ms)}, {"max", Round3(s.MaxMs)}}},
                    {"servers", servers}};
  // The CPU seconds, per cent and start/end figures are shown only when a pid was given and both
  // window samples were read; "readable" tells which of the two cases applies.
  const bool sampled = s.ServerPid != 0 && s.Start.Valid && s.End.Valid;
  ordered_json measured = {{"seconds", Round3(s.Measured.Seconds)},
                           {"frames_sent", s.Measured.FramesSent},
                           {"frames_answered", s.Measured.FramesAnswered}};
  if (sampled) measured["server_cpu_seconds"] = Round3(s.Measured.ServerCpuSeconds);
  j["measured"] = measured;
  if (s.ServerPid != 0) {
    ordered_json p = {{"pid", s.ServerPid}, {"readable", sampled}};
    if (sampled) {
      // Rounded to one decimal, unlike the three used for the other figures.
      p["cpu_percent"] = std::round(s.CpuPercent * 10.0) / 10.0;
      p["rss_kb"] = StartEnd(s.Start.RssKb, s.End.RssKb);
      p["fds"] = StartEnd(uint64_t(s.Start.Fds), uint64_t(s.End.Fds));
      p["threads"] = StartEnd(uint64_t(s.Start.Threads), uint64_t(s.End.Threads));
    }
    j["server_process"] = p;
  }
  j["exit"] = s.ExitCode;
  // An indent of -1 gives a single line. The replace handler substitutes invalid UTF-8, for
  // example in a host name, where dump would otherwise throw.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string FormatLoadProgress(double T, uint64_t Sent, uint64_t Answered, double P99Ms) {
  // snprintf cuts the line at 159 characters plus the terminator. The std::string is built from
  // the buffer when it is returned.
  char line[160];
  std::snprintf(line, sizeof line, "load: %.1f s sent %llu answered %llu p99 %.1f ms", T,
                static_cast<unsigned long long>(Sent), static_cast<unsigned long long>(Answered), P99Ms);
  return line;
}

}  // namespace ostravix::peer
