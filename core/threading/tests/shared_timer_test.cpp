#include "core/threading/shared_timer.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/tick_clock.h"

using namespace ostravix;

namespace {

// The engine without its own thread: the test moves the clock and ticks it, and pumps the
// owner loop (this thread) by hand.
class SharedTimerTest : public testing::Test {
protected:
  SharedTimerTest() {
    CreateSharedTimerEngine(false);
    engine_ = SharedTimerEngine();
  }
  ~SharedTimerTest() override {
    FreeSharedTimer(timer_);
    FreeSharedTimerEngine();
    ProcessThreadMessages();
  }

  // Moves time on in engine ticks.
  void Advance(uint32_t ms) {
    for (uint32_t done = 0; done < ms; done += TSharedTimerEngine::kTickMs) {
      clock_.Advance(TSharedTimerEngine::kTickMs);
      engine_->Tick();
    }
  }
  // Runs the owner's pending messages; returns the handler calls they made.
  int Pump() {
    const int before = fired_;
    ProcessThreadMessages();
    return fired_ - before;
  }
  // Advances until the timer fires; returns the time it took, or -1 after maxMs.
  int MsUntilFired(uint32_t maxMs) {
    for (uint32_t t = 0; t <= maxMs; t += TSharedTimerEngine::kTickMs) {
      if (Pump() > 0) return int(t);
      Advance(TSharedTimerEngine::kTickMs);
    }
    return -1;
  }
  void StartTimer(int interval) {
    timer_->SetInterval(interval);
    timer_->SetOnTimer([this](TSharedTimer* sender) {
      EXPECT_EQ(sender, timer_);
      ++fired_;
    });
    timer_->SetEnabled(true);
  }

