#include "core/threading/worker_threads.h"

#include <algorithm>

#include "core/base/ticks.h"

namespace ostravix {
namespace detail {

void SchedulerCore::Add(TWorkerThread* worker, uint32_t interval) {
  ThreadParker* sleeper = nullptr;
  {
    std::lock_guard lock(lock_);
    if (closed_ || worker->Terminated()) return;
    worker->delayed_ = interval > 0;
    if (worker->delayed_) {
      worker->scheduledTick_ = GetTicks();
      worker->interval_ = interval;
    }
    if (!worker->queued_) {
      worker->queuePos_ = ready_.insert(ready_.end(), worker);
      worker->queued_ = true;
    }
    // A running worker is taken up by its own thread after the run; any other thread woken
    // for it would find it running and go back to sleep.
    if (!worker->Running()) sleeper = TakeSleeperLocked();
    if (sleeper) ++woken_;
  }
  if (sleeper) sleeper->Unpark();
}

ThreadParker* SchedulerCore::TakeSleeperLocked() {
  if (sleepers_.empty()) return nullptr;
  ThreadParker* sleeper = sleepers_.back();
  sleepers_.pop_back();
  return sleeper;
}

void SchedulerCore::Remove(TWorkerThread* worker) {
  std::lock_guard lock(lock_);
  if (!worker->queued_) return;
  ready_.erase(worker->queuePos_);
  worker->queued_ = false;
}

// Walks the ready list in order; the first worker neither running nor undue is taken.
// When none is, waitMs is the time until the earliest undue worker falls due.
TWorkerThread* SchedulerCore::FindRunnable(uint32_t& waitMs, bool& mustWait) {
  mustWait = false;
  for (auto it = ready_.begin(); it != ready_.end(); ++it) {
    TWorkerThread* worker = *it;
    if (worker->Running()) continue;
    if (worker->delayed_) {
      const uint32_t elapsed = TicksSince(worker->scheduledTick_);
      if (elapsed < worker->interval_) {
        const uint32_t left = worker->interval_ - elapsed;
        if (!mustWait || left < waitMs) waitMs = left;
        mustWait = true;
        continue;
      }
    }
    worker->running_.store(true, std::memory_order_release);
    ready_.erase(it);
    worker->queued_ = false;
    return worker;
  }
  return nullptr;
}

TWorkerThread* SchedulerCore::TakeNext(const TSimpleThread& caller, ThreadParker& parker, TWorkerThread* finished) {
  std::unique_lock lock(lock_);
  if (finished) {
    finished->running_.store(false, std::memory_order_release);
    runEnded_.notify_all();  // no system call unless a Terminate waits
  }
  while (!caller.Terminated()) {
    uint32_t waitMs = 0;
    bool mustWait = false;
    if (TWorkerThread* worker = FindRunnable(waitMs, mustWait)) return worker;
    sleepers_.push_back(&parker);
    lock.unlock();
    parker.Park(mustWait ? static_cast<int>(std::min<uint32_t>(waitMs, INT32_MAX)) : -1);
    lock.lock();
    // Woken by a waker, it was taken off already; out of time or told to end, it is still on.
    const auto it = std::find(sleepers_.begin(), sleepers_.end(), &parker);
    if (it != sleepers_.end()) sleepers_.erase(it);
  }
  return nullptr;
}

void SchedulerCore::WaitWhileRunning(TWorkerThread* worker) {
  std::unique_lock lock(lock_);
  runEnded_.wait(lock, [worker] { return !worker->Running(); });
}

void SchedulerCore::WakeAll() {
  // Under the lock: a thread between its check of the flag and its sleep is on the list.
  std::lock_guard lock(lock_);
  while (ThreadParker* sleeper = TakeSleeperLocked()) sleeper->Unpark();
}

void SchedulerCore::Close() {
  std::lock_guard lock(lock_);
  closed_ = true;
  for (TWorkerThread* worker : ready_) worker->queued_ = false;
  ready_.clear();
}

int SchedulerCore::Sleepers() {
  std::lock_guard lock(lock_);
  return static_cast<int>(sleepers_.size());
}

uint64_t SchedulerCore::Woken() {
  std::lock_guard lock(lock_);
  return woken_;
}

}  // namespace detail

TSystemThread::TSystemThread(std::shared_ptr<detail::SchedulerCore> core, int ID,
                             TThreadPriority APriority, const String& SystemThreadDebugName,
                             bool InitializeCOM, int Affinity)
    : TSimpleThread(SystemThreadDebugName + " #" + std::to_string(ID)),
      core_(std::move(core)),
      initializeCOM_(InitializeCOM) {
  SetPriority(APriority);
  SetAffinity(Affinity);
  Start();
}

TSystemThread::~TSystemThread() {
  Terminate();
  core_->WakeAll();
  WaitFor();
}

void TSystemThread::Execute() {
  TWorkerThread* worker = nullptr;
  while ((worker = core_->TakeNext(*this, parker_, worker)) != nullptr) {
    try {
      worker->Execute();
    } catch (...) {
      // A failing turn leaves the worker idle and schedulable again.
    }
  }
}

TWorkerThreadsScheduler::TWorkerThreadsScheduler(int SystemThreads,
                                                 TThreadPriority SystemThreadPriority,
                                                 const String& SystemThreadDebugName,
                                                 bool InitializeCOM)
    : core_(std::make_shared<detail::SchedulerCore>()) {
  for (int id = 1; id <= SystemThreads; ++id) {
    threads_.push_back(std::make_unique<TSystemThread>(core_, id, SystemThreadPriority,
                                                       SystemThreadDebugName, InitializeCOM, -1));
  }
}

TWorkerThreadsScheduler::~TWorkerThreadsScheduler() {
  // Tell every thread first, so they all leave together instead of one by one.
  for (auto& thread : threads_) thread->Terminate();
  core_->WakeAll();
  threads_.clear();
  core_->Close();
}

TWorkerThread::TWorkerThread(TWorkerThreadsScheduler* Scheduler)
    : scheduler_(Scheduler), core_(Scheduler ? Scheduler->core_ : nullptr) {
  if (!Scheduler) throw ESchedulerNotSupplied();
}

TWorkerThread::~TWorkerThread() { Terminate(); }

void TWorkerThread::Work(uint32_t Interval) { core_->Add(this, Interval); }

void TWorkerThread::Terminate() {
  if (!terminated_.exchange(true, std::memory_order_acq_rel)) core_->Remove(this);
  core_->WaitWhileRunning(this);
}

}  // namespace ostravix
