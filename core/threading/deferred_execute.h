// TDeferredExecute: runs procedures on the thread that created it.
//
// Posted calls (etPost, etPostWait) go into a pending list; one pending message drains the
// whole list in order on the owner thread, including calls added while it runs. A sent
// call (etSend) bypasses the list and blocks its caller until it has run, so it can
// overtake posted ones. When the owner's queue is full, the pending message is posted
// again from the "System Thread" scheduler, one try per millisecond, until it goes in.
//
// Calls that never run are released, not lost in silence: when the executor is freed
// with calls still pending (even from inside one of them) or its owner thread ends, the
// remaining calls are dropped and every etPostWait caller among them returns false.
//
// The executor lives and dies on its owner thread; any thread may call Execute.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "core/base/exceptions.h"
#include "core/base/object_lists.h"
#include "core/threading/shared_handle.h"
#include "core/threading/worker_execute_thread.h"

namespace ostravix {

enum TExecuteType { etPost, etSend, etPostWait };

using TDeferredProc = std::function<void()>;

class EDeferredWaitOnOwner : public Exception {
public:
  EDeferredWaitOnOwner() : Exception("A deferred call cannot wait on its own owner thread") {}
};

// Set once; tells the waiter whether the call ran.
class TPendingProcEvent {
public:
  void Set(bool ran);
  // Blocks until set; returns whether the call ran.
  bool Wait();

private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool set_ = false;
  bool ran_ = false;
};

// One queued call, with an optional event (not owned) to set once it has run.
class TPendingProc {
public:
  TPendingProc(TDeferredProc Method, TPendingProcEvent* Event);
  // A call freed unrun still sets its event (to "did not run").
  ~TPendingProc();
  TPendingProc(const TPendingProc&) = delete;
  TPendingProc& operator=(const TPendingProc&) = delete;

  // Runs the call, discarding any exception, then sets the event.
  void Execute();

private:
  TDeferredProc method_;
  TPendingProcEvent* event_;
};

// The pending calls, in the order added. Does not own them in the list's sense: FreeAll
// and destruction free them explicitly. Every operation takes the list's own lock.
class TPendingProcList : public TSimpleLockableObjectList<TPendingProc> {
public:
  TPendingProcList() : TSimpleLockableObjectList<TPendingProc>(false) {}
  ~TPendingProcList() override;

  // Appends; returns the new index.
  int Add(TDeferredProc Method, TPendingProcEvent* Event);
  int Add(TPendingProc* Proc) override;
  void Delete(int Index) override;
  // Frees every entry (outside the lock: a call's captures may do anything) and clears.
  void FreeAll();

  // Guarded by the lock.
  bool DestroyRequested = false;
  // A pending message is on its way (or being retried); cleared by the handler when it
  // finds the list empty. Guarded by the lock.
  bool MessagePending = false;

  // Takes the first entry; nullptr when the list is empty (MessagePending is then
  // cleared) or destruction was requested.
  TPendingProc* TakeFirst();
};

class TDeferredExecute {
public:
  TDeferredExecute();
  // Calls still pending are dropped unrun. Never raises.
  ~TDeferredExecute();
  TDeferredExecute(const TDeferredExecute&) = delete;
  TDeferredExecute& operator=(const TDeferredExecute&) = delete;

  // etPost: queues the call and returns. etSend: runs it on the owner thread and returns
  // after it (at once on the owner thread itself). etPostWait: queues it and waits until
  // it has run; raises EDeferredWaitOnOwner on the owner thread, which would wait forever.
  // Returns false when the call will not run (its owner thread has ended, or the executor
  // was freed first). Raises ESchedulerNotSupplied when the post fails while the System
  // Thread scheduler does not exist; the call is then not queued.
  bool Execute(TDeferredProc Method, TExecuteType ExecuteType);

  // Posted calls queued and not yet taken by the owner (diagnostics).
  int PendingCount();

private:
  bool HandleMessage(TMessage& Message);
  static void RunPending(const std::shared_ptr<TPendingProcList>& list);
  bool Queue(TPendingProc* proc);
  bool PostPendingMessage();
  void ScheduleRetry();
  void RetryPost();
  static void DropPending(TPendingProcList& list);

  uint32_t executeMsg_ = 0;
  uint32_t pendingMsg_ = 0;
  // Shared with the handler while it runs, so the executor can be freed from a call.
  std::shared_ptr<TPendingProcList> list_;
  std::unique_ptr<TSharedHandle> handle_;
  std::weak_ptr<MessageLoop> loop_;
  uint64_t endObserver_ = 0;

  std::mutex retryLock_;  // guards the two fields below
  std::unique_ptr<TWorkerExecuteThread> retry_;
  bool destroying_ = false;
};

}  // namespace ostravix
