/*
 * Turns host text and port numbers into socket addresses and back, for IPv4 and IPv6 only.
 * ResolveAddress first tries ParseNumericAddress and falls back to a blocking getaddrinfo lookup
 * only when the text is not numeric; when neither produces an address, out holds an empty
 * SocketAddress. Port() and SetPort() read and write the port field of whichever family the stored
 * address has, which is how a resolved address gets the caller's port.
 */
#include "platform/socket_address.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/socket_errors.h"

namespace ostravix {

std::string SocketAddress::Host() const {
  // Starts empty so a family other than AF_INET or AF_INET6 yields the empty string.
  char text[INET6_ADDRSTRLEN] = "";
  if (Family() == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&storage)->sin_addr, text, sizeof text);
  } else if (Family() == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_addr, text, sizeof text);
  }
  return text;
}

uint16_t SocketAddress::Port() const {
  if (Family() == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(&storage)->sin_port);
  if (Family() == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_port);
  return 0;
}

void SocketAddress::SetPort(uint16_t port) {
  if (Family() == AF_INET) reinterpret_cast<sockaddr_in*>(&storage)->sin_port = htons(port);
  if (Family() == AF_INET6) reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port = htons(port);
}

SocketAddress SocketAddress::From(const sockaddr* address, socklen_t length) {
  SocketAddress result;
  // An oversized length is cut to the storage size so memcpy cannot write past it.
  if (length > sizeof result.storage) length = sizeof result.storage;
  std::memcpy(&result.storage, address, length);
  result.length = length;
  return result;
}

bool ParsePort(const std::string& text, uint16_t& port) {
  if (text.empty()) {
    port = 0;
    return true;
  }
  // Six or more characters are refused before the loop, so value stays far too small to overflow;
  // five digits such as 99999 pass here and fail the range check. Leading zeros are accepted:
  // "00080" gives 80.
  if (text.size() > 5) return false;
  uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + uint32_t(c - '0');
  }
  if (value > 65535) return false;
  port = static_cast<uint16_t>(value);
  return true;
}

bool ParseNumericAddress(const std::string& host, uint16_t port, int family, SocketAddress& out) {
  // Reset first so nothing from a previous address or from the failed IPv4 attempt carries into
  // the IPv6 attempt.
  out = SocketAddress{};
  if (family != AF_INET6) {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&out.storage);
    if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
      v4->sin_family = AF_INET;
      v4->sin_port = htons(port);
      out.length = sizeof *v4;
      return true;
    }
  }
  if (family != AF_INET) {
    // Brackets are accepted around an IPv6 address, as in a URL.
    std::string bare = host;
    if (bare.size() >= 2 && bare.front() == '[' && bare.back() == ']') bare = bare.substr(1, bare.size() - 2);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&out.storage);
    if (inet_pton(AF_INET6, bare.c_str(), &v6->sin6_addr) == 1) {
      v6->sin6_family = AF_INET6;
      v6->sin6_port = htons(port);
      out.length = sizeof *v6;
      return true;
    }
  }
  out = SocketAddress{};
  return false;
}

uint16_t ResolveAddress(const std::string& host, uint16_t port, int family, int socketType,
                        SocketAddress& out) {
  if (ParseNumericAddress(host, port, family, out)) return 0;
  if (host.empty()) return sckHostNotFound;
  addrinfo hints{};
  hints.ai_family = family;
  hints.ai_socktype = socketType;
  addrinfo* found = nullptr;
  // No service is passed, so the port is set afterwards on the copied address.
  const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
  if (rc != 0) return SocketErrorFromResolver(rc, errno);
  uint16_t result = sckHostNotFound;
  for (addrinfo* a = found; a; a = a->ai_next) {
    if (a->ai_family != AF_INET && a->ai_family != AF_INET6) continue;
    // From copies the bytes, so the list can be freed below.
    out = SocketAddress::From(a->ai_addr, a->ai_addrlen);
    out.SetPort(port);
    result = 0;
    break;
  }
  freeaddrinfo(found);
  return result;
}

bool IPv6Available() {
  // The probe socket is made once, on the first call, and closed at once; later calls return the
  // stored answer.
  static const bool available = [] {
    const int fd = socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    close(fd);
    return true;
  }();
  return available;
}

}  // namespace ostravix
