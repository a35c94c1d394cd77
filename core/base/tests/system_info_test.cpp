/*
 * Tests the system figures read from Linux text files. Meminfo values are turned from kB into
 * bytes, and CPU usage is the busy share of time between two cpu lines. The memory limit is the
 * smallest of the machine's total and the cgroup v1 or v2 limits found under a root folder given
 * in place of /. A last test checks the live figures against each other.
 */
#include "core/base/system_info.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

using namespace ostravix;

namespace {

TEST(SystemInfoTest, ReadsMemInfoValuesInBytes) {
  const char* memInfo =
      "MemTotal:       16318480 kB\n"
      "MemFree:         1048576 kB\n"
      "MemAvailable:    8159240 kB\n"
      "HugePages_Total:       0\n";
  EXPECT_EQ(ParseMemInfoValue(memInfo, "MemTotal"), 16318480LL * 1024);
  EXPECT_EQ(ParseMemInfoValue(memInfo, "MemAvailable"), 8159240LL * 1024);
  EXPECT_EQ(ParseMemInfoValue(memInfo, "HugePages_Total"), 0);
  // Only a whole field name matches: "Mem" is a prefix of several fields and finds none, and an
  // absent field gives -1.
  EXPECT_EQ(ParseMemInfoValue(memInfo, "Mem"), -1);
  EXPECT_EQ(ParseMemInfoValue(memInfo, "SwapTotal"), -1);
}

TEST(SystemInfoTest, CPUUsageIsTheBusyShareBetweenTwoReadings) {
  TCPUTimes before, after;
  // Idle is idle plus iowait, 700 + 100, and Total sums all ten fields; the cpu0 line adds
  // nothing.
  ASSERT_TRUE(ParseCPUTimes("cpu  100 0 100 700 100 0 0 0 0 0\ncpu0 1 2 3 4\n", before));
  EXPECT_EQ(before.Idle, 800u);
  EXPECT_EQ(before.Total, 1000u);
  ASSERT_TRUE(ParseCPUTimes("cpu  250 0 150 850 150 0 0 0 0 0\n", after));
  EXPECT_EQ(CPUUsagePercent(before, after), 50);  // 200 busy of 400
  EXPECT_EQ(CPUUsagePercent(TCPUTimes{}, before), 20);  // since start-up
  EXPECT_EQ(CPUUsagePercent(after, after), 0);
  EXPECT_FALSE(ParseCPUTimes("intr 1 2 3", before));
  // Two fields are too few, so the parse fails.
  EXPECT_FALSE(ParseCPUTimes("cpu  1 2", before));
}

// A machine of 16 GiB whose files (under a folder standing for /) say what its control
// groups hold the process to.
struct LimitCase {
  const char* label;
  std::map<std::string, std::string> files;  // path below the root: content
  int64_t limit;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.label; }

class MemoryLimitTest : public testing::TestWithParam<LimitCase> {};

TEST_P(MemoryLimitTest, IsTheMachinesOrTheLowestOfItsGroups) {
  const std::filesystem::path root =
      std::filesystem::path(testing::TempDir()) / ("ostravix_memory_limit_" + std::to_string(getpid()));
  std::filesystem::remove_all(root);
  // MemTotal is given in kB; each case's files add to or replace this one.
  std::map<std::string, std::string> files = {{"proc/meminfo", "MemTotal:       16777216 kB\nMemFree: 1 kB\n"}};
  for (const auto& [path, content] : GetParam().files) files[path] = content;
  for (const auto& [path, content] : files) {
    std::filesystem::create_directories((root / path).parent_path());
    std::ofstream(root / path) << content;
  }
  EXPECT_EQ(GetMemoryLimit(root.string()), GetParam().limit);
  std::filesystem::remove_all(root);
}

constexpr int64_t kGiB = int64_t(1) << 30;
// Under v2 the process's group path follows "0::" and its limit is memory.max below sys/fs/cgroup,
// and parent groups' limits also count, as V2GroupAbove shows.
const std::string kV2 = "0::/system.slice/ostravix.service\n";
// Under v1 the line whose controllers include memory names the group, looked up below
// sys/fs/cgroup/memory.
const std::string kV1 = "5:cpu,cpuacct:/\n4:memory:/docker/abc\n0::/\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, MemoryLimitTest,
    testing::Values(
        LimitCase{"NoGroups", {}, 16 * kGiB},
        LimitCase{"V2Unlimited", {{"proc/self/cgroup", kV2}, {"sys/fs/cgroup/system.slice/ostravix.service/memory.max", "max\n"}}, 16 * kGiB},
        LimitCase{"V2OwnGroup", {{"proc/self/cgroup", kV2}, {"sys/fs/cgroup/system.slice/ostravix.service/memory.max", "4294967296\n"}}, 4 * kGiB},
        LimitCase{"V2GroupAbove",
                  {{"proc/self/cgroup", kV2},
                   {"sys/fs/cgroup/system.slice/ostravix.service/memory.max", "max\n"},
                   {"sys/fs/cgroup/system.slice/memory.max", "2147483648\n"}},
                  2 * kGiB},
        LimitCase{"V2AboveTheMachine", {{"proc/self/cgroup", kV2}, {"sys/fs/cgroup/system.slice/memory.max", "68719476736\n"}}, 16 * kGiB},
        LimitCase{"V2NamespaceRoot", {{"proc/self/cgroup", "0::/\n"}, {"sys/fs/cgroup/memory.max", "1073741824\n"}}, 1 * kGiB},
        LimitCase{"V1", {{"proc/self/cgroup", kV1}, {"sys/fs/cgroup/memory/docker/abc/memory.limit_in_bytes", "3221225472\n"}}, 3 * kGiB},
        LimitCase{"V1Unlimited",
                  {{"proc/self/cgroup", kV1}, {"sys/fs/cgroup/memory/docker/abc/memory.limit_in_bytes", "9223372036854771712\n"}},
                  16 * kGiB},
        LimitCase{"NoMeminfo", {{"proc/meminfo", ""}}, 0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(SystemInfoTest, LiveFiguresAreSensible) {
  EXPECT_EQ(GetProcessorCount(), sysconf(_SC_NPROCESSORS_ONLN));
  const int64_t total = GetTotalPhysicalMemory();
  const int64_t used = GetUsedPhysicalMemory();
  EXPECT_GT(total, 0);
  EXPECT_GT(used, 0);
  EXPECT_LT(used, total);
  EXPECT_GT(GetProcessWorkingSetSize(), 0);
  EXPECT_GT(GetMemoryLimit(), 0);
  // The limit is the lowest of the machine total and any group limit, so it cannot exceed the
  // total.
  EXPECT_LE(GetMemoryLimit(), total);
  for (int i = 0; i < 2; ++i) {
    const int usage = GetGlobalCPUUsage();
    EXPECT_GE(usage, 0);
    EXPECT_LE(usage, 100);
  }
}

}  // namespace
