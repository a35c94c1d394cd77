/*
 * Holds the process-wide socket scheduler, the TCP and UDP socket pools and the port pools behind
 * one mutex. Each object is made from the TCP/IP settings only if it is absent, and each is torn
 * down by the procedures registered for finalization.
 */
#include "core/net/threaded_sockets.h"

#include <algorithm>

#include "core/base/library_init.h"
#include "core/config/tcpip_config.h"

namespace ostravix {

namespace {

std::mutex gLock;  // guards everything below; held while a worker binds to the scheduler
TWorkerThreadsScheduler* gScheduler = nullptr;
std::shared_ptr<TWorkerSocketPool> gTCPPool;
std::shared_ptr<TWorkerSocketPool> gUDPPool;
std::unique_ptr<TUDPPortPool> gUDPPorts;
std::unique_ptr<TTCPPortPool> gTCPPorts;

// Settings outside 0..6 are clamped: 9 gives 6 and -3 gives 0.
TThreadPriority PriorityOf(int32_t setting) { return static_cast<TThreadPriority>(std::clamp(setting, 0, 6)); }

}  // namespace

TWorkerThreadsScheduler* SocketThreadScheduler() {
  std::lock_guard lock(gLock);
  return gScheduler;
}

std::shared_ptr<TWorkerSocketPool> TCPSocketPool() {
  std::lock_guard lock(gLock);
  return gTCPPool;
}

std::shared_ptr<TWorkerSocketPool> UDPSocketPool() {
  std::lock_guard lock(gLock);
  return gUDPPool;
}

const TUDPPortPool* UDPPortPool() {
  std::lock_guard lock(gLock);
  return gUDPPorts.get();
}

const TTCPPortPool* TCPPortPool() {
  std::lock_guard lock(gLock);
  return gTCPPorts.get();
}

void CreateThreadedSockets() {
  // The settings are read before the lock is taken. Any object already present is kept, so
  // repeated calls change nothing.
  const TTCPIPConfig& config = TCPIPConfig();
  const TThreadPriority poolPriority = PriorityOf(config.ThreadedSocketsPoolPriority);
  std::lock_guard lock(gLock);
  if (!gScheduler) {
    gScheduler = new TWorkerThreadsScheduler(config.ThreadedSocketsCount, PriorityOf(config.ThreadedSocketsPriority),
                                             "Socket Thread", false);
  }
  if (!gTCPPool) gTCPPool = std::make_shared<TWorkerSocketPool>(config.ThreadedSocketsPoolSize, "Socket Pool TCP", poolPriority);
  if (!gUDPPool) gUDPPool = std::make_shared<TWorkerSocketPool>(config.ThreadedSocketsPoolSize, "Socket Pool UDP", poolPriority);
}

void FreeThreadedSockets() {
  TWorkerThreadsScheduler* scheduler;
  std::shared_ptr<TWorkerSocketPool> tcp, udp;
  {
    std::lock_guard lock(gLock);
    // Each object is detached under the lock, so the getters answer nullptr from here on even
    // while the teardown below is still running.
    scheduler = gScheduler;
    gScheduler = nullptr;
    tcp = std::move(gTCPPool);
    udp = std::move(gUDPPool);
  }
  // Outside the lock: a run in progress may want it. Users that still hold a pool keep
  // only a shut-down object; its threads end here all the same.
  delete scheduler;
  // Shutdown stops the pool's threads even while other holders keep the shared pointer alive;
  // reset then drops only this function's reference.
  if (udp) udp->Shutdown();
  udp.reset();
  if (tcp) tcp->Shutdown();
  tcp.reset();
}

void CreatePortPools() {
  const TTCPIPConfig& config = TCPIPConfig();
  std::lock_guard lock(gLock);
  if (!gUDPPorts) gUDPPorts = std::make_unique<TUDPPortPool>(config.UDPPortPoolRangeStart, config.UDPPortPoolRangeEnd);
  if (!gTCPPorts) gTCPPorts = std::make_unique<TTCPPortPool>(config.TCPPortPoolRangeStart, config.TCPPortPoolRangeEnd);
}

void FreePortPools() {
  std::lock_guard lock(gLock);
  gUDPPorts.reset();
  gTCPPorts.reset();
}

void RegisterThreadedSockets() {
  RegisterUnitInitProc(CreateThreadedSockets);
  RegisterUnitFinalizeProc(FreeThreadedSockets);
  RegisterUnitInitProc(CreatePortPools);
  RegisterUnitFinalizeProc(FreePortPools);
}

// The lease holds gLock for its whole life, so FreeThreadedSockets cannot detach the scheduler
// meanwhile. The holder must not call the getters above, which take the same mutex.
TSocketThreadSchedulerLease::TSocketThreadSchedulerLease() : lock_(gLock) {}

// Reads gScheduler without locking, because the lease already holds gLock; the result is nullptr
// outside the initialization.
TWorkerThreadsScheduler* TSocketThreadSchedulerLease::Scheduler() const { return gScheduler; }

}  // namespace ostravix
