/*
 * Sends one datagram to the socket named by NOTIFY_SOCKET, opening and closing a socket on every
 * call.
 */
#include "server/daemon/systemd_notify.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

namespace ostravix {

bool NotifyServiceManager(std::string_view State) {
  const char* target = std::getenv("NOTIFY_SOCKET");
  if (!target || !*target) return false;
  const std::string path = target;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.data(), path.size());
  // An abstract name has no terminator: its length is all that bounds it.
  if (path[0] == '@') address.sun_path[0] = '\0';
  // "/run/n" gives offset + 6 + 1, counting the zero byte left by the zeroed struct. "@n" gives
  // offset + 2, with no terminator. The ">=" check above keeps room for that byte.
  const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + path.size() + (path[0] == '@' ? 0 : 1));

  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const ssize_t sent =
      sendto(fd, State.data(), State.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address), length);
  close(fd);
  return sent == ssize_t(State.size());
}

}  // namespace ostravix
