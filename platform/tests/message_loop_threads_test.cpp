/*
 * Exercises MessageLoop from the test thread and from LoopThread helpers. Handles created on a
 * loop get posted or sent messages only on its owner thread, and posted messages wait for
 * ProcessPending. Send runs at once on the owner but blocks a caller on another thread until the
 * message is handled. Other cases cover destroyed and reused handles, the posted-queue limit,
 * loops whose threads ended, handler exceptions, fd watches and end observers. Tests using
 * MessageLoop::Current share the test thread's loop, so each destroys its handles and restores
 * what it changed.
 */
#include "platform/message_loop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/tests/loop_thread.h"

using namespace ostravix;
using ostravix::testing_support::LoopThread;

namespace {

TEST(MessageLoop, PostedMessagesRunOnTheOwnerInOrder) {
  MessageLoop& loop = MessageLoop::Current();
  std::vector<uintptr_t> seen;
  std::thread::id ranOn;
  LoopHandle h = loop.CreateHandle([&](uint32_t msg, uintptr_t w, intptr_t) {
    EXPECT_EQ(msg, 7u);
    seen.push_back(w);
    ranOn = std::this_thread::get_id();
  });
  std::thread other([&] {
    for (uintptr_t i = 0; i < 3; ++i) EXPECT_TRUE(MessageLoop::Post(h, 7, i, 0));
  });
  // Joining before checking shows Post only queues: nothing runs on the posting thread, and the
  // three messages wait until the owner pumps.
  other.join();
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(loop.ProcessPending());
  // Posts from one thread arrive in posting order, w = 0, 1, 2.
  EXPECT_EQ(seen, (std::vector<uintptr_t>{0, 1, 2}));
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  loop.DestroyHandle(h);
}

TEST(MessageLoop, MessagesToADestroyedHandleAreDroppedAndPostsFail) {
  MessageLoop& loop = MessageLoop::Current();
  int calls = 0;
  LoopHandle h = loop.CreateHandle([&](uint32_t, uintptr_t, intptr_t) { ++calls; });
  ASSERT_TRUE(MessageLoop::Post(h, 1, 0, 0));
  loop.DestroyHandle(h);
  loop.ProcessPending();
  EXPECT_EQ(calls, 0);
  // Once the handle is destroyed, Post and Send both report false instead of queuing for a handle
  // nobody owns.
  EXPECT_FALSE(MessageLoop::Post(h, 1, 0, 0));
  EXPECT_FALSE(MessageLoop::Send(h, 1, 0, 0));

  // The slot is reused by a new handle; the old value still reaches nothing.
  LoopHandle h2 = loop.CreateHandle([&](uint32_t, uintptr_t, intptr_t) { ++calls; });
  // The reused slot gets a different handle value, so a stale copy of h cannot reach the new
  // handler.
  EXPECT_NE(h, h2);
  EXPECT_FALSE(MessageLoop::Post(h, 1, 0, 0));
  loop.DestroyHandle(h2);
}

TEST(MessageLoop, BoundedPostedQueueRefusesUntilDrainedButTasksAreNotBounded) {
  MessageLoop& loop = MessageLoop::Current();
  // With a limit of 1 the first Post fills the queue and the second is refused. PostTask uses a
  // separate queue with no limit, so all five tasks are accepted.
  loop.SetPostedLimit(1);
  int calls = 0;
  LoopHandle h = loop.CreateHandle([&](uint32_t, uintptr_t, intptr_t) { ++calls; });
  EXPECT_TRUE(MessageLoop::Post(h, 1, 0, 0));
  EXPECT_FALSE(MessageLoop::Post(h, 1, 0, 0));
  int tasks = 0;
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(loop.PostTask([&] { ++tasks; }));
  loop.ProcessPending();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(tasks, 5);
  // Draining freed the slot, so posting succeeds again.
  EXPECT_TRUE(MessageLoop::Post(h, 1, 0, 0));
  loop.ProcessPending();
  EXPECT_EQ(calls, 2);
  loop.DestroyHandle(h);
  // The loop outlives this test, so the default limit is put back for later tests on this thread.
  loop.SetPostedLimit(MessageLoop::kDefaultPostedLimit);
}

TEST(MessageLoop, SendOnTheOwnerRunsAtOnce) {
  MessageLoop& loop = MessageLoop::Current();
  int calls = 0;
  LoopHandle h = loop.CreateHandle([&](uint32_t, uintptr_t w, intptr_t) { calls += int(w); });
  // On the owner thread Send calls the handler before it returns, so calls is already 5 without
  // any ProcessPending.
  EXPECT_TRUE(MessageLoop::Send(h, 1, 5, 0));
  EXPECT_EQ(calls, 5);
  loop.DestroyHandle(h);
}

TEST(MessageLoop, SendFromAnotherThreadBlocksUntilHandled) {
  LoopThread owner;
  std::atomic<int> value{0};
  // OnOwner runs the lambda on the owner thread and hands back its result, so the loop's own
  // thread creates the handle.
  const LoopHandle h = owner.OnOwner([&] {
    return owner.loop().CreateHandle([&](uint32_t, uintptr_t w, intptr_t) {
      EXPECT_TRUE(owner.loop().IsOwnerThread());
      value = int(w);
    });
  });
  EXPECT_TRUE(MessageLoop::Send(h, 1, 42, 0));
  EXPECT_EQ(value.load(), 42);  // already handled when Send returned
  owner.OnOwner([&] {
    owner.loop().DestroyHandle(h);
    return 0;
  });
}

TEST(MessageLoop, TwoLoopsSendingToEachOtherBothComplete) {
  LoopThread a, b;
  std::atomic<int> handled{0};
  auto make = [&](LoopThread& t) {
    return t.OnOwner([&] { return t.loop().CreateHandle([&](uint32_t, uintptr_t, intptr_t) { ++handled; }); });
  };
  const LoopHandle ha = make(a), hb = make(b);
  // Each owner sends to the other from inside its own loop, at the same moment.
  std::atomic<int> arrived{0};
  std::promise<bool> ra, rb;
  // Both lambdas spin until both have arrived, so the two Sends overlap. Each owner is then
  // blocked in Send while the other's message waits on it. Both completing shows that a blocked
  // sender still handles messages sent to its own loop.
  auto sendAcross = [&](LoopHandle target, std::promise<bool>& result) {
    ++arrived;
    while (arrived.load() < 2) std::this_thread::yield();
    result.set_value(MessageLoop::Send(target, 1, 0, 0));
  };
  a.loop().PostTask([&] { sendAcross(hb, ra); });
  b.loop().PostTask([&] { sendAcross(ha, rb); });
  EXPECT_TRUE(ra.get_future().get());
  EXPECT_TRUE(rb.get_future().get());
  EXPECT_EQ(handled.load(), 2);
}

TEST(MessageLoop, LoopOfAnEndedThreadFailsAtOnce) {
  LoopHandle h = 0;
  std::thread t([&] { h = MessageLoop::Current().CreateHandle([](uint32_t, uintptr_t, intptr_t) {}); });
  t.join();
  // The creating thread has ended and its loop with it, so both calls fail without waiting.
  EXPECT_FALSE(MessageLoop::Post(h, 1, 0, 0));
  EXPECT_FALSE(MessageLoop::Send(h, 1, 0, 0));
}

TEST(MessageLoop, WaitingSenderIsReleasedWhenTheOwnerThreadEnds) {
  // The owner never pumps and ends soon after the sender starts: whether the send is
  // queued before the end (released with false) or after it (refused at once), the
  // sender gets false and never hangs.
  std::promise<LoopHandle> created;
  std::promise<void> senderStarted;
  std::thread owner([&] {
    MessageLoop& loop = MessageLoop::Current();
    created.set_value(loop.CreateHandle([](uint32_t, uintptr_t, intptr_t) {}));
    senderStarted.get_future().wait();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // usually lets the send queue up
  });
  const LoopHandle h = created.get_future().get();
  auto result = std::async(std::launch::async, [&] {
    senderStarted.set_value();
    return MessageLoop::Send(h, 1, 0, 0);
  });
  // Either ordering ends in false, so this get must never block forever.
  EXPECT_FALSE(result.get());
  owner.join();
}

TEST(MessageLoop, HandlerExceptionsAreSwallowedAndTheLoopGoesOn) {
  MessageLoop& loop = MessageLoop::Current();
  int after = 0;
  LoopHandle bad = loop.CreateHandle([](uint32_t, uintptr_t, intptr_t) { throw std::runtime_error("boom"); });
  LoopHandle good = loop.CreateHandle([&](uint32_t, uintptr_t, intptr_t) { ++after; });
  // The batch runs in this order: bad throws, good runs, the task throws, good runs. after == 2
  // shows each throw was caught and processing went on.
  MessageLoop::Post(bad, 1, 0, 0);
  MessageLoop::Post(good, 1, 0, 0);
  loop.PostTask([] { throw 5; });
  MessageLoop::Post(good, 1, 0, 0);
  loop.ProcessPending();
  EXPECT_EQ(after, 2);
  loop.DestroyHandle(bad);
  loop.DestroyHandle(good);
}

TEST(MessageLoop, FdWatchRunsOnTheOwnerAndUnwatchDropsCollectedEvents) {
  MessageLoop& loop = MessageLoop::Current();
  int p1[2], p2[2];
  ASSERT_EQ(pipe(p1), 0);
  ASSERT_EQ(pipe(p2), 0);
  int firstCalls = 0, secondCalls = 0;
  // Whichever fires first removes the other: the other's collected event must not run.
  loop.WatchFd(p1[0], EPOLLIN, [&](uint32_t) {
    ++firstCalls;
    loop.UnwatchFd(p2[0]);
    loop.UnwatchFd(p1[0]);
  });
  loop.WatchFd(p2[0], EPOLLIN, [&](uint32_t) {
    ++secondCalls;
    loop.UnwatchFd(p1[0]);
    loop.UnwatchFd(p2[0]);
  });
  ASSERT_EQ(write(p1[1], "x", 1), 1);
  ASSERT_EQ(write(p2[1], "y", 1), 1);
  loop.ProcessPending();
  // Exactly one callback ran, so the other's already collected event was dropped.
  EXPECT_EQ(firstCalls + secondCalls, 1);
  // A second pump finds nothing, since neither fd is watched any more.
  loop.ProcessPending();
  EXPECT_EQ(firstCalls + secondCalls, 1);
  for (int fd : {p1[0], p1[1], p2[0], p2[1]}) close(fd);
}

TEST(MessageLoop, QuitFromAnotherThreadEndsRun) {
  LoopThread t;
  std::atomic<int> ran{0};
  t.loop().PostTask([&] { ++ran; });
  t.Stop();
  // Stop returns only after the owner has run the task posted before it.
  EXPECT_EQ(ran.load(), 1);
}

TEST(MessageLoop, ManyThreadsPostingKeepEachSendersOrder) {
  LoopThread owner;
  constexpr int kThreads = 4, kPerThread = 2000;
  std::vector<int> last(kThreads, -1);
  std::atomic<bool> ordered{true};
  std::atomic<int> total{0};
  const LoopHandle h = owner.OnOwner([&] {
    return owner.loop().CreateHandle([&](uint32_t, uintptr_t w, intptr_t l) {
      // last[w] holds each sender's previous count. Any gap or reversal in one sender's sequence
      // clears ordered.
      if (int(l) != last[w] + 1) ordered = false;
      last[w] = int(l);
      ++total;
    });
  });
  std::vector<std::thread> senders;
  for (int t = 0; t < kThreads; ++t) {
    // Each sender posts w = its index and l = a running count. A refused Post, as when the queue
    // limit is reached, is retried rather than skipped, so every message arrives.
    senders.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        while (!MessageLoop::Post(h, 1, uintptr_t(t), i)) std::this_thread::yield();
      }
    });
  }
  for (auto& s : senders) s.join();
  owner.OnOwner([] { return 0; });  // everything posted before this task has run
  EXPECT_TRUE(ordered.load());
  // 4 senders × 2000 messages gives 8000 handled.
  EXPECT_EQ(total.load(), kThreads * kPerThread);
}

