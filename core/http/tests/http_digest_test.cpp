/*
 * Tests the Digest helper by exact output. A fixed client nonce makes MakeAuthentication's
 * Authorization line predictable, so whole lines can be compared with and without qop. Other cases
 * check which challenges SetChallenge accepts, how DigestChallengeParam reads quoted values, and
 * that the default client nonce is random.
 */
#include "core/http/http_digest.h"

#include <gtest/gtest.h>

#include <string>

using namespace ostravix;

namespace {

// RFC 2617's example (section 3.5).
constexpr const char* kRfcChallenge =
    "realm=\"testrealm@host.com\", qop=\"auth,auth-int\", nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", "
    "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\"";

// Builds a helper for the fixed user and password and fails the calling test if the challenge is
// refused. The client nonce is pinned, so the response hash is the same on every run.
THTTPDigestAuthentication Mufasa(const char* challenge) {
  THTTPDigestAuthentication digest;
  digest.UserName = "Mufasa";
  digest.Password = "Circle Of Life";
  digest.ClientNonce = [] { return std::string("0a4f113b"); };
  EXPECT_TRUE(digest.SetChallenge(challenge));
  return digest;
}

TEST(HttpDigestTest, TheRfcExampleWithQopGivesItsResponse) {
  THTTPDigestAuthentication digest = Mufasa(kRfcChallenge);
  // An accepted challenge starts the count at 1. Each answer sent with qop uses the current count
  // as nc and then adds one, so the next line carries 00000002.
  EXPECT_EQ(digest.NonceCount, 1u);
  EXPECT_EQ(digest.MakeAuthentication(rmGet, "/dir/index.html"),
            "Authorization: Digest username=\"Mufasa\", realm=\"testrealm@host.com\", "
            "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", uri=\"/dir/index.html\", "
            "response=\"6629fae49393a05397450978507c4ef1\", qop=\"auth\", nc=\"00000001\", cnonce=\"0a4f113b\", "
            "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\"");
  EXPECT_EQ(digest.NonceCount, 2u);
  EXPECT_NE(digest.MakeAuthentication(rmGet, "/dir/index.html").find("nc=\"00000002\""), std::string::npos);
}

TEST(HttpDigestTest, WithoutQopTheResponseLeavesOutNonceCountAndClientNonce) {
  THTTPDigestAuthentication digest =
      Mufasa("realm=\"testrealm@host.com\", nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\"");
  EXPECT_EQ(digest.MakeAuthentication(rmGet, "/dir/index.html"),
            "Authorization: Digest username=\"Mufasa\", realm=\"testrealm@host.com\", "
            "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", uri=\"/dir/index.html\", "
            "response=\"670fd8c2df070c60b045671b8b24ff02\"");
  // Without qop the line has no nc, so the count stays where SetChallenge left it.
  EXPECT_EQ(digest.NonceCount, 1u);
}

TEST(HttpDigestTest, ChallengesNeedRealmNonceAndMD5) {
  const struct {
    const char* challenge;
    bool accepted;
  } cases[] = {
      {"realm=\"r\", nonce=\"n\"", true},
      {"realm=r;nonce=n;algorithm=md5", true},
      {"nonce=\"n\"", false},
      {"realm=\"r\"", false},
      {"realm=\"r\", nonce=\"n\", algorithm=MD5-sess", false},
      {"realm=\"r\", nonce=\"n\", algorithm=SHA-256", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.challenge);
    THTTPDigestAuthentication digest;
    EXPECT_EQ(digest.SetChallenge(c.challenge), c.accepted);
    // A refused challenge leaves Challenge empty, and an accepted one is stored exactly as given.
    EXPECT_EQ(digest.Challenge, c.accepted ? c.challenge : "");
  }
}

TEST(HttpDigestTest, AQopListWithoutAuthGivesNoAuthorization) {
  THTTPDigestAuthentication digest = Mufasa("realm=\"r\", nonce=\"n\", qop=\"auth-int\"");
  // A qop list without auth gives an empty string, not a header, and so does a helper that never
  // got a challenge.
  EXPECT_EQ(digest.MakeAuthentication(rmGet, "/"), "");
  THTTPDigestAuthentication none;
  EXPECT_EQ(none.MakeAuthentication(rmGet, "/"), "");
}

TEST(HttpDigestTest, QuotesAndBackslashesAreEscapedBothWays) {
  // A quoted value may hold commas, semicolons and escaped quotes.
  const char* challenge = R"(realm="a, \"b\"; c", nonce="n\\1")";
  // Parameter names match whatever their case, and backslash escapes are removed from the value.
  EXPECT_EQ(DigestChallengeParam(challenge, "REALM"), std::optional<String>(R"(a, "b"; c)"));
  EXPECT_EQ(DigestChallengeParam(challenge, "nonce"), std::optional<String>(R"(n\1)"));
  EXPECT_EQ(DigestChallengeParam(challenge, "qop"), std::nullopt);

  THTTPDigestAuthentication digest = Mufasa(challenge);
  digest.UserName = R"(we"ird\user)";
  const String line = digest.MakeAuthentication(rmGet, "/");
  // On the way out, quotes and backslashes in the user name and in echoed values are escaped
  // again.
  EXPECT_TRUE(line.starts_with(R"(Authorization: Digest username="we\"ird\\user", realm="a, \"b\"; c", nonce="n\\1")"))
      << line;
}

TEST(HttpDigestTest, TheClientNonceIsRandomHex) {
  THTTPDigestAuthentication digest;
  digest.SetChallenge("realm=\"r\", nonce=\"n\", qop=\"auth\"");
  const auto cnonce = [&] {
    const String line = digest.MakeAuthentication(rmGet, "/");
    // Eight is the length of the text cnonce=" so the value starts right after the opening quote.
    const size_t at = line.find("cnonce=\"") + 8;
    return line.substr(at, line.find('"', at) - at);
  };
  const String first = cnonce();
  EXPECT_EQ(first.size(), 32u);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), String::npos);
  EXPECT_NE(cnonce(), first);
}

}  // namespace
