// The process-wide objects of the threaded sockets: the "Socket Thread" scheduler, the TCP
// and UDP socket pools and the UDP and TCP port pools. They exist between the deferred
// library initialization and finalization, made from the TCP/IP settings as loaded then.
#pragma once

#include <memory>
#include <mutex>

#include "core/net/port_pool.h"
#include "core/net/threaded_socket_pool.h"
#include "core/threading/worker_threads.h"

namespace ostravix {

// nullptr (or empty) outside the deferred initialization.
TWorkerThreadsScheduler* SocketThreadScheduler();
std::shared_ptr<TWorkerSocketPool> TCPSocketPool();
std::shared_ptr<TWorkerSocketPool> UDPSocketPool();
const TUDPPortPool* UDPPortPool();
const TTCPPortPool* TCPPortPool();

// Each creates what does not exist yet / frees what exists. Freeing ends every thread the
// objects started before it returns: the scheduler first, then the UDP pool, then the TCP
// pool.
void CreateThreadedSockets();
void FreeThreadedSockets();
void CreatePortPools();
void FreePortPools();
// Adds both pairs above to the deferred initialization and finalization lists.
void RegisterThreadedSockets();

// Holds the scheduler while a worker binds to it, so that it cannot be freed meanwhile.
class TSocketThreadSchedulerLease {
public:
  TSocketThreadSchedulerLease();
  TWorkerThreadsScheduler* Scheduler() const;

private:
  std::unique_lock<std::mutex> lock_;
};

}  // namespace ostravix
