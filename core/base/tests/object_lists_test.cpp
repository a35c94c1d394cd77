/*
 * Tests the pointer lists. The owning lists delete what they drop, and a non-owning list frees
 * nothing and refuses a unique_ptr. Moving an owning list carries its ownership along.
 * TSortedObjectList keeps its entries in address order, and the lockable list can be locked twice
 * from one thread and used with std::lock_guard.
 */
#include "core/base/object_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/tests/live_counter.h"

using namespace ostravix;

namespace {

using testing_support::Tracked;

TEST(ObjectListTest, OwningListFreesWhatItDropsAndNothingElse) {
  int live = 0;
  {
    TSimpleObjectOwnerList<Tracked> list;
    Tracked* kept = new Tracked(&live);
    list.Add(new Tracked(&live));
    list.Add(kept);
    list.Add(new Tracked(&live));
    list.Add(std::make_unique<Tracked>(&live));
    EXPECT_EQ(live, 4);

    list.Delete(0);
    EXPECT_EQ(live, 3);
    EXPECT_TRUE(list.Remove(kept));
    EXPECT_EQ(live, 2);

    Tracked stranger(&live);
    EXPECT_FALSE(list.Remove(&stranger));
    // Three, because the stranger is a stack object counted by Tracked, and Remove left it alone.
    EXPECT_EQ(live, 3);

    std::unique_ptr<Tracked> taken(list.Extract(0));
    EXPECT_EQ(live, 3);
    list.Add(new Tracked(&live));
    list.Clear();
    EXPECT_EQ(live, 2);  // the stranger and the extracted one
    list.Add(new Tracked(&live));
  }
  EXPECT_EQ(live, 0);
}

TEST(ObjectListTest, NonOwningListNeverFrees) {
  int live = 0;
  std::vector<std::unique_ptr<Tracked>> objects;
  for (int i = 0; i < 3; ++i) objects.push_back(std::make_unique<Tracked>(&live));
  {
    TSimpleObjectList<Tracked> list(false);
    for (auto& o : objects) list.Add(o.get());
    EXPECT_EQ(list.IndexOf(objects[2].get()), 2);
    EXPECT_TRUE(list.Contains(objects[1].get()));
    list.Delete(0);
    EXPECT_TRUE(list.Remove(objects[1].get()));
    // A unique_ptr would hand the list an ownership it does not take, so Add throws
    // std::logic_error.
    EXPECT_THROW(list.Add(std::make_unique<Tracked>(&live)), std::logic_error);
  }
  EXPECT_EQ(live, 3);
}

TEST(ObjectListTest, MovingAnOwningListMovesOwnership) {
  int live = 0;
  TSimpleObjectOwnerList<Tracked> a;
  a.Add(new Tracked(&live));
  TSimpleObjectList<Tracked> b(std::move(a));
  EXPECT_EQ(b.Count(), 1);
  EXPECT_TRUE(b.OwnsObjects);
  TSimpleObjectList<Tracked> c(true);
  c.Add(new Tracked(&live));
  c = std::move(b);  // c's own object is freed first
  // One object is live: c's old object was freed, and the moved one lives on in c.
  EXPECT_EQ(live, 1);
  EXPECT_EQ(c.Count(), 1);
}

TEST(SortedObjectListTest, KeepsAddressOrderWhateverItIsAsked) {
  std::vector<int> storage(20);
  std::vector<int*> shuffled;
  for (int& v : storage) shuffled.push_back(&v);
  std::reverse(shuffled.begin(), shuffled.end());
  std::swap(shuffled[3], shuffled[15]);

  TSortedObjectList<int> list(false);
  // A request for unsorted is ignored, and the list stays sorted.
  list.SetSorted(false);
  EXPECT_TRUE(list.Sorted());
  for (int* p : shuffled) list.Add(p);
  list.Insert(0, &storage[7]);
  EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), std::less<int*>()));
  EXPECT_EQ(list.IndexOf(&storage[0]), 0);
  // 20, not 19: storage[7] was inserted twice, so 21 entries push the last one up.
  EXPECT_EQ(list.IndexOf(&storage[19]), 20);
  int other = 0;
  EXPECT_EQ(list.IndexOf(&other), -1);
  EXPECT_TRUE(list.Remove(&storage[5]));
  EXPECT_FALSE(list.Contains(&storage[5]));
}

TEST(LockableObjectListTest, LockIsReentrantAndWorksWithLockGuard) {
  TSimpleLockableObjectList<int> list(false);
  int value = 1;
  list.Lock();
  {
    // This thread already holds the lock, and the guard takes it again, which needs a reentrant
    // lock.
    std::lock_guard guard(list);
    list.Add(&value);
  }
  list.Unlock();
  EXPECT_EQ(list.Count(), 1);
}

}  // namespace
