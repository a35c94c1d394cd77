#include "core/threading/shared_timer.h"

#include <algorithm>
#include <utility>

#include "core/threading/simple_thread.h"
#include "core/base/ticks.h"

namespace ostravix {

namespace {

// Guards gEngine: held while a timer is handed to the engine, so the engine is never freed
// under a hand-over, and while the engine is freed. The engine thread never takes it.
std::mutex gEngineLock;
TSharedTimerEngine* gEngine = nullptr;
std::atomic<uint64_t> gNextEngineId{1};

bool Contains(const std::vector<TSharedTimer*>& list, const TSharedTimer* timer) {
  return std::find(list.begin(), list.end(), timer) != list.end();
}

void Erase(std::vector<TSharedTimer*>& list, const TSharedTimer* timer) {
  list.erase(std::remove(list.begin(), list.end(), timer), list.end());
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TSharedTimer

TSharedTimer::TSharedTimer() : lastTick_(GetTicks()), ownerThread_(std::this_thread::get_id()) {
  handle_ = std::make_unique<TSharedHandle>(TMessageArray{&messageId_},
                                            [this](TSharedHandle*, TMessage& m) { return HandleMessage(m); });
}

TSharedTimer::~TSharedTimer() = default;

void TSharedTimer::SetEnabled(bool value) {
  if (enabled_.load() == value) return;
  // The start goes first, so the engine never sees the new state with a stale start.
  lastTick_.store(GetTicks());
  enabled_.store(value);
  std::lock_guard lock(gEngineLock);
  if (!gEngine) return;
  if (registeredWith_ != gEngine->Id()) {
    gEngine->AddTimer(this);
    registeredWith_ = gEngine->Id();
  }
  gEngine->UpdateTimer(this);
}

void TSharedTimer::SetInterval(int value) {
  if (interval_.exchange(value) != value && enabled_.load()) WakeEngine();
}

void TSharedTimer::SetOnTimer(TTimerEvent handler) {
  onTimer_ = std::move(handler);
  hasHandler_.store(static_cast<bool>(onTimer_));
  if (onTimer_ && enabled_.load()) WakeEngine();
}

void TSharedTimer::WakeEngine() {
  std::lock_guard lock(gEngineLock);
  if (gEngine && registeredWith_ == gEngine->Id()) gEngine->Wake();
}

bool TSharedTimer::Overdue() const {
  // Signed 64-bit, so a negative interval is always due.
  return int64_t(interval_.load()) <= int64_t(TicksSince(lastTick_.load()));
}

std::optional<int64_t> TSharedTimer::MsUntilDue() const {
  if (!enabled_.load() || !hasHandler_.load()) return std::nullopt;
  const int64_t left = int64_t(interval_.load()) - int64_t(TicksSince(lastTick_.load()));
  // The flag is read after the clock: an owner clearing it now finds the timer overdue and
  // wakes the engine.
  if (left <= 0 && posted_.load()) return std::nullopt;
  return left;
}

void TSharedTimer::Check() {
  if (!enabled_.load() || !hasHandler_.load() || posted_.load() || !Overdue()) return;
  std::lock_guard lock(timerLock_);
  posted_.store(true);
  if (!handle_ || !handle_->PostMessage(messageId_, 0, 0)) posted_.store(false);
  // A failed post (the owner's queue full, or its loop gone) counts as a tick too: the
  // next try comes an interval later, never at every engine tick while the timer exists.
  lastTick_.store(GetTicks());
}

bool TSharedTimer::HandleMessage(TMessage& Message) {
  if (Message.Msg != messageId_) return false;
  if (enabled_.load() && onTimer_) {
    const TTimerEvent handler = onTimer_;  // the handler may replace itself
    inHandler_ = true;
    try {
      handler(this);
    } catch (...) {
      // The timer keeps running.
    }
    inHandler_ = false;
  }
  posted_.store(false);
  // Handled only after its next interval had passed: the engine, which left it out while
  // the message was on its way, must look at it again.
  if (enabled_.load() && hasHandler_.load() && Overdue()) WakeEngine();
  // Freed from inside its own handler: released only now that the handler is done.
  if (freeRequested_) Release();
  return true;
}

void TSharedTimer::Release() {
  std::unique_lock engineLock(gEngineLock);
  {
    std::lock_guard lock(timerLock_);
    if (handle_) handle_->Destroy();
    handle_.reset();
  }
  if (gEngine) {
    gEngine->RemoveTimer(this);
    return;
  }
  // No engine to free it (never created, or already gone): the owner frees it.
  engineLock.unlock();
  delete this;
}

TSharedTimer* CreateSharedTimer() { return new TSharedTimer(); }

void FreeSharedTimer(TSharedTimer*& Timer) {
  TSharedTimer* timer = Timer;
  if (!timer) return;
  // Checked before anything changes: the handler belongs to the owner thread.
  if (std::this_thread::get_id() != timer->ownerThread_) throw EHandleWrongThread();
  timer->SetOnTimer(nullptr);
  if (timer->inHandler_) {
    timer->freeRequested_ = true;
  } else {
    timer->Release();
  }
  Timer = nullptr;
}

// ---------------------------------------------------------------------------------------
// TSharedTimerEngine

// Sleeps until the next tick with a timer to check, or until woken; takes in the queues
// whenever it wakes. At most one tick per grid step: a late tick does not make a burst.
class TSharedTimerEngine::TEngineThread final : public TSimpleThread {
public:
  explicit TEngineThread(TSharedTimerEngine& engine) : TSimpleThread("Shared Timer Engine"), engine_(engine) {
    Start();
  }
  ~TEngineThread() override { TerminateAndWait(); }

protected:
  void Execute() override {
    uint64_t notBefore = 0;
    while (!Terminated()) {
      try {
        notBefore = Step(notBefore);
      } catch (...) {
        // Out of memory at worst; the engine must keep ticking.
      }
    }
  }

private:
  // Ticks when the next tick is due, else sleeps towards it; returns the earliest time of
  // the tick after.
  uint64_t Step(uint64_t notBefore) {
    engine_.TakeQueued();
    const std::optional<uint64_t> next = engine_.NextTick();
    if (!next) {
      SleepAlertable(kUntilWoken);
      return notBefore;
    }
    const uint64_t due = std::max(*next, notBefore);
    const uint64_t now = GetTickCount64();
    if (now < due) {
      SleepAlertable(static_cast<uint32_t>(std::min<uint64_t>(due - now, kUntilWoken - 1)));
      return notBefore;
    }
    engine_.Tick();
    return (now / kTickMs + 1) * kTickMs;
  }

  TSharedTimerEngine& engine_;
};

TSharedTimerEngine::TSharedTimerEngine(bool OwnThread) : id_(gNextEngineId.fetch_add(1)) {
  if (OwnThread) thread_ = std::make_unique<TEngineThread>(*this);
}

TSharedTimerEngine::~TSharedTimerEngine() {
  thread_.reset();
  std::vector<TSharedTimer*> removed;
  {
    std::lock_guard lock(queueLock_);
    removed.swap(toRemove_);
  }
  for (TSharedTimer* timer : removed) delete timer;
}

void TSharedTimerEngine::AddTimer(TSharedTimer* Timer) { Queue(toAdd_, Timer); }

void TSharedTimerEngine::RemoveTimer(TSharedTimer* Timer) { Queue(toRemove_, Timer); }

void TSharedTimerEngine::UpdateTimer(TSharedTimer* Timer) { Queue(toUpdate_, Timer); }

void TSharedTimerEngine::Queue(std::vector<TSharedTimer*>& queue, TSharedTimer* Timer) {
  {
    std::lock_guard lock(queueLock_);
    queue.push_back(Timer);
  }
  Wake();
}

void TSharedTimerEngine::Wake() {
  if (thread_) thread_->WakeUp();
}

bool TSharedTimerEngine::Queued() const {
  std::lock_guard lock(queueLock_);
  return !toAdd_.empty() || !toUpdate_.empty() || !toRemove_.empty();
}

void TSharedTimerEngine::Tick() {
  for (TSharedTimer* timer : enabled_) timer->Check();
  TakeQueued();
}

std::optional<uint64_t> TSharedTimerEngine::NextTick() const {
  std::optional<int64_t> soonest;
  for (const TSharedTimer* timer : enabled_) {
    const std::optional<int64_t> ms = timer->MsUntilDue();
    if (ms && (!soonest || *ms < *soonest)) soonest = ms;
  }
  if (!soonest) return std::nullopt;
  // An overdue timer's tick lies in the past: the engine ticks at once.
  const int64_t due = std::max<int64_t>(int64_t(GetTickCount64()) + *soonest, 0);
  return (uint64_t(due) + kTickMs - 1) / kTickMs * kTickMs;
}

void TSharedTimerEngine::TakeQueued() {
  // One snapshot of the three queues: an update or removal is never seen before the
  // addition queued ahead of it.
  std::vector<TSharedTimer*> added, updated, removed;
  {
    std::lock_guard lock(queueLock_);
    added.swap(toAdd_);
    updated.swap(toUpdate_);
    removed.swap(toRemove_);
  }
  active_.insert(active_.end(), added.begin(), added.end());
  for (TSharedTimer* timer : updated) {
    if (!Contains(active_, timer)) {
      Erase(enabled_, timer);
    } else if (timer->Enabled()) {
      if (!Contains(enabled_, timer)) enabled_.push_back(timer);
    } else {
      Erase(enabled_, timer);
    }
  }
  for (TSharedTimer* timer : removed) {
    Erase(active_, timer);
    Erase(enabled_, timer);
    delete timer;
  }
}

// ---------------------------------------------------------------------------------------
// The process's engine

void CreateSharedTimerEngine(bool OwnThread) {
  std::lock_guard lock(gEngineLock);
  if (!gEngine) gEngine = new TSharedTimerEngine(OwnThread);
}

void FreeSharedTimerEngine() {
  // Freed, and so its thread stopped, before it leaves reach: a timer released on another
  // thread meanwhile waits here and then frees itself, never while the engine may still
  // check it. Safe to wait for the thread under the lock, which that thread never takes.
  std::lock_guard lock(gEngineLock);
  delete std::exchange(gEngine, nullptr);
}

TSharedTimerEngine* SharedTimerEngine() {
  std::lock_guard lock(gEngineLock);
  return gEngine;
}

}  // namespace ostravix
