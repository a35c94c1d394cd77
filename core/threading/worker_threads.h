// The pool scheduler: a fixed set of threads that run queued units of work.
//
// A TWorkerThread is not a thread: it asks its scheduler to run its Execute once, now
// (Work(0)) or not before an interval has passed (Work(ms)). A worker never runs on two
// threads at once: the ready list holds it at most once, it leaves the list in the same
// locked step that marks it running, and running workers are skipped. Work called while
// it runs puts it back into the list; it runs again after the current run has ended.
//
// Turns go round by group, so that whoever owns many workers cannot take the turns of
// whoever owns few. A worker may be given a group when it is made (an opaque key: the
// workers made with the same key on one scheduler share it); a worker without one is a
// group of its own. A thread looking for work takes the first runnable worker (neither
// running nor waiting for its interval) of the first group in the round that has one; that
// group then goes to the round's end while it still has workers waiting. A group joins the
// round at its end when one of its workers starts to wait, and within a group workers wait
// in the order of their first Work since their last run. So a group's waiting worker runs
// within one round of the groups however many workers another group has waiting, and
// workers without a group run in the order of their first Work, as in a plain list.
// A scheduler may also hold each group to a number of threads at once
// (MaxThreadsPerGroup): a group's workers then wait, its place in the round kept, while
// that many of them run, and the other threads stay free for the other groups.
//
// Idle scheduler threads sleep, each on its own parker, until work is added or the
// earliest delayed worker falls due; nothing polls. Work wakes one sleeping thread, the one
// that went to sleep last, and none when every thread is busy or when the worker is running
// (the thread running it takes it up again once the run ends): a stream of Work calls into
// a busy pool costs no system call.
//
// Stopping many workers: Terminate waits for each worker's run in turn, while the threads
// go on taking the workers not yet terminated, so that stopping a hundred busy workers one
// by one waits for about a hundred runs. Withdraw stops them all at once without waiting;
// terminating them afterwards waits only for the runs already in progress.
//
// Lifetimes: the owner terminates or frees its workers before it frees the scheduler.
// Should a worker outlive its scheduler anyway, its Work is ignored and its Terminate
// returns at once; it never touches the freed scheduler (SchedulerGone tells).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <unordered_map>
#include <vector>

#include "core/base/exceptions.h"
#include "core/threading/simple_thread.h"
#include "core/base/types.h"
#include "platform/thread_parker.h"

namespace ostravix {

class TWorkerThread;
class TWorkerThreadsScheduler;

class ESchedulerNotSupplied : public Exception {
public:
  ESchedulerNotSupplied() : Exception("Scheduler not supplied") {}
};

namespace detail {

// Links of an intrusive list: waiting needs no allocation.
template <class T>
struct ChainLinks {
  T* prev = nullptr;
  T* next = nullptr;
};

// The workers of one group that wait, in order. A group is in the round exactly while one
// of its workers waits.
struct ReadyGroup {
  TWorkerThread* first = nullptr;
  TWorkerThread* last = nullptr;
  ChainLinks<ReadyGroup> round;
  int members = 0;  // the workers that share it (a worker's own group: unused)
  int running = 0;  // its workers on a thread now
};

// The scheduler's shared state. Workers hold it as well, so it lives until the last of
// them is gone. One lock guards the ready list and every worker's scheduling fields.
class SchedulerCore {
public:
  // 0: no limit.
  explicit SchedulerCore(int MaxRunningPerGroup) : maxRunningPerGroup_(MaxRunningPerGroup) {}

  // The group shared by the workers made with Key (created by the first of them, freed
  // when the last is destroyed).
  ReadyGroup* JoinGroup(const void* Key);
  void LeaveGroup(const void* Key);

  void Add(TWorkerThread* worker, uint32_t interval);
  // Terminates the workers and takes them out of the ready list, in one locked step.
  void Withdraw(std::span<TWorkerThread* const> workers);
  // Ends the run of `finished` (when not null), then blocks until a worker is due (it is
  // then marked running and leaves the ready list) or the calling scheduler thread is told
  // to terminate (nullptr). The caller sleeps on its own parker.
  TWorkerThread* TakeNext(const TSimpleThread& caller, ThreadParker& parker, TWorkerThread* finished);
  void WaitWhileRunning(TWorkerThread* worker);
  // Wakes every sleeping scheduler thread (to see its terminated flag).
  void WakeAll();
  // The scheduler is gone: the ready list is emptied and later Work calls are ignored.
  void Close();
  bool Closed();
  // For tests: the threads asleep or on their way to sleep, the threads Add has woken, and
  // the workers in the ready list.
  int Sleepers();
  uint64_t Woken();
  int Waiting();

private:
  TWorkerThread* FindRunnable(uint32_t& waitMs, bool& mustWait);
  bool Full(const ReadyGroup* group) const { return maxRunningPerGroup_ > 0 && group->running >= maxRunningPerGroup_; }
  // Takes the worker out of its group's waiting list; the group leaves the round when
  // that was its last waiting worker.
  void Unqueue(TWorkerThread* worker);
  static ChainLinks<TWorkerThread>& QueueLinks(TWorkerThread* worker);
  // With the lock held: the thread that went to sleep last leaves the sleepers, to be woken
  // by the caller once the lock is released; nullptr when none sleeps.
  ThreadParker* TakeSleeperLocked();

