/*
 * Walks the getifaddrs list once and sorts each IPv4 address of an interface that is up into a
 * loopback list or an external list, skipping duplicates. It returns the external list unless that
 * list is empty.
 */
#include "core/net/local_addresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>

namespace ostravix {

std::vector<String> LocalIPv4Addresses() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return {};
  std::vector<String> external, loopback;
  for (const ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)) continue;
    char text[INET_ADDRSTRLEN];
    const auto* address = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
    if (!inet_ntop(AF_INET, &address->sin_addr, text, sizeof text)) continue;
    std::vector<String>& into = (i->ifa_flags & IFF_LOOPBACK) ? loopback : external;
    // An address seen on two interfaces is kept once, at its first position.
    if (std::find(into.begin(), into.end(), text) == into.end()) into.push_back(text);
  }
  freeifaddrs(list);
  return external.empty() ? loopback : external;
}

}  // namespace ostravix
