// The one place the server object gets its network interface from: the analytics protocol
// server that listens on the configured ports, logs clients in and runs their sessions.
#pragma once

#include <memory>

#include "server/network/ostravix_network_interface.h"

namespace ostravix {

// A new, inactive interface serving Server, owned by the caller and bound to the calling
// thread's loop.
std::unique_ptr<TOstravixNetworkInterface> CreateOstravixNetworkInterface(TOstravix* Server,
                                                                          const TOstravixNetworkInterfaceOptions& Options);

}  // namespace ostravix
