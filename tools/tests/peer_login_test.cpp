/*
 * Checks that LoginAuth answers a server challenge with the digest the server expects, for a
 * control login and for administrator logins with and without a password, using one fixed
 * challenge and client nonce.
 */
#include <gtest/gtest.h>

#include "tools/peer/peer_login.h"

namespace ostravix::peer {
namespace {

struct TDigestCase {
  const char* Label;
  bool Admin;
  const char* Password;
  const char* Auth;
};

TEST(PeerLogin, AnswersTheChallengeAsTheServerExpects) {
  const TDigestCase cases[] = {
      {"control login ignores the password", false, "anything", "DB284B07728CB060B05388C2B4F5564B"},
      {"administrator with a password", true, "secret", "7EE2FE191F0909256BDDB430F6744BFD"},
      {"administrator with the empty password", true, "", "DBCEB369EAFD36524A1916EC67F0F811"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LoginAuth("00112233445566778899AABBCCDDEEFF", "CLIENTNONCE", c.Admin, c.Password), c.Auth) << c.Label;
  }
}

}  // namespace
}  // namespace ostravix::peer
