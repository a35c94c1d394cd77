#include "server/service/memory_budget_setting.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "core/base/system_info.h"
#include "core/config/config.h"
#include "platform/tests/temp_registry.h"

namespace ostravix {
namespace {

constexpr int64_t kMiB = int64_t(1) << 20;

// A machine of 16 GiB whose service group is held to 8 GiB (cgroup v2), as the files under
// a folder standing for / say: the default budget is three quarters of the 8 GiB, and a
// stored value in MiB replaces it.
TEST(MemoryBudgetSetting, DefaultsToThreeQuartersOfWhatTheGroupMayTakeUnlessStored) {
  const std::filesystem::path root =
      std::filesystem::path(testing::TempDir()) / ("ostravix_budget_" + std::to_string(getpid()));
  std::filesystem::remove_all(root);
  const auto write = [&](const std::string& Path, const std::string& Text) {
    std::filesystem::create_directories((root / Path).parent_path());
    std::ofstream(root / Path) << Text;
  };
  write("proc/meminfo", "MemTotal:       16777216 kB\n");
  write("proc/self/cgroup", "0::/system.slice/ostravix.service\n");
  write("sys/fs/cgroup/system.slice/ostravix.service/memory.max", "8589934592\n");
  const int64_t limit = GetMemoryLimit(root.string());
  std::filesystem::remove_all(root);
  ASSERT_EQ(limit, 8192 * kMiB);

  struct Case {
    std::optional<int> stored;
    int64_t budget;
  };
  const Case cases[] = {{std::nullopt, 6144 * kMiB}, {0, 6144 * kMiB}, {-5, 6144 * kMiB}, {1024, 1024 * kMiB}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
    TempRegistry registry;
    if (c.stored) {
      TConfig config;
      ASSERT_TRUE(config.Open(kMemoryKey, true));
      config.WriteInteger(kMemoryBudgetValue, *c.stored);
    }
    EXPECT_EQ(ReadMemoryBudget(limit), c.budget);
  }
  // Where the memory cannot be read there is no budget but a stored one.
  TempRegistry registry;
  EXPECT_EQ(ReadMemoryBudget(0), 0);
}

}  // namespace
}  // namespace ostravix
