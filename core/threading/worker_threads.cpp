#include "core/threading/worker_threads.h"

#include <algorithm>

#include "core/base/ticks.h"

namespace ostravix {
namespace detail {

namespace {

// An intrusive doubly linked list whose ends are First and Last; Links gives an item's links.
template <class T, class LinksOf>
void PushBack(T*& First, T*& Last, T* Item, LinksOf Links) {
  Links(Item) = {Last, nullptr};
  (Last ? Links(Last).next : First) = Item;
  Last = Item;
}

template <class T, class LinksOf>
void Unlink(T*& First, T*& Last, T* Item, LinksOf Links) {
  ChainLinks<T>& links = Links(Item);
  (links.prev ? Links(links.prev).next : First) = links.next;
  (links.next ? Links(links.next).prev : Last) = links.prev;
  links = {};
}

ChainLinks<ReadyGroup>& RoundLinks(ReadyGroup* Group) { return Group->round; }

}  // namespace

ChainLinks<TWorkerThread>& SchedulerCore::QueueLinks(TWorkerThread* worker) { return worker->queueLinks_; }

ReadyGroup* SchedulerCore::JoinGroup(const void* Key) {
  std::lock_guard lock(lock_);
  ReadyGroup& group = groups_[Key];
  ++group.members;
  return &group;
}

void SchedulerCore::LeaveGroup(const void* Key) {
  std::lock_guard lock(lock_);
  const auto it = groups_.find(Key);
  if (it != groups_.end() && --it->second.members == 0) groups_.erase(it);
}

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
      ReadyGroup* group = worker->group_;
      if (!group->first) PushBack(roundFirst_, roundLast_, group, RoundLinks);
      PushBack(group->first, group->last, worker, QueueLinks);
      worker->queued_ = true;
      ++waiting_;
    }
    // A running worker is taken up by its own thread after the run, and a worker whose group
    // is on all the threads it may have by the thread that ends the group's run; any other
    // thread woken for it would go back to sleep.
    if (!worker->Running() && !Full(worker->group_)) sleeper = TakeSleeperLocked();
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

void SchedulerCore::Withdraw(std::span<TWorkerThread* const> workers) {
  std::lock_guard lock(lock_);
  for (TWorkerThread* worker : workers) {
    worker->terminated_.store(true, std::memory_order_release);
    if (worker->queued_) Unqueue(worker);
  }
}

void SchedulerCore::Unqueue(TWorkerThread* worker) {
  ReadyGroup* group = worker->group_;
  Unlink(group->first, group->last, worker, QueueLinks);
  worker->queued_ = false;
  --waiting_;
  if (!group->first) Unlink(roundFirst_, roundLast_, group, RoundLinks);
}

// Walks the round's groups in order, but those on all the threads they may have, and each
// group's workers in order; the first worker neither running nor undue is taken, and its
// group goes to the round's end. When none is, waitMs is the time until the earliest undue
// worker falls due.
TWorkerThread* SchedulerCore::FindRunnable(uint32_t& waitMs, bool& mustWait) {
  mustWait = false;
  for (ReadyGroup* group = roundFirst_; group; group = group->round.next) {
    if (Full(group)) continue;
    for (TWorkerThread* worker = group->first; worker; worker = worker->queueLinks_.next) {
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
      ++group->running;
      Unqueue(worker);
      if (group->first && group != roundLast_) {
        Unlink(roundFirst_, roundLast_, group, RoundLinks);
        PushBack(roundFirst_, roundLast_, group, RoundLinks);
      }
      return worker;
    }
  }
  return nullptr;
}

TWorkerThread* SchedulerCore::TakeNext(const TSimpleThread& caller, ThreadParker& parker, TWorkerThread* finished) {
  std::unique_lock lock(lock_);
  if (finished) {
    --finished->group_->running;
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
  // A group in the round has a worker waiting; its last one takes the group out.
  while (roundFirst_) Unqueue(roundFirst_->first);
}

bool SchedulerCore::Closed() {
  std::lock_guard lock(lock_);
  return closed_;
}

int SchedulerCore::Sleepers() {
  std::lock_guard lock(lock_);
  return static_cast<int>(sleepers_.size());
}

uint64_t SchedulerCore::Woken() {
  std::lock_guard lock(lock_);
  return woken_;
}

int SchedulerCore::Waiting() {
  std::lock_guard lock(lock_);
  return waiting_;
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
                                                 bool InitializeCOM, int MaxThreadsPerGroup)
    : core_(std::make_shared<detail::SchedulerCore>(std::max(MaxThreadsPerGroup, 0))) {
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

TWorkerThread::TWorkerThread(TWorkerThreadsScheduler* Scheduler, const void* Group)
    : scheduler_(Scheduler), core_(Scheduler ? Scheduler->core_ : nullptr), groupKey_(Group) {
  if (!Scheduler) throw ESchedulerNotSupplied();
  if (Group) group_ = core_->JoinGroup(Group);
}

TWorkerThread::~TWorkerThread() {
  Terminate();
  if (groupKey_) core_->LeaveGroup(groupKey_);
}

void TWorkerThread::Work(uint32_t Interval) { core_->Add(this, Interval); }

void TWorkerThread::Terminate() {
  if (!Terminated()) {
    TWorkerThread* const self = this;
    core_->Withdraw({&self, 1});
  }
  core_->WaitWhileRunning(this);
}

void TWorkerThread::Withdraw(std::span<TWorkerThread* const> Workers) {
  // One locked step per scheduler: the workers of one come together.
  for (size_t from = 0, to; from < Workers.size(); from = to) {
    for (to = from + 1; to < Workers.size() && Workers[to]->core_ == Workers[from]->core_;) ++to;
    Workers[from]->core_->Withdraw(Workers.subspan(from, to - from));
  }
}

}  // namespace ostravix
