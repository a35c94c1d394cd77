// The one-thread "System Thread" scheduler, where deferred calls whose message could not be
// posted are retried. It exists between the deferred initialization and finalization.
#pragma once

#include <memory>

#include "core/threading/worker_execute_thread.h"

namespace ostravix {

// Do nothing when the scheduler already exists, or does not.
void CreateSystemThreadScheduler();
void FreeSystemThreadScheduler();
// Adds the two above to the deferred initialization and finalization lists.
void RegisterSystemThreadScheduler();

bool SystemThreadSchedulerExists();

// A worker on the scheduler. Raises ESchedulerNotSupplied when the scheduler does not
// exist. Safe against a concurrent FreeSystemThreadScheduler: a worker that outlives the
// scheduler is simply never run again.
std::unique_ptr<TWorkerExecuteThread> NewSystemThreadWorker();

}  // namespace ostravix
