/*
 * Reads kernel text files under /proc and the cgroup tree with raw system calls and parses their
 * numbers with from_chars. The memory limit is meminfo's total lowered by every memory limit on
 * the group's path. CPU usage is the difference between two readings of /proc/stat's first line;
 * the previous reading is kept in a static under a mutex.
 */
#include "core/base/system_info.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <charconv>
#include <mutex>
#include <string>

namespace ostravix {
namespace {

// The whole file, read with plain system calls: the health sampler reads these every
// second, and on the idle server a file stream's setting up (its locale, its buffer) cost
// more than the kernel's making of the text.
std::string ReadProcFile(const char* path) {
  std::string text;
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char block[4096];
  for (;;) {
    const ssize_t n = read(fd, block, sizeof block);
    // An interrupted read is retried; an error or end of file ends the loop, keeping what was read
    // so far.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(block, size_t(n));
  }
  close(fd);
  return text;
}

std::string_view SkipSpaces(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// Reads one unsigned number at the start of s and removes it; false when there is none.
bool TakeNumber(std::string_view& s, uint64_t& value) {
  s = SkipSpaces(s);
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc()) return false;
  s.remove_prefix(static_cast<size_t>(end - s.data()));
  return true;
}

}  // namespace

int GetProcessorCount() {
  const long count = sysconf(_SC_NPROCESSORS_ONLN);
  return count > 0 ? static_cast<int>(count) : 1;
}

int64_t ParseMemInfoValue(std::string_view memInfo, std::string_view key) {
  size_t lineStart = 0;
  while (lineStart < memInfo.size()) {
    size_t lineEnd = memInfo.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = memInfo.size();
    std::string_view line = memInfo.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 1;
    // A line matches only as the key followed at once by a colon, so "MemTotal" does not match
    // "MemTotalX:".
    if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ':') {
      continue;
    }
    line.remove_prefix(key.size() + 1);
    uint64_t value = 0;
    if (!TakeNumber(line, value)) return -1;
    // A "kB" unit scales by 1024, so "MemTotal:  16384 kB" gives 16777216; a value with no unit is
    // taken as it is.
    const bool kiloBytes = SkipSpaces(line).starts_with("kB");
    return static_cast<int64_t>(kiloBytes ? value * 1024 : value);
  }
  return -1;
}

int64_t GetTotalPhysicalMemory() {
  const int64_t total = ParseMemInfoValue(ReadProcFile("/proc/meminfo"), "MemTotal");
  return total > 0 ? total : 0;
}

namespace {

// The lowest limit of a group's file and of its ancestors' up to the hierarchy's root; -1
// for none ("max", or no file).
int64_t GroupLimit(const std::string& Mount, std::string_view Group, const char* File) {
  int64_t lowest = -1;
  for (std::string path(Group);;) {
    while (!path.empty() && path.back() == '/') path.pop_back();
    std::string text = ReadProcFile((Mount + path + "/" + File).c_str());
    std::string_view value = text;
    uint64_t limit = 0;
    // "max" fails to parse, and zero or a value beyond the int64 range is ignored, so such a level
    // adds no limit.
    if (TakeNumber(value, limit) && limit > 0 && limit <= uint64_t(INT64_MAX)) {
      lowest = lowest < 0 ? int64_t(limit) : std::min(lowest, int64_t(limit));
    }
    // The walk ends after the empty path (the hierarchy's root) is read; otherwise the last
    // component is cut, so /a/b is followed by /a, then the root.
    if (path.empty()) return lowest;
    const size_t slash = path.rfind('/');
    path.erase(slash == std::string::npos ? 0 : slash);
  }
}

}  // namespace

