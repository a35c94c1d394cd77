#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/registry.h"
#include "platform/tests/temp_registry.h"

using namespace ostravix;

namespace {

// "T<writer>_<write>", appended piece by piece: GCC 12 at -O3 warns of an overlap
// (-Wrestrict) that cannot happen when it inlines "T" + std::to_string(...).
std::string ValueName(int Writer, int Write) {
  std::string name = "T";
  name += std::to_string(Writer);
  name += '_';
  name += std::to_string(Write);
  return name;
}

TEST(RegistryThreadsTest, ConcurrentWritersLoseNothingAndReadersSeeWholeHives) {
  TempRegistry temp;
  constexpr int kThreads = 4, kWrites = 20;
  {
    // The marker key comes last in the file; a half-written hive would lack it.
    Registry reg(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("Values", true));
    ASSERT_TRUE(reg.OpenKey("Zz\\End", true));
    ASSERT_TRUE(reg.WriteString("Marker", "end"));
  }
  std::atomic<bool> done{false};
  std::atomic<int> incomplete{0};
  std::thread reader([&] {
    Registry reg(HKEY_LOCAL_MACHINE);
    while (!done.load()) {
      if (!reg.OpenKey("Zz\\End", false) || reg.ReadString("Marker") != "end") ++incomplete;
    }
  });
  std::vector<std::thread> writers;
  std::atomic<int> failures{0};
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&, t] {
      Registry reg(HKEY_LOCAL_MACHINE);
      if (!reg.OpenKey("Values", true)) ++failures;
      for (int i = 0; i < kWrites; ++i)
        if (!reg.WriteInteger(ValueName(t, i), i)) ++failures;
    });
  }
  for (auto& w : writers) w.join();
  done = true;
  reader.join();

  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(incomplete.load(), 0);
  Registry reg(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKey("Values", false));
  EXPECT_EQ(reg.GetValueNames().size(), size_t(kThreads * kWrites));
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kWrites; ++i) EXPECT_EQ(reg.ReadInteger(ValueName(t, i)), i);
}

}  // namespace
