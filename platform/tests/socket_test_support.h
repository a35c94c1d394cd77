// Helpers for socket tests (beside LoopThread and PumpUntil): leaving the test thread's loop
// clean, and a port that refuses connections. Tests bind port 0 on loopback only.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/message_loop.h"
#include "platform/tests/loop_thread.h"

namespace ostravix::testing_support {

// Runs what is pending on the calling thread's loop (deferred frees, posted closes), so a
// test leaves nothing behind for the next one.
inline void DrainLoop() {
  for (int i = 0; i < 100 && MessageLoop::Current().ProcessPending(); ++i) {
  }
}

// A TCP socket bound to a loopback port and left without listen(): connecting to its port
// is refused, and nothing else can take the port meanwhile.
struct BoundPort {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  uint16_t port = 0;
  BoundPort() {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    port = ntohs(a.sin_port);
  }
  ~BoundPort() { close(fd); }
  BoundPort(const BoundPort&) = delete;
  BoundPort& operator=(const BoundPort&) = delete;
  std::string Text() const { return std::to_string(port); }
};

}  // namespace ostravix::testing_support
