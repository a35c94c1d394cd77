/*
 * Checks the URL helpers: path escaping, percent and plus decoding, splitting a URL into its
 * parts, and taking its host.
 */
#include "core/http/http_url.h"

#include <gtest/gtest.h>

using namespace ostravix;

namespace {

TEST(HttpUrlTest, EncodePathEscapesBlanksBracketsQuotesAndEveryNonAsciiByte) {
  // "ã" is two UTF-8 bytes, C3 A3, and each is escaped on its own.
  EXPECT_EQ(URLEncodePath("a b<ã"), "a%20b%3C%C3%A3");
  EXPECT_EQ(URLEncodePath("/x/\"q\">\t\x01"), "/x/%22q%22%3E%09%01");
  // What a request target may hold stays, an escape already made included.
  EXPECT_EQ(URLEncodePath("/cgi-bin/a.cgi?x=1&y=%20#f"), "/cgi-bin/a.cgi?x=1&y=%20#f");
  // CR and LF are escaped, so a path cannot end a header line.
  EXPECT_EQ(URLEncodePath("\r\n"), "%0D%0A");
}

TEST(HttpUrlTest, DecodeTextTurnsPlusIntoSpaceAndReadsEscapesAsUtf8) {
  // A malformed escape such as "%zz" stays as written.
  EXPECT_EQ(URLDecodeText("a+b%20c%C3%A3%zz"), "a b cã%zz");
  EXPECT_EQ(URLDecodeText("100%"), "100%");
  EXPECT_EQ(URLDecodeText("%4"), "%4");
  // EF BF BD is the UTF-8 form of U+FFFD, the replacement character.
  EXPECT_EQ(URLDecodeText("%C3"), "\xEF\xBF\xBD");  // a lone lead byte
  // Unlike URLDecodeText, this keeps "+" as a plus.
  EXPECT_EQ(URLPercentDecode("a+b%2B"), "a+b+");
}

TEST(HttpUrlTest, ParseSplitsAUrlIntoItsParts) {
  const struct {
    const char* url;
    const char* protocol;
    const char* address;
    const char* port;
    const char* params;
    const char* user;
    const char* password;
    TIPVersion version;
  } cases[] = {
      {"http://u:p@[::1]:8080/x/y.cgi?a=1#f", "http", "::1", "8080", "/x/y.cgi?a=1", "u", "p", ipV6},
      {"cam.local", "", "cam.local", "", "/", "", "", ipV4},
      {"::1", "", "::1", "", "/", "", "", ipV6},
      {"192.168.0.10:81/snap.jpg", "", "192.168.0.10", "81", "/snap.jpg", "", "", ipV4},
      {"https://cam?q=1", "https", "cam", "", "/?q=1", "", "", ipV4},
      {"http://us%40er:p@ss:w@host/", "http", "host", "", "/", "us@er", "p@ss:w", ipV4},
      {"http://[fe80::2]/a?", "http", "fe80::2", "", "/a", "", "", ipV6},
  };
  // Without a scheme, the protocol is empty and the path defaults to "/"; a query without a path
  // gets "/" before it. The fragment and a bare trailing "?" are dropped. With several "@", the
  // last one ends the user part, the first ":" splits user from password, and the user's %40
  // decodes to "@".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    TURLData data;
    data.Parse(c.url);
    EXPECT_EQ(data.Protocol, c.protocol);
    EXPECT_EQ(data.Address, c.address);
    EXPECT_EQ(data.Port, c.port);
    EXPECT_EQ(data.Params, c.params);
    EXPECT_EQ(data.Username, c.user);
    EXPECT_EQ(data.Password, c.password);
    EXPECT_EQ(data.IPVersion, c.version);
  }
}

TEST(HttpUrlTest, HostOfAUrlIsBracketedForIPv6Only) {
  // The scheme, user part, port and path are dropped, leaving only the host.
  EXPECT_EQ(GetURLHost("http://u:p@[::1]:8080/x/y.cgi?a=1#f"), "[::1]");
  EXPECT_EQ(GetURLHost("::1"), "[::1]");
  EXPECT_EQ(GetURLHost("http://cam.local:8080/"), "cam.local");
  EXPECT_EQ(GetURLHost("10.0.0.5"), "10.0.0.5");
}

}  // namespace
