// System figures for the health reports and the default thread counts, read from /proc.
#pragma once

#include <cstdint>
#include <string_view>

namespace ostravix {

// The number of logical processors online; at least 1.
int GetProcessorCount();

// Physical memory in bytes: total, and total minus available. 0 when unreadable.
int64_t GetTotalPhysicalMemory();
int64_t GetUsedPhysicalMemory();

// The memory this process may take, in bytes: the machine's (MemTotal), or less where its
// control group is held to less (cgroup v2 "memory.max", v1 "memory.limit_in_bytes", of
// its own group and of every group above it). 0 when unreadable. Root is put before every
// path read (/proc, /sys), for tests.
int64_t GetMemoryLimit(std::string_view Root = "");

// The resident set of this process in bytes; 0 when unreadable.
int64_t GetProcessWorkingSetSize();

// System-wide CPU usage in percent since the previous call (the first call measures
// since the system started). Thread-safe; 0 when /proc/stat is unreadable.
int GetGlobalCPUUsage();

// The parsing steps, open for tests.
struct TCPUTimes {
  uint64_t Idle = 0;   // idle and waiting for I/O
  uint64_t Total = 0;  // every state but guest time, which user time already holds
};
// The value of a "Key:   123 kB" line of /proc/meminfo in bytes; -1 when absent.
int64_t ParseMemInfoValue(std::string_view memInfo, std::string_view key);
// The first ("cpu ") line of /proc/stat; false when it cannot be read.
bool ParseCPUTimes(std::string_view stat, TCPUTimes& times);
// Busy share of the time between two readings, 0 to 100.
int CPUUsagePercent(const TCPUTimes& before, const TCPUTimes& after);

}  // namespace ostravix