  FakeTickClock clock_{1000};
  ScopedTickClock scopedClock_{clock_};
  TSharedTimerEngine* engine_ = nullptr;
  TSharedTimer* timer_ = CreateSharedTimer();
  int fired_ = 0;
};

TEST_F(SharedTimerTest, StartsDisabledWithAOneSecondInterval) {
  EXPECT_FALSE(timer_->Enabled());
  EXPECT_EQ(timer_->Interval(), 1000);
  timer_->SetOnTimer([this](TSharedTimer*) { ++fired_; });
  Advance(3000);
  EXPECT_EQ(Pump(), 0);
}

TEST_F(SharedTimerTest, FiresEveryIntervalOnTheOwnerLoop) {
  StartTimer(100);
  Advance(90);
  EXPECT_EQ(Pump(), 0);
  Advance(10);
  EXPECT_EQ(Pump(), 1);
  EXPECT_EQ(MsUntilFired(200), 100);
  EXPECT_EQ(MsUntilFired(200), 100);
}

TEST_F(SharedTimerTest, WhatRestartsTheInterval) {
  struct Case {
    const char* name;
    std::function<void(TSharedTimer*)> atHalfway;
    int firesAt;  // ms after enabling
  };
  const Case cases[] = {
      {"enabling again changes nothing", [](TSharedTimer* t) { t->SetEnabled(true); }, 100},
      {"disabling and enabling restarts",
       [](TSharedTimer* t) {
         t->SetEnabled(false);
         t->SetEnabled(true);
       },
       150},
      {"a shorter interval alone keeps the start", [](TSharedTimer* t) { t->SetInterval(80); }, 80},
      {"a longer interval alone keeps the start", [](TSharedTimer* t) { t->SetInterval(150); }, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreeSharedTimer(timer_);
    timer_ = CreateSharedTimer();
    StartTimer(100);
    Advance(50);
    c.atHalfway(timer_);
    EXPECT_EQ(50 + MsUntilFired(500), c.firesAt);
  }
}

TEST_F(SharedTimerTest, TheNextTickIsWhenTheEarliestTimerFallsDueOnTheTenMsGrid) {
  EXPECT_EQ(engine_->NextTick(), std::nullopt);  // no timer: the engine sleeps until woken
  clock_.Set(1003);
  timer_->SetInterval(100);
  timer_->SetEnabled(true);  // no handler yet: nothing can fall due
  engine_->TakeQueued();
  EXPECT_EQ(engine_->NextTick(), std::nullopt);
  StartTimer(100);
  EXPECT_EQ(engine_->NextTick(), 1110u);  // due at 1103

  TSharedTimer* earlier = CreateSharedTimer();
  earlier->SetInterval(50);
  earlier->SetOnTimer([](TSharedTimer*) {});
  earlier->SetEnabled(true);
  engine_->TakeQueued();
  EXPECT_EQ(engine_->NextTick(), 1060u);
  earlier->SetEnabled(false);
  engine_->TakeQueued();
  EXPECT_EQ(engine_->NextTick(), 1110u);
  FreeSharedTimer(earlier);

  clock_.Set(1102);
  engine_->Tick();
  EXPECT_EQ(Pump(), 0);
  clock_.Set(1110);
  engine_->Tick();
  EXPECT_EQ(engine_->NextTick(), 1210u);  // from the post, message not yet handled
  EXPECT_EQ(Pump(), 1);

  // Its message still unhandled when the next interval has passed: left out until the
  // owner handles it, then due at the tick it missed, so at once.
  clock_.Set(1210);
  engine_->Tick();
  clock_.Set(1337);
  engine_->Tick();
  EXPECT_EQ(engine_->NextTick(), std::nullopt);
  EXPECT_EQ(Pump(), 1);
  EXPECT_EQ(engine_->NextTick(), 1310u);

  timer_->SetEnabled(false);
  engine_->TakeQueued();
  EXPECT_EQ(engine_->NextTick(), std::nullopt);
}

TEST_F(SharedTimerTest, AnOwnerBusyForASecondGetsOneMessageNotABurst) {
  StartTimer(100);
  const uint64_t before = MessageLoop::Current().HandledCount();
  Advance(1000);  // the owner does not pump meanwhile
  EXPECT_EQ(Pump(), 1);
  EXPECT_EQ(MessageLoop::Current().HandledCount() - before, 1u);
  // Long overdue by now: the next message follows at the next tick.
  EXPECT_EQ(MsUntilFired(100), 10);
}

// A post the owner's full queue refused counts as the timer's tick: the engine looks at it
// again an interval later, not at every tick while the queue stays full.
TEST_F(SharedTimerTest, APostThatFailsIsTriedAgainAnIntervalLater) {
  struct FullQueue {
    FullQueue() { MessageLoop::Current().SetPostedLimit(0); }
    ~FullQueue() { MessageLoop::Current().SetPostedLimit(MessageLoop::kDefaultPostedLimit); }
  };
  StartTimer(100);
  {
    const FullQueue full;
    Advance(100);  // due at 1100: refused
    EXPECT_EQ(engine_->NextTick(), 1200u);
    Advance(90);
  }
  EXPECT_EQ(Pump(), 0);
  EXPECT_EQ(MsUntilFired(100), 10);
}

TEST_F(SharedTimerTest, DisabledWithItsMessageInFlightItDoesNotFire) {
  StartTimer(100);
  Advance(100);  // posted, not yet handled
  timer_->SetEnabled(false);
  EXPECT_EQ(Pump(), 0);
  // The message was consumed all the same: enabled again, the timer runs on.
  timer_->SetEnabled(true);
  EXPECT_EQ(MsUntilFired(500), 100);
}

TEST_F(SharedTimerTest, AFreedTimerNeverFiresAgain) {
  StartTimer(100);
  Advance(100);  // a message is on its way
  FreeSharedTimer(timer_);
  EXPECT_EQ(timer_, nullptr);
  EXPECT_EQ(Pump(), 0);
  Advance(500);  // the engine frees the object at its next tick (ASan watches)
  EXPECT_EQ(Pump(), 0);
}

TEST_F(SharedTimerTest, ATimerCanFreeItselfFromItsHandler) {
  timer_->SetInterval(100);
  timer_->SetOnTimer([this](TSharedTimer*) {
    ++fired_;
    FreeSharedTimer(timer_);
  });
  timer_->SetEnabled(true);
  EXPECT_EQ(MsUntilFired(200), 100);
  EXPECT_EQ(timer_, nullptr);
  Advance(500);
  EXPECT_EQ(Pump(), 0);
}

TEST_F(SharedTimerTest, HandlerExceptionsAreDiscardedAndTheTimerRunsOn) {
  timer_->SetInterval(50);
  timer_->SetOnTimer([this](TSharedTimer*) {
    ++fired_;
    throw std::runtime_error("boom");
  });
  timer_->SetEnabled(true);
  EXPECT_EQ(MsUntilFired(100), 50);
  EXPECT_EQ(MsUntilFired(100), 50);
}

TEST_F(SharedTimerTest, ANegativeIntervalIsDueAtEveryTick) {
  StartTimer(-1);
  Advance(20);  // taken in by the first tick, checked by the second
  EXPECT_EQ(Pump(), 1);
  EXPECT_EQ(MsUntilFired(100), 10);
}

TEST_F(SharedTimerTest, ATimerWithoutAHandlerPostsNothing) {
  timer_->SetInterval(10);
  timer_->SetEnabled(true);
  const uint64_t before = MessageLoop::Current().HandledCount();
  Advance(100);
  ProcessThreadMessages();
  EXPECT_EQ(MessageLoop::Current().HandledCount(), before);
}

TEST_F(SharedTimerTest, WithoutAnEngineATimerWaitsToBeRegisteredAndIsFreedByItsOwner) {
  FreeSharedTimer(timer_);
  FreeSharedTimerEngine();
  timer_ = CreateSharedTimer();
  StartTimer(100);  // no engine: not registered
  CreateSharedTimerEngine(false);
  engine_ = SharedTimerEngine();
  Advance(300);
  EXPECT_EQ(Pump(), 0);
  timer_->SetEnabled(false);
  timer_->SetEnabled(true);  // now handed to the engine
  EXPECT_EQ(MsUntilFired(200), 100);

  // A timer released after the engine is gone is freed at once (ASan reports a leak if not).
  FreeSharedTimerEngine();
  FreeSharedTimer(timer_);
  CreateSharedTimerEngine(false);
  engine_ = SharedTimerEngine();
}

TEST_F(SharedTimerTest, ATimerOfAFormerEngineRegistersWithTheNewOne) {
  StartTimer(100);
  EXPECT_EQ(MsUntilFired(200), 100);
  FreeSharedTimerEngine();  // active timers are not freed with the engine
  CreateSharedTimerEngine(false);
  engine_ = SharedTimerEngine();
  timer_->SetEnabled(false);
  timer_->SetEnabled(true);
  EXPECT_EQ(MsUntilFired(200), 100);
}

TEST_F(SharedTimerTest, FreeingTheEngineFreesTheTimersWaitingForRemoval) {
  StartTimer(100);
  FreeSharedTimer(timer_);  // queued for removal, no tick yet
  FreeSharedTimerEngine();  // ASan reports a leak unless the engine freed it
  CreateSharedTimerEngine(false);
  engine_ = SharedTimerEngine();
}

}  // namespace
