#include "core/threading/worker_threads.h"

#include <chrono>

#include "core/base/ticks.h"

namespace ostravix {
namespace detail {

void SchedulerCore::Add(TWorkerThread* worker, uint32_t interval) {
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
  }
  workAdded_.notify_one();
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

TWorkerThread* SchedulerCore::TakeNext(const TSimpleThread& caller) {
  std::unique_lock lock(lock_);
  while (!caller.Terminated()) {
    uint32_t waitMs = 0;
    bool mustWait = false;
    if (TWorkerThread* worker = FindRunnable(waitMs, mustWait)) return worker;
    if (mustWait) {
      workAdded_.wait_for(lock, std::chrono::milliseconds(waitMs));
    } else {
      workAdded_.wait(lock);
    }
  }
  return nullptr;
}

void SchedulerCore::EndRun(TWorkerThread* worker) {
  {
    std::lock_guard lock(lock_);
    worker->running_.store(false, std::memory_order_release);
  }
  runEnded_.notify_all();
}

void SchedulerCore::WaitWhileRunning(TWorkerThread* worker) {
  std::unique_lock lock(lock_);
  runEnded_.wait(lock, [worker] { return !worker->Running(); });
}

void SchedulerCore::WakeAll() {
  { std::lock_guard lock(lock_); }  // a thread between its check and its wait sees the flag
  workAdded_.notify_all();
}

void SchedulerCore::Close() {
  std::lock_guard lock(lock_);
  closed_ = true;
  for (TWorkerThread* worker : ready_) worker->queued_ = false;
  ready_.clear();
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
  while (TWorkerThread* worker = core_->TakeNext(*this)) {
    try {
      worker->Execute();
    } catch (...) {
      // A failing turn leaves the worker idle and schedulable again.
    }
    core_->EndRun(worker);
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
