#include "core/protocol/command_loader.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "core/base/library_init.h"
#include "core/base/system_info.h"

namespace ostravix {

namespace {

std::mutex gLock;  // guards both below; held while a worker binds to the scheduler
TWorkerThreadsScheduler* gScheduler = nullptr;
// Workers released while running a call: freed once it has ended, never waited for.
std::vector<std::unique_ptr<TWorkerExecuteThread>> gRetired;

// The retired workers whose call has ended, taken out of the list to be freed outside the
// lock (a worker that has just taken up its next, empty, turn is waited for: an instant).
std::vector<std::unique_ptr<TWorkerExecuteThread>> TakeIdleRetiredLocked() {
  std::vector<std::unique_ptr<TWorkerExecuteThread>> idle;
  const auto busy = std::partition(gRetired.begin(), gRetired.end(), [](const auto& w) { return w->Running(); });
  std::move(busy, gRetired.end(), std::back_inserter(idle));
  gRetired.erase(busy, gRetired.end());
  return idle;
}

}  // namespace

void CreateCommandLoaderScheduler(int Threads) {
  std::lock_guard lock(gLock);
  if (gScheduler) return;
  const int threads = Threads > 0 ? Threads : std::min(kCommandLoaderThreads, std::max(GetProcessorCount(), 1));
  gScheduler = new TWorkerThreadsScheduler(threads, kCommandLoaderPriority, kCommandLoaderDebugName, false, 1);
}

void FreeCommandLoaderScheduler() {
  TWorkerThreadsScheduler* scheduler;
  {
    std::lock_guard lock(gLock);
    scheduler = std::exchange(gScheduler, nullptr);
  }
  // Outside the lock: the threads end after their current loads, which may release workers.
  delete scheduler;
  std::vector<std::unique_ptr<TWorkerExecuteThread>> retired;
  {
    std::lock_guard lock(gLock);
    retired.swap(gRetired);
  }
}

void RegisterCommandLoaderScheduler() {
  RegisterUnitInitProc([] { CreateCommandLoaderScheduler(); });
  RegisterUnitFinalizeProc(FreeCommandLoaderScheduler);
}

bool CommandLoaderSchedulerExists() {
  std::lock_guard lock(gLock);
  return gScheduler != nullptr;
}

std::unique_ptr<TWorkerExecuteThread> NewCommandLoaderWorker(const void* Client) {
  std::lock_guard lock(gLock);
  return gScheduler ? std::make_unique<TWorkerExecuteThread>(gScheduler, Client) : nullptr;
}

void ReleaseCommandLoaderWorker(std::unique_ptr<TWorkerExecuteThread> Worker) {
  if (Worker) Worker->CancelPending();
  std::vector<std::unique_ptr<TWorkerExecuteThread>> idle;
  {
    std::lock_guard lock(gLock);
    if (Worker && Worker->Running()) gRetired.push_back(std::move(Worker));
    idle = TakeIdleRetiredLocked();
  }
  // Worker, when not retired, and the idle ones are freed here, outside the lock.
}

int RetiredCommandLoaderWorkers() {
  std::lock_guard lock(gLock);
  return static_cast<int>(gRetired.size());
}

}  // namespace ostravix
