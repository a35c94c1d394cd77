// Socket addresses: numeric parsing, blocking resolution and text forms, for IPv4 and IPv6.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <string>

namespace ostravix {

struct SocketAddress {
  sockaddr_storage storage{};
  socklen_t length = 0;

  int Family() const { return storage.ss_family; }
  const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&storage); }
  sockaddr* Get() { return reinterpret_cast<sockaddr*>(&storage); }
  // Numeric host text: dotted IPv4 or IPv6 text (without brackets); empty when unset.
  std::string Host() const;
  uint16_t Port() const;
  void SetPort(uint16_t port);
  // Wraps a kernel-filled address (accept, recvfrom, getsockname).
  static SocketAddress From(const sockaddr* address, socklen_t length);
};

// A decimal port from 0 to 65535; an empty text is 0. False for anything else.
bool ParsePort(const std::string& text, uint16_t& port);

// A numeric IPv4 or IPv6 address (no lookup, nothing leaves the machine); false when host
// is not one. family AF_UNSPEC accepts both.
bool ParseNumericAddress(const std::string& host, uint16_t port, int family, SocketAddress& out);

// Resolves host (blocking; a numeric host needs no lookup) to its first address of the
// family (AF_UNSPEC: any). Returns 0 or a socket error number (11001 for a name that
// leads nowhere, also for an empty host).
uint16_t ResolveAddress(const std::string& host, uint16_t port, int family, int socketType,
                        SocketAddress& out);

// Whether this system can make IPv6 sockets; tested once per process.
bool IPv6Available();

}  // namespace ostravix
