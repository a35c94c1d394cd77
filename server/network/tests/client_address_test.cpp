// The key a client is counted by: an IPv6 client with a prefix of its own is still one
// client, and an IPv4 client is the same on an IPv6 listener.
#include "server/network/client_address.h"

#include <gtest/gtest.h>

namespace ostravix {
namespace {

TEST(ClientAddressKey, KeysIPv4AsItIsIPv6ByIts64AndMappedIPv4AsIPv4) {
  struct Case {
    const char* address;
    const char* key;
  };
  const Case cases[] = {
      {"192.0.2.7", "192.0.2.7"},
      {"::ffff:192.0.2.7", "192.0.2.7"},
      {"::FFFF:192.0.2.7", "192.0.2.7"},
      {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
      {"2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:db8:1:2::/64"},
      {"2001:DB8:1:2:a:b:c:d", "2001:db8:1:2::/64"},
      {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
      {"fe80::1%eth0", "fe80::/64"},
      {"fe80::2%eth1", "fe80::/64"},
      {"::1", "::/64"},
      {"", ""},
      {"not an address", "not an address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(ClientAddressKey(c.address), c.key);
  }
}

}  // namespace
}  // namespace ostravix
