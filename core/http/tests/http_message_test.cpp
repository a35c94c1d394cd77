/*
 * Feeds header text to ParseHTTPMessageHeader and checks the THTTPMessage it fills. The return
 * value counts the bytes up to and including the blank line, or is -1 while that line has not
 * arrived. Cases cover status and request lines, lone LF line ends, incomplete input, headers with
 * no start line, the choice among WWW-Authenticate schemes and the method name table.
 */
#include "core/http/http_message.h"

#include <gtest/gtest.h>

#include <string>

using namespace ostravix;

namespace {

// Bytes after the header, such as a body, are not counted in the result and stay for the caller.
int Parse(const std::string& text, THTTPMessage& message) {
  return ParseHTTPMessageHeader(reinterpret_cast<const uint8_t*>(text.data()), int(text.size()), message);
}

TEST(HttpMessageTest, AResponseHeaderGivesItsStatusAndHeaders) {
  const std::string header = "HTTP/1.1 200 OK\r\nContent-Length: 12\r\nServer: cam\r\nX-Own: 1\r\n\r\n";
  THTTPMessage m;
  ASSERT_EQ(Parse(header + "body bytes..", m), int(header.size()));
  EXPECT_EQ(m.MessageType, hmResponse);
  EXPECT_EQ(m.Version, hv11);
  EXPECT_EQ(m.StatusCode, 200);
  EXPECT_EQ(m.StatusClass, 2);
  EXPECT_TRUE(m.Success);
  EXPECT_EQ(m.ReasonPhrase, "OK");
  EXPECT_TRUE(m.IsHeaderPresent(efContentLength));
  EXPECT_EQ(m.GetHeaderValue(efContentLength), "12");
  EXPECT_EQ(m.GetHeaderValue(pfServer), "cam");
  EXPECT_FALSE(m.IsHeaderPresent(efContentType));
  // Lines keeps each header line in order, start line first, without its line end.
  EXPECT_EQ(m.Lines, (std::vector<std::string>{"HTTP/1.1 200 OK", "Content-Length: 12", "Server: cam", "X-Own: 1"}));
}

TEST(HttpMessageTest, AStatusOutsideTheTableLeavesAResponseWithoutStatusOrVersion) {
  // Each of these still parses as a response. A status outside the known table, HTTP/2.0 or a
  // non-numeric status leaves StatusCode -1, Version unknown and Success false.
  for (const char* line : {"HTTP/1.1 207 Multi-Status", "HTTP/1.1 2000 Huge", "HTTP/2.0 200 OK", "HTTP/1.1 abc"}) {
    SCOPED_TRACE(line);
    THTTPMessage m;
    ASSERT_GT(Parse(std::string(line) + "\r\n\r\n", m), 0);
    EXPECT_EQ(m.MessageType, hmResponse);
    EXPECT_EQ(m.StatusCode, -1);
    EXPECT_EQ(m.Version, hvUnknown);
    EXPECT_FALSE(m.Success);
  }
}

TEST(HttpMessageTest, ARequestLineGivesItsMethodAndDecodedUri) {
  THTTPMessage m;
  // The method name is matched whatever its case, and in the URI both + and %20 become spaces.
  ASSERT_GT(Parse("get /a+b%20c HTTP/1.1\r\nHost: cam\r\nContent-Type: text/plain\r\n\r\n", m), 0);
  EXPECT_EQ(m.MessageType, hmRequest);
  EXPECT_EQ(m.RequestMethod, rmGet);
  EXPECT_EQ(m.RequestURI, "/a b c");
  EXPECT_EQ(m.Version, hv11);
  EXPECT_EQ(m.GetHeaderValue(qfHost), "cam");
  EXPECT_EQ(m.GetHeaderValue(efContentType), "text/plain");

  ASSERT_GT(Parse("POST /x HTTP/3\r\n\r\n", m), 0);
  EXPECT_EQ(m.MessageType, hmRequest);
  // A version outside the known ones still gives a request, but its method stays unknown, even for
  // POST.
  EXPECT_EQ(m.RequestMethod, rmUnknown);
}

TEST(HttpMessageTest, LineEndsMayBeLoneLineFeeds) {
  const std::string header = "HTTP/1.0 404 Not Found\ncontent-length: 0\n\n";
  THTTPMessage m;
  ASSERT_EQ(Parse(header, m), int(header.size()));
  EXPECT_EQ(m.StatusCode, 404);
  EXPECT_EQ(m.StatusClass, 4);
  EXPECT_EQ(m.Version, hv10);
  EXPECT_EQ(m.GetHeaderValue(efContentLength), "0");
}

TEST(HttpMessageTest, AHeaderWithoutItsEmptyLineIsIncomplete) {
  THTTPMessage m;
  // A lone CR at the end is not yet a line end, and each -1 result comes with a message of no kind
  // and no lines.
  for (const char* text : {"", "HTTP/1.1 200 OK\r\n", "HTTP/1.1 200 OK\r\nServer: x", "HTTP/1.1 200 OK\r\n\r"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Parse(text, m), -1);
    EXPECT_EQ(m.MessageType, hmNone);
    EXPECT_TRUE(m.Lines.empty());
  }
  // The last CR's LF arrived: the body starts after it.
  EXPECT_EQ(Parse("HTTP/1.1 200 OK\r\n\r\nX", m), 19);
}

TEST(HttpMessageTest, LinesWithoutAStartLineMakeAMessageOfNoKind) {
  THTTPMessage m;
  ASSERT_GT(Parse("Content-Type: image/jpeg\r\nContent-Length: 3\r\n\r\n", m), 0);
  EXPECT_EQ(m.MessageType, hmNone);
  EXPECT_EQ(m.GetHeaderValue(efContentType), "image/jpeg");
  EXPECT_EQ(m.GetHeaderValue(efContentLength), "3");
}

TEST(HttpMessageTest, DigestOutranksBasicAndAnotherSchemeClearsTheChoice) {
  const struct {
    const char* headers;
    THTTPAuthenticationType scheme;
    const char* params;
  } cases[] = {
      {"WWW-Authenticate: Digest realm=\"r\", nonce=\"n\"\r\nWWW-Authenticate: Basic realm=\"r\"\r\n", haDigest,
       "realm=\"r\", nonce=\"n\""},
      {"WWW-Authenticate: basic realm=\"cam\"\r\n", haBasic, "realm=\"cam\""},
      {"WWW-Authenticate: Basic realm=\"r\"\r\nWWW-Authenticate: Bearer x\r\n", haNone, ""},
      {"WWW-Authenticate: X-Digest realm=\"r\"\r\n", haDigest, "realm=\"r\""},
  };
  // Digest wins over Basic whatever their order, and a later header of another scheme resets the
  // choice to haNone with empty params. X-Digest is also taken as Digest, and AuthParams holds the
  // text after the scheme name.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.headers);
    THTTPMessage m;
    ASSERT_GT(Parse(std::string("HTTP/1.1 401 Unauthorized\r\n") + c.headers + "\r\n", m), 0);
    EXPECT_EQ(m.StatusCode, 401);
    EXPECT_EQ(m.AuthScheme, c.scheme);
    EXPECT_EQ(m.AuthParams, c.params);
  }
}

TEST(HttpMessageTest, MethodNamesGoBothWays) {
  // The loop relies on the methods from rmOptions to rmUnsubscribe being contiguous values.
  for (int i = rmOptions; i <= rmUnsubscribe; ++i) {
    const auto method = THTTPRequestMethod(i);
    EXPECT_EQ(HTTPMethodFromName(HTTPMethodName(method)), method);
  }
  EXPECT_EQ(HTTPMethodFromName("unsubscribe"), rmUnsubscribe);
  EXPECT_EQ(HTTPMethodFromName("FETCH"), rmUnknown);
  EXPECT_EQ(HTTPMethodName(rmUnknown), "");
}

}  // namespace
