/*
 * Tests TCPUHealth with fake sources. They cover the CPU average over a ring of up to ten samples,
 * the clamped ring length, when the working set and the total memory are read, and sampling driven
 * by the shared timer on a hand-advanced clock.
 */
#include "server/service/cpu_health.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/threading/shared_timer.h"
#include "platform/tests/loop_thread.h"
#include "platform/tests/socket_test_support.h"
#include "platform/tick_clock.h"

namespace ostravix {
namespace {

// Hands out the queued CPU readings in turn; memory is always 1 GiB more than last time.
// The working set and the total memory are left out: they read 0.
struct FakeSources {
  std::vector<int> cpu;
  size_t next = 0;
  int64_t memory = 0;
  TCPUHealthSources Sources() {
    // The order is CPU, used memory, working set, total memory; the last two are left empty.
    return {[this] { return cpu.at(next++); }, [this] { return memory += int64_t(1) << 30; }, {}, {}};
  }
};

TEST(CPUHealthTest, TheAverageIsOverTheWholeRingFromTheFirstSample) {
  FakeSources fake{{50}};
  TCPUHealth health(fake.Sources());
  health.Sample();
  EXPECT_EQ(health.CPUUsage(), 50);
  EXPECT_EQ(health.UsedMemory(), int64_t(1) << 30);
  // The nine empty slots count as 0: 50 / 10 = 5.
  EXPECT_DOUBLE_EQ(health.AverageCPUUsage(), 5);
}

TEST(CPUHealthTest, TheRingKeepsTheLastTenSamples) {
  FakeSources fake{{10, 20, 20, 20, 20, 20, 20, 20, 20, 20, 70}};
  TCPUHealth health(fake.Sources());
  for (int i = 0; i < 10; ++i) health.Sample();
  // 10 + 9 × 20 = 190, so the average is 19. Replacing the 10 with 70 gives 250, so it is 25.
  EXPECT_DOUBLE_EQ(health.AverageCPUUsage(), 19);
  health.Sample();  // replaces the 10
  EXPECT_DOUBLE_EQ(health.AverageCPUUsage(), 25);
}

TEST(CPUHealthTest, TheRingLengthIsOneToTen) {
  FakeSources fake{{40, 60}};
  TCPUHealth health(fake.Sources());
  health.SetSampleCount(0);
  EXPECT_EQ(health.SampleCount(), 1);
  health.Sample();
  health.Sample();
  // A ring of one counts only the latest reading, 60.
  EXPECT_DOUBLE_EQ(health.AverageCPUUsage(), 60);
  health.SetSampleCount(25);
  EXPECT_EQ(health.SampleCount(), 10);
}

TEST(CPUHealthTest, TheWorkingSetIsSampledWithTheRestAndTheTotalMemoryReadOnce) {
  int totalReads = 0;
  int64_t workingSet = 100;
  TCPUHealthSources sources{[] { return 10; }, [] { return int64_t(7); }, [&] { return workingSet += 100; },
                            [&] { return ++totalReads, int64_t(16) << 30; }};
  TCPUHealth health(sources);
  // Construction reads once: 100 + 100 = 200. Two samples add 100 each, giving 400.
  EXPECT_EQ(health.WorkingSet(), 200);  // a first reading at once
  EXPECT_EQ(health.TotalMemory(), int64_t(16) << 30);
  health.Sample();
  health.Sample();
  EXPECT_EQ(health.WorkingSet(), 400);
  EXPECT_EQ(totalReads, 1);
  // A source left out reads 0.
  TCPUHealth partial(TCPUHealthSources{[] { return 10; }, {}, {}, {}});
  partial.Sample();
  EXPECT_EQ(partial.UsedMemory(), 0);
  EXPECT_EQ(partial.TotalMemory(), 0);
}

TEST(CPUHealthTest, TheSharedTimerSamplesEverySecondOnTheOwnerThread) {
  // The clock starts at 5000 ms and moves only through Advance, in kTickMs steps.
  FakeTickClock clock(5000);
  ScopedTickClock scoped(clock);
  CreateSharedTimerEngine(false);
  {
    FakeSources fake{{30, 30}};
    TCPUHealth health(fake.Sources());
    const auto tick = [&](uint32_t ms) {
      for (uint32_t t = 0; t < ms; t += TSharedTimerEngine::kTickMs) {
        clock.Advance(TSharedTimerEngine::kTickMs);
        SharedTimerEngine()->Tick();
      }
      // Runs the tasks the timer posted to the owner thread's loop, where the sample happens.
      testing_support::DrainLoop();
    };
    tick(990);
    EXPECT_EQ(fake.next, 0u);
    // The sample falls due exactly 1000 ms after construction, not at 990.
    tick(10);
    EXPECT_EQ(fake.next, 1u);
    tick(1000);
    EXPECT_EQ(fake.next, 2u);
    // Two readings of 30 over ten slots: 60 / 10 = 6.
    EXPECT_DOUBLE_EQ(health.AverageCPUUsage(), 6);
  }
  FreeSharedTimerEngine();
}

}  // namespace
}  // namespace ostravix