TEST(MessageLoop, ReachableOnlyWhileTheHandleAndItsLoopLive) {
  MessageLoop& loop = MessageLoop::Current();
  LoopHandle h = loop.CreateHandle([](uint32_t, uintptr_t, intptr_t) {});
  EXPECT_TRUE(MessageLoop::IsReachable(h));
  loop.DestroyHandle(h);
  EXPECT_FALSE(MessageLoop::IsReachable(h));
  EXPECT_FALSE(MessageLoop::IsReachable(0));

  // A loop that ends while someone still holds it keeps its handles unreachable.
  std::shared_ptr<MessageLoop> kept;
  LoopHandle other = 0;
  std::thread t([&] {
    // CurrentShared returns a shared_ptr, so the loop object outlives its thread and can be
    // checked after join.
    kept = MessageLoop::CurrentShared();
    other = kept->CreateHandle([](uint32_t, uintptr_t, intptr_t) {});
  });
  t.join();
  EXPECT_TRUE(kept->Ended());
  // The handle was never destroyed, yet it is unreachable because its loop ended with its thread.
  EXPECT_FALSE(MessageLoop::IsReachable(other));
}

TEST(MessageLoop, EndObserversRunOnceWhenTheOwnerThreadEndsUnlessRemoved) {
  std::atomic<int> kept{0}, removed{0};
  std::thread::id ranOn;
  std::thread::id ownerId;
  std::shared_ptr<MessageLoop> loop;
  std::thread t([&] {
    loop = MessageLoop::CurrentShared();
    ownerId = std::this_thread::get_id();
    loop->AddEndObserver([&] {
      ++kept;
      ranOn = std::this_thread::get_id();
    });
    const uint64_t id = loop->AddEndObserver([&] { ++removed; });
    // Removing by the id AddEndObserver returned keeps that observer from running.
    loop->RemoveEndObserver(id);
  });
  t.join();
  EXPECT_EQ(kept.load(), 1);
  EXPECT_EQ(removed.load(), 0);
  // Observers run on the owner thread as it ends, before join returns.
  EXPECT_EQ(ranOn, ownerId);
  // Ending again runs nothing, and an ended loop registers nothing.
  loop->End();
  EXPECT_EQ(kept.load(), 1);
  // An ended loop accepts no observer and returns id 0.
  EXPECT_EQ(loop->AddEndObserver([&] { ++kept; }), 0u);
}

}  // namespace