  std::mutex lock_;
  std::condition_variable runEnded_;
  // The ready list: the groups with waiting workers, in turn order.
  ReadyGroup* roundFirst_ = nullptr;
  ReadyGroup* roundLast_ = nullptr;
  std::unordered_map<const void*, ReadyGroup> groups_;  // the shared ones, by key
  // The parkers of the threads asleep or on their way to sleep, the latest last.
  std::vector<ThreadParker*> sleepers_;
  uint64_t woken_ = 0;
  int waiting_ = 0;
  bool closed_ = false;
  const int maxRunningPerGroup_;
};

}  // namespace detail

// One thread of a scheduler, named "<stem> #<ID>".
class TSystemThread final : public TSimpleThread {
public:
  // Affinity >= 0 binds the thread to that processor; -1 leaves it unbound. InitializeCOM
  // has no meaning on Linux and is kept for the callers' sake.
  TSystemThread(std::shared_ptr<detail::SchedulerCore> core, int ID, TThreadPriority APriority,
                const String& SystemThreadDebugName, bool InitializeCOM, int Affinity);
  ~TSystemThread() override;

  bool InitializeCOM() const { return initializeCOM_; }

protected:
  void Execute() override;

private:
  std::shared_ptr<detail::SchedulerCore> core_;
  ThreadParker parker_;
  bool initializeCOM_;
};

class TWorkerThreadsScheduler {
public:
  // SystemThreads <= 0 creates no thread: such a scheduler never runs a worker.
  // MaxThreadsPerGroup > 0: the workers of one group run on at most that many threads at
  // once (workers without a group are groups of one).
  TWorkerThreadsScheduler(int SystemThreads, TThreadPriority SystemThreadPriority,
                          const String& SystemThreadDebugName, bool InitializeCOM, int MaxThreadsPerGroup = 0);
  // Stops its threads, each after its current run. Workers still waiting are not freed.
  ~TWorkerThreadsScheduler();
  TWorkerThreadsScheduler(const TWorkerThreadsScheduler&) = delete;
  TWorkerThreadsScheduler& operator=(const TWorkerThreadsScheduler&) = delete;

  int ThreadCount() const { return static_cast<int>(threads_.size()); }
  const TSystemThread& Thread(int index) const { return *threads_[index]; }

  // For tests: the threads asleep (or on their way to sleep), how many sleeping threads
  // Work has woken so far, and the workers waiting for a run.
  int SleepingThreads() const { return core_->Sleepers(); }
  uint64_t ThreadsWoken() const { return core_->Woken(); }
  int WaitingWorkers() const { return core_->Waiting(); }

private:
  friend class TWorkerThread;

  std::shared_ptr<detail::SchedulerCore> core_;
  std::vector<std::unique_ptr<TSystemThread>> threads_;
};

class TWorkerThread {
public:
  // Raises ESchedulerNotSupplied for a null scheduler. Group: the key of the group whose
  // turns this worker shares; null gives it a group of its own.
  explicit TWorkerThread(TWorkerThreadsScheduler* Scheduler, const void* Group = nullptr);
  // Terminates. A derived class whose Execute uses its own members calls Terminate
  // first in its own destructor, since a run may still be in progress.
  virtual ~TWorkerThread();
  TWorkerThread(const TWorkerThread&) = delete;
  TWorkerThread& operator=(const TWorkerThread&) = delete;

  // Asks for one run of Execute: at once for 0, else not before Interval ms from now.
  // Every call overrides the delay of a run still waiting. Returns at once.
  void Work(uint32_t Interval);

  // Withdraws the worker and waits until a run in progress has ended; Work has no
  // effect afterwards. Never call it from the worker's own Execute.
  void Terminate();
  // Terminates the workers at once without waiting: none of them starts a run once this
  // returns, while the runs in progress go on (their Terminate waits for them). Any thread.
  static void Withdraw(std::span<TWorkerThread* const> Workers);
  bool Terminated() const { return terminated_.load(std::memory_order_acquire); }
  bool Running() const { return running_.load(std::memory_order_acquire); }
  // Its scheduler has been freed: the worker will never run again.
  bool SchedulerGone() const { return core_->Closed(); }

  TWorkerThreadsScheduler* Scheduler() const { return scheduler_; }

protected:
  // One turn of work, on a scheduler thread. Exceptions are caught there and dropped.
  virtual void Execute() = 0;

private:
  friend class detail::SchedulerCore;
  friend class TSystemThread;

  TWorkerThreadsScheduler* const scheduler_;
  const std::shared_ptr<detail::SchedulerCore> core_;
  const void* const groupKey_;
  std::atomic<bool> terminated_{false};
  std::atomic<bool> running_{false};
  // Guarded by the core's lock.
  bool delayed_ = false;
  uint32_t scheduledTick_ = 0;
  uint32_t interval_ = 0;
  bool queued_ = false;
  detail::ChainLinks<TWorkerThread> queueLinks_;  // within its group
  detail::ReadyGroup ownGroup_;                    // used when it has no shared one
  detail::ReadyGroup* group_ = &ownGroup_;
};

}  // namespace ostravix
