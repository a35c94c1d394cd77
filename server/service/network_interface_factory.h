// The one place the server object gets its network interface from: the protocol server
// that listens on the configured ports and owns the client connections.
#pragma once

#include <memory>

#include "core/protocol/protocol_server.h"

namespace ostravix {

// A new, inactive interface, owned by the caller and bound to the calling thread's loop.
// For now the protocol server base: it listens and accepts, and answers nothing.
std::unique_ptr<TCustomQuorvaneProtocolServer> CreateOstravixNetworkInterface();

}  // namespace ostravix
