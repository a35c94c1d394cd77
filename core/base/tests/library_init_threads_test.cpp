/*
 * Four threads call InitializeLibraries and then four call FinalizeLibraries(false); the
 * registered init and finalize procedures must each run once while UserCount rises to 4 and
 * returns to 0.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/base/library_init.h"

using namespace ostravix;

namespace {

// Concurrent start requests, then concurrent stop requests: each list runs once.
TEST(LibraryInitThreadsTest, ConcurrentRequestsRunEachListOnce) {
  TLibraryInitializer libs;
  std::atomic<int> inits{0};
  std::atomic<int> finals{0};
  libs.RegisterUnitInitProc([&] { ++inits; });
  libs.RegisterUnitFinalizeProc([&] { ++finals; });

  // Starts four threads on the same callable and joins them all, so the checks after each call see
  // every thread's effect.
  auto all = [](auto fn) {
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) threads.emplace_back(fn);
    for (auto& t : threads) t.join();
  };
  all([&] { libs.InitializeLibraries(); });
  EXPECT_EQ(inits, 1);
  EXPECT_EQ(libs.UserCount(), 4);
  all([&] { libs.FinalizeLibraries(false); });
  EXPECT_EQ(finals, 1);
  EXPECT_EQ(libs.UserCount(), 0);
}

}  // namespace
