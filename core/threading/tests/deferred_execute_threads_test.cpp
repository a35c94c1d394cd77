/*
 * Tests TDeferredExecute, which queues calls and runs them on the thread that created it. There
 * are three kinds of call: etPost returns at once, etSend returns after the call has run, and
 * etPostWait queues the call and then waits for it. The fixture makes the test thread the owner,
 * so each test pumps by hand with ProcessThreadMessages or ProcessPending. The tests built on
 * LoopThread create and free the executor on a separate owner thread through OnOwner, and call it
 * from the test thread. The last test checks that TMsgLoopMonitor counts messages and reaches its
 * thread through its own executor.
 */
#include "core/threading/deferred_execute.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/threading/msg_loop_monitor.h"
#include "core/threading/system_thread_scheduler.h"
#include "platform/tests/loop_thread.h"

using namespace ostravix;
using namespace ostravix::testing_support;

namespace {

// The test thread owns the executor and pumps by hand.
class DeferredExecuteTest : public testing::Test {
protected:
  // The executor is freed first so its queued calls are dropped. The pump then handles anything
  // still queued, such as the filler's message, while the fixture members that message captures
  // still exist. After that the posted limit set by FillQueue is restored and any system thread
  // scheduler a test created is freed.
  ~DeferredExecuteTest() override {
    executor_.reset();
    ProcessThreadMessages();
    MessageLoop::Current().SetPostedLimit(MessageLoop::kDefaultPostedLimit);
    FreeSystemThreadScheduler();
  }

  // Fills the owner's posted queue (limit 1) so that the next post fails.
  void FillQueue() {
    // A limit of 1 plus the one filler message leaves the queue full. The filler's handler records
    // 0, so a test can see that it ran before the executor's calls.
    MessageLoop::Current().SetPostedLimit(1);
    filler_ = std::make_unique<TSharedHandle>(TMessageArray{&fillerId_}, [this](TSharedHandle*, TMessage&) {
      order_.push_back(0);
      return true;
    });
    ASSERT_TRUE(filler_->PostMessage(fillerId_, 0, 0));
  }

