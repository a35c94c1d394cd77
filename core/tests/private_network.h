// Network namespaces for multicast tests: nothing sent inside one reaches a real network
// card. Each helper acts on the calling thread only (a namespace belongs to a thread), so
// tests make their sockets on a LoopThread that entered the namespace. Every helper
// answers an empty text on success, else why it failed, for the test to skip with.
#pragma once

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace ostravix::testing_support {

// Moves the calling thread into a network namespace of its own, whose loopback interface
// is up and carries multicast.
inline std::string EnterPrivateNetwork() {
  if (unshare(CLONE_NEWNET) != 0) return std::string("cannot make a network namespace: ") + std::strerror(errno);
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  const bool ok = ioctl(fd, SIOCGIFFLAGS, &request) == 0 &&
                  (request.ifr_flags |= IFF_UP | IFF_MULTICAST, ioctl(fd, SIOCSIFFLAGS, &request) == 0);
  close(fd);
  return ok ? "" : std::string("cannot bring up loopback multicast: ") + std::strerror(errno);
}

// Runs `ip` with the arguments, in the calling thread's namespace (the child inherits it).
inline std::string RunIp(const std::string& arguments) {
  const std::string command = "PATH=\"$PATH:/usr/sbin:/sbin\" ip " + arguments + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return status == 0 ? "" : "'ip " + arguments + "' failed";
}

// Called inside a private network: a veth pair between it and the private network of the
// thread peerTid, named localName here and peerName there. Each side then configures its
// own end with ConfigureLink.
inline std::string LinkToPeerNetwork(pid_t peerTid, const std::string& localName, const std::string& peerName) {
  return RunIp("link add " + localName + " type veth peer name " + peerName + " netns " + std::to_string(peerTid));
}

// Gives the link an address/24, turns multicast on and brings it up.
inline std::string ConfigureLink(const std::string& name, const std::string& address) {
  std::string failed = RunIp("addr add " + address + "/24 dev " + name);
  if (failed.empty()) failed = RunIp("link set " + name + " multicast on up");
  return failed;
}

}  // namespace ostravix::testing_support
