// A stand-in announcer for tests inside a private network (private_network.h): sends
// datagrams to the announcement group 225.0.0.100:8650 from a source address of the test's
// choosing (any 127.x.y.z on the loopback), so that one test can play many senders, forged
// ones among them.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "core/protocol/announced_services.h"

namespace ostravix::testing_support {

class GroupSender {
public:
  // Source: the address the datagrams come from; Interface: the one they go out on.
  explicit GroupSender(const std::string& Source, const std::string& Interface = "127.0.0.1") {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, Source.c_str(), &local.sin_addr);
    in_addr out{};
    inet_pton(AF_INET, Interface.c_str(), &out);
    const int loop = 1;
    ready_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
             setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_IF, &out, sizeof out) == 0 &&
             setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop) == 0;
    const int buffer = 4 << 20;
    setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
  }
  ~GroupSender() {
    if (fd_ >= 0) close(fd_);
  }
  GroupSender(const GroupSender&) = delete;
  GroupSender& operator=(const GroupSender&) = delete;

  bool Ready() const { return ready_; }
  // One datagram, whole; false when the kernel did not take it.
  bool Send(const TBytes& Datagram) const {
    sockaddr_in group{};
    group.sin_family = AF_INET;
    group.sin_port = htons(AnnouncementPort);
    inet_pton(AF_INET, AnnouncementGroupAddress, &group.sin_addr);
    return sendto(fd_, Datagram.data(), Datagram.size(), 0, reinterpret_cast<const sockaddr*>(&group), sizeof group) ==
           ssize_t(Datagram.size());
  }

private:
  int fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  bool ready_ = false;
};

}  // namespace ostravix::testing_support
