// What a socket may be handed as its pool. Only a threaded socket pool is accepted: its
// worker threads own the pooled raw sockets and carry out their requests.
#pragma once

#include <memory>

#include "core/base/exceptions.h"

namespace ostravix {

class TRawSocket;

class EInvalidSocketPoolClass : public Exception {
public:
  EInvalidSocketPoolClass() : Exception("Invalid socket pool class") {}
};

// Any object that could be passed where a pool is expected.
class TSocketPoolObject {
public:
  virtual ~TSocketPoolObject() = default;
};

// The requests a pooled socket makes of its pool. A pool owned by shared pointers may be
// freed before the objects that use it; they hold it weakly and find it gone.
class TThreadedSocketPool : public TSocketPoolObject, public std::enable_shared_from_this<TThreadedSocketPool> {
public:
  // A new raw socket bound to one of the pool's workers, or nullptr.
  virtual TRawSocket* GetSocket() = 0;
  virtual void ConnectSocket(TRawSocket* Socket) = 0;
  virtual void DisconnectSocket(TRawSocket* Socket, bool Wait) = 0;
  virtual void ListenSocket(TRawSocket* Socket, bool Wait) = 0;
  // Frees the socket on its worker and sets Socket to nullptr.
  virtual void DestroySocket(TRawSocket*& Socket) = 0;
};

}  // namespace ostravix
