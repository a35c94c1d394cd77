/*
 * Reduces a peer address in text to the key that groups its connections; whether it parses as IPv6
 * decides the form.
 */
#include "server/network/client_address.h"

#include <arpa/inet.h>

#include <algorithm>

namespace ostravix {

String ClientAddressKey(std::string_view Address) {
  // The zone after '%' is dropped before parsing, so fe80::1%eth0 and fe80::1%eth1 share a key.
  const String text(Address.substr(0, Address.find('%')));
  in6_addr v6{};
  if (inet_pton(AF_INET6, text.c_str(), &v6) != 1) return String(Address);
  if (IN6_IS_ADDR_V4MAPPED(&v6)) {
    char v4[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &v6.s6_addr[12], v4, sizeof v4);
    return v4;
  }
  // Zeroing bytes 8 to 15 keeps the /64: 2001:db8:1:2:a:b:c:d becomes 2001:db8:1:2::/64.
  std::fill(std::begin(v6.s6_addr) + 8, std::end(v6.s6_addr), uint8_t{0});
  char prefix[INET6_ADDRSTRLEN] = {};
  inet_ntop(AF_INET6, &v6, prefix, sizeof prefix);
  return String(prefix) + "/64";
}

}  // namespace ostravix
