/*
 * Pins the value IJLUseCPUValue derives from a CPU description, then checks DetectCPU on the
 * running machine. It also checks that loading the IJL 1.5 binding stores that value in the
 * settings only when the load succeeds.
 */
#include "video/libraries/ijl_use_cpu.h"

#include <gtest/gtest.h>

#include "core/config/config.h"
#include "platform/tests/temp_registry.h"
#include "video/libraries/ijl15_library.h"

using namespace ostravix;

namespace {

TEST(IJLUseCPU, ValueFollowsVendorFamilyModelAndFeatures) {
  struct Case {
    const char* vendor;
    int family, model;
    uint32_t features;
    int32_t value;
  };
  // Each row lists vendor, family, model, feature bits and the expected value. GenuineIntel family
  // 5 gives 1 alone but 3 with cfMMX. The last row has none of MMX, 3DNow, SSE or SSE2 and gives
  // 0.
  const Case cases[] = {
      {"GenuineIntel", 4, 0, 0, 0},
      {"GenuineIntel", 5, 0, 0, 1},
      {"GenuineIntel", 6, 1, 0, 2},
      {"GenuineIntel", 6, 2, 0, 4},
      {"GenuineIntel", 5, 0, cfMMX, 3},
      {"GenuineIntel", 6, 2, cfMMX, 4},  // MMX only lifts values below 3
      {"AuthenticAMD", 6, 8, 0, 0},
      {"AuthenticAMD", 6, 8, cfMMX | cf3DNow, 3},
      {"GenuineIntel", 6, 1, cfMMX | cfSSE, 5},
      {"GenuineIntel", 15, 2, cfMMX | cfSSE | cfSSE2, 6},
      {"AuthenticAMD", 15, 4, cfSSE2, 6},  // SSE2 gives 6 whatever the vendor
      {"", 0, 0, cfCX8 | cfCMOV | cfMMXExt | cf3DNowExt, 0},
  };
  for (const Case& c : cases) {
    const TCPUDescription cpu{.Vendor = c.vendor, .Family = c.family, .Model = c.model, .Features = c.features};
    EXPECT_EQ(IJLUseCPUValue(cpu), c.value) << c.vendor << " " << c.family << "/" << c.model << " " << c.features;
  }
}

TEST(IJLUseCPU, DetectsThisMachine) {
  const TCPUDescription cpu = DetectCPU();
  EXPECT_GE(cpu.ProcessorCount, 1);
#if defined(__x86_64__)
  EXPECT_EQ(cpu.Vendor.size(), 12u);
  EXPECT_NE(cpu.Features & cfSSE2, 0u);  // every x86-64 processor has it
  // The detected SSE2 bit must lead to the same 6 as the table's SSE2 rows.
  EXPECT_EQ(IJLUseCPUValue(cpu), 6);
#endif
}

// Answers -1 when the key or the value is absent, so -1 means nothing was written.
int32_t StoredUseCPU() {
  TConfig config;
  if (!config.Open(kIJLSettingsKey, false)) return -1;
  return config.ReadInteger(kIJLUseCPUValueName, -1);
}

TEST(IJLUseCPU, WrittenOnlyWhenTheLibraryLoads) {
  TempRegistry registry;
  TIJL15Library ijl(kIJL15Spec);
  // A failed load must write nothing.
  EXPECT_FALSE(ijl.Load("VideoAbsent.dll"));
  EXPECT_EQ(StoredUseCPU(), -1);
  ASSERT_TRUE(ijl.Load("VideoIJL.dll"));
  EXPECT_EQ(StoredUseCPU(), IJLUseCPUValue(DetectCPU()));
  EXPECT_NE(ijl.Procs().ijlRead, nullptr);
}

}  // namespace