  // Built in a member initializer on the test thread, which makes that thread the owner.
  std::unique_ptr<TDeferredExecute> executor_ = std::make_unique<TDeferredExecute>();
  std::vector<int> order_;
  uint32_t fillerId_ = 0;
  std::unique_ptr<TSharedHandle> filler_;
};

// Three etPost calls from a foreign thread must share a single loop message and run in posting
// order on the owner.
TEST_F(DeferredExecuteTest, PostsFromAnotherThreadShareOneMessageAndRunInOrderOnTheOwner) {
  std::vector<std::thread::id> ranOn;
  std::thread poster([&] {
    for (int i = 1; i <= 3; ++i) {
      EXPECT_TRUE(executor_->Execute(
          [&, i] {
            order_.push_back(i);
            ranOn.push_back(std::this_thread::get_id());
          },
          etPost));
    }
  });
  poster.join();
  // Posted calls wait for the owner to pump, even after the poster has finished.
  EXPECT_TRUE(order_.empty());
  const uint64_t before = MessageLoop::Current().HandledCount();
  ProcessThreadMessages();
  // One handled message carried all three calls.
  EXPECT_EQ(MessageLoop::Current().HandledCount() - before, 1u);
  EXPECT_EQ(order_, (std::vector<int>{1, 2, 3}));
  for (auto id : ranOn) EXPECT_EQ(id, std::this_thread::get_id());
}

// A call posted by a running call joins the same pass: 3 runs after 2, and no second message is
// queued.
TEST_F(DeferredExecuteTest, ACallPostedByACallRunsInTheSamePass) {
  executor_->Execute(
      [&] {
        order_.push_back(1);
        executor_->Execute([&] { order_.push_back(3); }, etPost);
        order_.push_back(2);
      },
      etPost);
  EXPECT_TRUE(MessageLoop::Current().ProcessPending());
  EXPECT_EQ(order_, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(MessageLoop::Current().ProcessPending());  // no second message was needed
}

// The posted call (2) is still waiting when the etSend call (1) runs inline, so etSend overtakes
// it.
TEST_F(DeferredExecuteTest, SendOnTheOwnerRunsBeforeReturningAndOvertakesPostedCalls) {
  executor_->Execute([&] { order_.push_back(2); }, etPost);
  EXPECT_TRUE(executor_->Execute([&] { order_.push_back(1); }, etSend));
  EXPECT_EQ(order_, (std::vector<int>{1}));
  // A failing call is its own business.
  EXPECT_TRUE(executor_->Execute([] { throw std::runtime_error("boom"); }, etSend));
  // Only the earlier etPost call remains, and the thrown call added nothing to order_.
  ProcessThreadMessages();
  EXPECT_EQ(order_, (std::vector<int>{1, 2}));
}

// etPostWait on the owner raises instead of waiting. Pumping afterwards shows the call was never
// queued.
TEST_F(DeferredExecuteTest, PostWaitOnTheOwnerRefusesInsteadOfWaitingForever) {
  bool ran = false;
  EXPECT_THROW(executor_->Execute([&] { ran = true; }, etPostWait), EDeferredWaitOnOwner);
  ProcessThreadMessages();
  EXPECT_FALSE(ran);
}

// With a system thread scheduler, a post refused by the full queue is retried later. PumpUntil
// pumps until all four entries exist, and the filler's 0 still comes first.
TEST_F(DeferredExecuteTest, AFullQueueIsRetriedFromTheSystemThreadAndKeepsTheOrder) {
  CreateSystemThreadScheduler();
  FillQueue();
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(executor_->Execute([this, i] { order_.push_back(i); }, etPost));
  ASSERT_TRUE(PumpUntil([&] { return order_.size() == 4; }));
  EXPECT_EQ(order_, (std::vector<int>{0, 1, 2, 3}));
}

// Without a scheduler, the refused post raises ESchedulerNotSupplied, and pumping runs only the
// filler.
TEST_F(DeferredExecuteTest, AFailedPostWithoutTheSystemThreadRaisesAndQueuesNothing) {
  FillQueue();
  EXPECT_THROW(executor_->Execute([&] { order_.push_back(1); }, etPost), ESchedulerNotSupplied);
  ProcessThreadMessages();
  EXPECT_EQ(order_, (std::vector<int>{0}));
  // Nothing is left stuck: the next call posts again.
  EXPECT_TRUE(executor_->Execute([&] { order_.push_back(2); }, etPost));
  ProcessThreadMessages();
  EXPECT_EQ(order_, (std::vector<int>{0, 2}));
}

// The first call frees the executor from inside a pass. The second posted call and the waiter's
// etPostWait must then be dropped, and the waiter must get false.
TEST_F(DeferredExecuteTest, FreedFromInsideACallTheRestIsDroppedAndWaitersReleased) {
  int ranAfter = 0;
  executor_->Execute([&] { executor_.reset(); }, etPost);
  executor_->Execute([&] { ++ranAfter; }, etPost);
  bool waited = true;
  // The raw pointer is taken now because executor_ is reset during the pass.
  std::thread waiter([&, executor = executor_.get()] {
    waited = executor->Execute([&] { ++ranAfter; }, etPostWait);
  });
  while (executor_->PendingCount() < 3) std::this_thread::yield();
  // The spin above ensures the waiter's call is the third one queued before the pass starts.
  ProcessThreadMessages();
  waiter.join();
  EXPECT_EQ(executor_, nullptr);
  EXPECT_FALSE(waited);
  EXPECT_EQ(ranAfter, 0);
}

// etSend and etPostWait from the test thread return only after their call has run on the owner
// thread.
TEST(DeferredExecute, SendAndPostWaitFromAnotherThreadRunOnTheOwner) {
  LoopThread owner;
  auto executor = owner.OnOwner([] { return std::make_unique<TDeferredExecute>(); });
  std::atomic<int> value{0};
  std::thread::id ranOn;
  EXPECT_TRUE(executor->Execute(
      [&] {
        value = 1;
        ranOn = std::this_thread::get_id();
      },
      etSend));
  EXPECT_EQ(value.load(), 1);
  EXPECT_EQ(ranOn, owner.id());
  EXPECT_TRUE(executor->Execute([&] { value = 2; }, etPostWait));
  EXPECT_EQ(value.load(), 2);
  // A call that raises still releases its waiter, as having run.
  EXPECT_TRUE(executor->Execute([] { throw std::runtime_error("boom"); }, etPostWait));
  // The executor is freed on its own owner thread.
  owner.OnOwner([&] {
    executor.reset();
    return 0;
  });
}

// Each owner, inside a posted call, sends to the other at the same moment. The arrived spin
// ensures both are inside their call before either sends. Both sends returning true means an owner
// blocked in etSend still runs the send coming in from the other.
TEST(DeferredExecute, TwoOwnersSendingToEachOtherAtOnceBothComplete) {
  LoopThread a, b;
  auto execA = a.OnOwner([] { return std::make_unique<TDeferredExecute>(); });
  auto execB = b.OnOwner([] { return std::make_unique<TDeferredExecute>(); });
  std::atomic<int> arrived{0}, ran{0};
  std::promise<bool> fromA, fromB;
  auto sendAcross = [&](TDeferredExecute& target, std::promise<bool>& result) {
    ++arrived;
    while (arrived.load() < 2) std::this_thread::yield();
    result.set_value(target.Execute([&] { ++ran; }, etSend));
  };
  execA->Execute([&] { sendAcross(*execB, fromA); }, etPost);
  execB->Execute([&] { sendAcross(*execA, fromB); }, etPost);
  EXPECT_TRUE(fromA.get_future().get());
  EXPECT_TRUE(fromB.get_future().get());
  EXPECT_EQ(ran.load(), 2);
  a.OnOwner([&] {
    execA.reset();
    return 0;
  });
  b.OnOwner([&] {
    execB.reset();
    return 0;
  });
}

// The owner thread ends right after creating the executor. Every kind then returns false without
// running the call.
TEST(DeferredExecute, EveryKindFailsAtOnceWhenTheOwnerThreadHasEnded) {
  std::unique_ptr<TDeferredExecute> executor;
  std::thread owner([&] { executor = std::make_unique<TDeferredExecute>(); });
  owner.join();
  bool ran = false;
  for (TExecuteType kind : {etPost, etSend, etPostWait}) {
    SCOPED_TRACE(kind);
    EXPECT_FALSE(executor->Execute([&] { ran = true; }, kind));
  }
  EXPECT_FALSE(ran);
  executor.reset();  // on a foreign thread: released without raising
}

// The owner thread exits once a call is queued, without pumping. The waiter must be released with
// false, and the queue is left empty.
TEST(DeferredExecute, AWaiterIsReleasedWhenTheOwnerThreadEndsWithoutPumping) {
  std::promise<TDeferredExecute*> created;
  std::unique_ptr<TDeferredExecute> executor;
  std::thread owner([&] {
    executor = std::make_unique<TDeferredExecute>();
    created.set_value(executor.get());
    while (executor->PendingCount() == 0) std::this_thread::yield();
    // Ends with the call queued and its message never handled.
  });
  // Execute must not be called before the executor exists.
  TDeferredExecute* target = created.get_future().get();
  bool ran = false;
  EXPECT_FALSE(target->Execute([&] { ran = true; }, etPostWait));
  owner.join();
  EXPECT_FALSE(ran);
  EXPECT_EQ(executor->PendingCount(), 0);
  executor.reset();
}

// Four threads post 500 calls each, with every 50th call an etPostWait. last[t] catches any call
// of a poster that runs out of its order.
TEST(DeferredExecute, ManyPostersKeepEachPostersOrder) {
  LoopThread owner;
  auto executor = owner.OnOwner([] { return std::make_unique<TDeferredExecute>(); });
  constexpr int kThreads = 4, kPerThread = 500;
  std::vector<int> last(kThreads, -1);  // owner thread only
  std::atomic<bool> ordered{true};
  std::atomic<int> total{0};
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        executor->Execute(
            [&, t, i] {
              if (last[t] != i - 1) ordered = false;
              last[t] = i;
              ++total;
            },
            i % 50 == 0 ? etPostWait : etPost);
      }
    });
  }
  for (auto& p : posters) p.join();
  // Queued after every poster has joined, this call can only run after everything queued before
  // it.
  EXPECT_TRUE(executor->Execute([] {}, etPostWait));  // everything queued before has run
  EXPECT_TRUE(ordered.load());
  EXPECT_EQ(total.load(), kThreads * kPerThread);
  owner.OnOwner([&] {
    executor.reset();
    return 0;
  });
}

// The monitor is created on the monitored thread, and its executor runs calls there.
TEST(MsgLoopMonitor, CountsProcessedMessagesAndReachesTheMonitoredThread) {
  LoopThread monitored;
  auto monitor = monitored.OnOwner([] { return std::make_unique<TMsgLoopMonitor>("Socket Thread #1"); });
  EXPECT_EQ(monitor->Name(), "Socket Thread #1");
  EXPECT_EQ(monitor->Counter().Total(), 0u);
  std::thread::id ranOn;
  monitor->Executor().Execute(
      [&] {
        monitor->BeginProcessMessage();
        ranOn = std::this_thread::get_id();
        monitor->EndProcessMessage();
      },
      etPostWait);
  // One BeginProcessMessage and two EndProcessMessage calls, one of them from the test thread,
  // leave Total at 2.
  monitor->EndProcessMessage();
  EXPECT_EQ(monitor->Counter().Total(), 2u);
  EXPECT_EQ(ranOn, monitored.id());
  monitored.OnOwner([&] {
    monitor.reset();
    return 0;
  });
}

}  // namespace
