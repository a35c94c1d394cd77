#include "core/threading/worker_execute_thread.h"

#include <utility>

namespace ostravix {

TWorkerExecuteThread::TWorkerExecuteThread(TWorkerThreadsScheduler* Scheduler, const void* Group)
    : TWorkerThread(Scheduler, Group) {}

TWorkerExecuteThread::~TWorkerExecuteThread() {
  Terminate();
  CancelPending();
}

void TWorkerExecuteThread::ThreadExecute(TExecuteProc Method) {
  {
    std::lock_guard lock(queueLock_);
    queue_.push_back(std::move(Method));
  }
  Work(0);
}

void TWorkerExecuteThread::CancelPending() {
  std::deque<TExecuteProc> dropped;
  {
    std::lock_guard lock(queueLock_);
    dropped.swap(queue_);
  }
  // The calls are destroyed outside the lock: their captures may do anything.
}

void TWorkerExecuteThread::Execute() {
  TExecuteProc call;
  {
    std::lock_guard lock(queueLock_);
    if (queue_.empty()) return;
    call = std::move(queue_.front());
    queue_.pop_front();
  }
  // The next turn is asked for also when the call raises; Work is ignored once terminated.
  struct NextTurn {
    TWorkerExecuteThread* self;
    TExecuteProc& call;
    ~NextTurn() {
      call = nullptr;
      self->Work(0);
    }
  } nextTurn{this, call};
  call();
}

}  // namespace ostravix
