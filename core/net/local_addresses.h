// The IPv4 addresses of this machine's network interfaces, for the sockets that work per
// interface (the services announcement keeps one per address).
#pragma once

#include <vector>

#include "core/base/types.h"

namespace ostravix {

// Dotted addresses of the interfaces that are up, in the system's order. Loopback
// addresses only when no other interface has one, so a machine without a network still
// hears itself.
std::vector<String> LocalIPv4Addresses();

}  // namespace ostravix
