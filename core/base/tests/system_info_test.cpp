#include "core/base/system_info.h"

#include <gtest/gtest.h>
#include <unistd.h>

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
  EXPECT_EQ(ParseMemInfoValue(memInfo, "Mem"), -1);
  EXPECT_EQ(ParseMemInfoValue(memInfo, "SwapTotal"), -1);
}

TEST(SystemInfoTest, CPUUsageIsTheBusyShareBetweenTwoReadings) {
  TCPUTimes before, after;
  ASSERT_TRUE(ParseCPUTimes("cpu  100 0 100 700 100 0 0 0 0 0\ncpu0 1 2 3 4\n", before));
  EXPECT_EQ(before.Idle, 800u);
  EXPECT_EQ(before.Total, 1000u);
  ASSERT_TRUE(ParseCPUTimes("cpu  250 0 150 850 150 0 0 0 0 0\n", after));
  EXPECT_EQ(CPUUsagePercent(before, after), 50);  // 200 busy of 400
  EXPECT_EQ(CPUUsagePercent(TCPUTimes{}, before), 20);  // since start-up
  EXPECT_EQ(CPUUsagePercent(after, after), 0);
  EXPECT_FALSE(ParseCPUTimes("intr 1 2 3", before));
  EXPECT_FALSE(ParseCPUTimes("cpu  1 2", before));
}

TEST(SystemInfoTest, LiveFiguresAreSensible) {
  EXPECT_EQ(GetProcessorCount(), sysconf(_SC_NPROCESSORS_ONLN));
  const int64_t total = GetTotalPhysicalMemory();
  const int64_t used = GetUsedPhysicalMemory();
  EXPECT_GT(total, 0);
  EXPECT_GT(used, 0);
  EXPECT_LT(used, total);
  EXPECT_GT(GetProcessWorkingSetSize(), 0);
  for (int i = 0; i < 2; ++i) {
    const int usage = GetGlobalCPUUsage();
    EXPECT_GE(usage, 0);
    EXPECT_LE(usage, 100);
  }
}

}  // namespace
