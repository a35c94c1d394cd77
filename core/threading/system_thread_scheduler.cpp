#include "core/threading/system_thread_scheduler.h"

#include <mutex>

#include "core/base/library_init.h"

namespace ostravix {

namespace {

std::mutex gLock;  // guards gScheduler; held while a worker binds to it
TWorkerThreadsScheduler* gScheduler = nullptr;

}  // namespace

void CreateSystemThreadScheduler() {
  std::lock_guard lock(gLock);
  if (!gScheduler) gScheduler = new TWorkerThreadsScheduler(1, tpNormal, "System Thread", false);
}

void FreeSystemThreadScheduler() {
  TWorkerThreadsScheduler* scheduler;
  {
    std::lock_guard lock(gLock);
    scheduler = gScheduler;
    gScheduler = nullptr;
  }
  // Outside the lock: the scheduler waits for a run in progress, which may want a worker.
  delete scheduler;
}

void RegisterSystemThreadScheduler() {
  RegisterUnitInitProc(CreateSystemThreadScheduler);
  RegisterUnitFinalizeProc(FreeSystemThreadScheduler);
}

bool SystemThreadSchedulerExists() {
  std::lock_guard lock(gLock);
  return gScheduler != nullptr;
}

std::unique_ptr<TWorkerExecuteThread> NewSystemThreadWorker() {
  std::lock_guard lock(gLock);
  return std::make_unique<TWorkerExecuteThread>(gScheduler);
}

}  // namespace ostravix
