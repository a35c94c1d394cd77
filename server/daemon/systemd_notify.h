// Tells the service manager how the daemon is doing, over the datagram socket it names in
// $NOTIFY_SOCKET (systemd's notification protocol, without libsystemd): "READY=1" once the
// server runs, "STOPPING=1" when it begins to stop.
#pragma once

#include <string_view>

namespace ostravix {

// Sends State to $NOTIFY_SOCKET: a socket path, or an abstract name written with a leading
// '@'. False when the variable is unset or empty, or the datagram cannot be sent; nothing is
// reported, since running without a service manager is normal.
bool NotifyServiceManager(std::string_view State);

}  // namespace ostravix