int64_t GetMemoryLimit(std::string_view Root) {
  const std::string root(Root);
  // The machine's total bounds the result; without it 0 is returned, even where a group has a
  // limit.
  int64_t limit = ParseMemInfoValue(ReadProcFile((root + "/proc/meminfo").c_str()), "MemTotal");
  if (limit <= 0) return 0;
  // "hierarchy:controllers:path" a line; v2's is "0::path", v1's memory line names it.
  const std::string groups = ReadProcFile((root + "/proc/self/cgroup").c_str());
  for (size_t start = 0; start < groups.size();) {
    const size_t end = std::min(groups.find('\n', start), groups.size());
    const std::string_view line = std::string_view(groups).substr(start, end - start);
    start = end + 1;
    // A line needs two colons; the controllers lie between them and the group path follows the
    // second.
    const size_t first = line.find(':'), second = line.find(':', first + 1);
    if (first == std::string_view::npos || second == std::string_view::npos) continue;
    const std::string_view controllers = line.substr(first + 1, second - first - 1);
    const std::string_view path = line.substr(second + 1);
    int64_t group = -1;
    if (controllers.empty()) {
      group = GroupLimit(root + "/sys/fs/cgroup", path, "memory.max");
    } else if (("," + std::string(controllers) + ",").find(",memory,") != std::string::npos) {
      group = GroupLimit(root + "/sys/fs/cgroup/memory", path, "memory.limit_in_bytes");
    }
    // Only a positive group limit can lower the total, so the smallest limit found wins.
    if (group > 0) limit = std::min(limit, group);
  }
  return limit;
}

int64_t GetUsedPhysicalMemory() {
  const std::string memInfo = ReadProcFile("/proc/meminfo");
  const int64_t total = ParseMemInfoValue(memInfo, "MemTotal");
  const int64_t available = ParseMemInfoValue(memInfo, "MemAvailable");
  if (total <= 0 || available < 0 || available > total) return 0;
  return total - available;
}

int64_t GetProcessWorkingSetSize() {
  const std::string text = ReadProcFile("/proc/self/statm");
  std::string_view statm = text;
  uint64_t sizePages = 0;
  uint64_t residentPages = 0;
  // statm gives the total size in pages, then the resident pages; only the second is used, scaled
  // by the page size.
  if (!TakeNumber(statm, sizePages) || !TakeNumber(statm, residentPages)) return 0;
  const long pageSize = sysconf(_SC_PAGESIZE);
  return pageSize > 0 ? static_cast<int64_t>(residentPages) * pageSize : 0;
}

bool ParseCPUTimes(std::string_view stat, TCPUTimes& times) {
  if (!stat.starts_with("cpu ")) return false;
  stat.remove_prefix(4);
  // user nice system idle iowait irq softirq steal (guest and guest_nice are in user).
  uint64_t values[8] = {};
  int count = 0;
  while (count < 8 && TakeNumber(stat, values[count])) ++count;
  // User, nice, system and idle are required; later fields may be missing, stay zero and are not
  // summed.
  if (count < 4) return false;
  times.Idle = values[3] + values[4];
  times.Total = 0;
  for (int i = 0; i < count; ++i) times.Total += values[i];
  return true;
}

int CPUUsagePercent(const TCPUTimes& before, const TCPUTimes& after) {
  if (after.Total <= before.Total) return 0;
  const uint64_t total = after.Total - before.Total;
  const uint64_t idle = after.Idle >= before.Idle ? after.Idle - before.Idle : 0;
  // Total 200 ticks with 50 idle gives (200 - 50) * 100 / 200 = 75.
  if (idle >= total) return 0;
  return static_cast<int>((total - idle) * 100 / total);
}

int GetGlobalCPUUsage() {
  static std::mutex lock;
  static TCPUTimes previous;
  TCPUTimes now;
  if (!ParseCPUTimes(ReadProcFile("/proc/stat"), now)) return 0;
  // The file is read before the lock is taken; a caller whose reading is older than the stored one
  // gets 0 from the check on totals.
  std::lock_guard guard(lock);
  const int usage = CPUUsagePercent(previous, now);
  previous = now;
  return usage;
}

}  // namespace ostravix
