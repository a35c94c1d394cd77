// The "Command Loader" scheduler: the few threads on which the connections decode and load
// the received commands that are costly to read (a session's configuration, with its nested
// blocks and compressed texts), so that the socket's thread, which serves every connection,
// never spends a load's tens of milliseconds on one of them. Each connection has a worker
// of its own on it (one frame at a time, in order); the threads run below normal priority,
// since a load serves one client while the sessions' work and the socket's thread serve all.
// The workers of one client (a group, worker_threads.h) take their turns together and hold
// at most one thread at once, so a client that opens more connections gains no turns, and
// another client's load waits for no more than one load in progress.
//
// It exists between the deferred initialization and finalization; its finalization runs
// before the command registry's, so no load outlives the classes it makes. Without it
// (a program or test that never made it) connections load every command where they cut it.
#pragma once

#include <memory>

#include "core/threading/worker_execute_thread.h"

namespace ostravix {

// Threads of the scheduler, at most one per processor.
constexpr int kCommandLoaderThreads = 2;
constexpr TThreadPriority kCommandLoaderPriority = tpLower;
inline constexpr const char* kCommandLoaderDebugName = "Command Loader";

// Do nothing when the scheduler already exists, or does not. Threads <= 0: the default.
void CreateCommandLoaderScheduler(int Threads = 0);
// Stops the threads after their current loads, then frees the workers given back busy.
void FreeCommandLoaderScheduler();
// Adds the two above to the deferred initialization and finalization lists.
void RegisterCommandLoaderScheduler();
bool CommandLoaderSchedulerExists();

// A serial worker on the scheduler, in the group of Client (null: a group of its own);
// nullptr when the scheduler does not exist.
std::unique_ptr<TWorkerExecuteThread> NewCommandLoaderWorker(const void* Client = nullptr);
// Takes back a connection's worker without waiting for it: calls not yet started are
// dropped, and a worker still running its call is freed once it has ended (at a later
// release, or with the scheduler). The caller's call must own all it uses.
void ReleaseCommandLoaderWorker(std::unique_ptr<TWorkerExecuteThread> Worker);
// For tests: the workers given back while running and not freed yet.
int RetiredCommandLoaderWorkers();

}  // namespace ostravix
