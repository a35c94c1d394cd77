/*
 * Two threads each add 2000 entries under the list's lock and delete the last one every third
 * step; the final count shows no change was lost.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "core/base/object_lists.h"

using namespace ostravix;

namespace {

TEST(LockableObjectListThreadsTest, TwoThreadsBracketedByTheLockLoseNothing) {
  constexpr int kPerThread = 2000;
  TSimpleLockableObjectList<int> list(true);
  auto work = [&](int base) {
    for (int i = 0; i < kPerThread; ++i) {
      std::lock_guard lock(list);
      list.Add(new int(base + i));
      if (i % 3 == 0) list.Delete(list.Count() - 1);
    }
  };
  std::thread a(work, 0);
  std::thread b(work, kPerThread);
  a.join();
  b.join();
  // The steps i = 0, 3, …, 1998 give (2000+2)/3 = 667 deletions per thread, leaving 1333 each.
  EXPECT_EQ(list.Count(), 2 * (kPerThread - (kPerThread + 2) / 3));
}

}  // namespace
