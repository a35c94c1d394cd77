// TWorkerExecuteThread: a worker that runs queued calls, one per turn, so other workers of
// the same scheduler get turns in between.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

#include "core/threading/worker_threads.h"

namespace ostravix {

using TExecuteProc = std::function<void()>;

class TWorkerExecuteThread : public TWorkerThread {
public:
  // Group: as for TWorkerThread.
  explicit TWorkerExecuteThread(TWorkerThreadsScheduler* Scheduler, const void* Group = nullptr);
  // Waits for a call in progress; the calls not yet started are dropped unrun.
  ~TWorkerExecuteThread() override;

  // Queues the call and asks for a turn.
  void ThreadExecute(TExecuteProc Method);
  // Drops every queued call that has not started.
  void CancelPending();

protected:
  void Execute() override;

private:
  std::mutex queueLock_;
  std::deque<TExecuteProc> queue_;
};

}  // namespace ostravix
