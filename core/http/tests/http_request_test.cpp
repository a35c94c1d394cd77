/*
 * Checks the request text BuildHTTPRequestText makes for each method, and HasHeaderBreak's check
 * for line breaks. Each expected text is spelled out in full, so the order of the header lines is
 * also under test.
 */
#include "core/http/http_request.h"

#include <gtest/gtest.h>

#include <string>

using namespace ostravix;

namespace {

// Builds a request for /api/item with one extra header line; withData sets three body bytes and
// marks them assigned.
THTTPRequestData Request(THTTPRequestMethod method, bool withData = false) {
  THTTPRequestData r;
  r.URL = "/api/item";
  r.Method = method;
  r.Headers = {"X-Extra: 1"};
  if (withData) {
    r.Data = {'a', 'b', 'c'};
    r.DataAssigned = true;
  }
  return r;
}

TEST(HttpRequestTest, EachMethodHasItsText) {
  const std::string tail = "X-Extra: 1\r\nConnection: Close\r\nCache-Control: no-cache\r\n\r\n";
  const std::string head = " /api/item HTTP/1.1\r\nUser-Agent: Quorvane\r\nHost: cam\r\n";
  // Only GET carries Accept and has no Content-Length. POST without data takes the last argument,
  // 9999999, as its length, while PUT without data sends 0. DELETE and the three event methods
  // send no length, and HEAD, OPTIONS, TRACE, CONNECT and unknown build an empty text.
  const struct {
    THTTPRequestMethod method;
    bool withData;
    std::string text;
  } cases[] = {
      {rmGet, false, "GET /api/item HTTP/1.1\r\nAccept: */*\r\nUser-Agent: Quorvane\r\nHost: cam\r\n" + tail},
      {rmPost, true, "POST" + head + "Content-Length: 3\r\n" + tail},
      {rmPost, false, "POST" + head + "Content-Length: 9999999\r\n" + tail},
      {rmPut, true, "PUT" + head + "Content-Length: 3\r\n" + tail},
      {rmPut, false, "PUT" + head + "Content-Length: 0\r\n" + tail},
      {rmPatch, true, "PATCH" + head + "Content-Length: 3\r\n" + tail},
      {rmDelete, false, "DELETE" + head + tail},
      {rmSubscribe, false, "SUBSCRIBE" + head + tail},
      {rmRenew, false, "RENEW" + head + tail},
      {rmUnsubscribe, false, "UNSUBSCRIBE" + head + tail},
      {rmHead, false, ""},
      {rmOptions, false, ""},
      {rmTrace, false, ""},
      {rmConnect, false, ""},
      {rmUnknown, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(HTTPMethodName(c.method)) + (c.withData ? " with data" : ""));
    EXPECT_EQ(BuildHTTPRequestText(Request(c.method, c.withData), "cam", "Close", "", 9999999), c.text);
  }
}

TEST(HttpRequestTest, AuthorizationComesBeforeTheExtraLinesAndConnectionMayBeEmpty) {
  // An empty connection value still gives a "Connection: " line, and the bracketed IPv6 host goes
  // into Host as given.
  EXPECT_EQ(BuildHTTPRequestText(Request(rmGet), "[::1]", "", "Authorization: Basic dTpw", 0),
            "GET /api/item HTTP/1.1\r\nAccept: */*\r\nUser-Agent: Quorvane\r\nHost: [::1]\r\n"
            "Authorization: Basic dTpw\r\nX-Extra: 1\r\nConnection: \r\nCache-Control: no-cache\r\n\r\n");
}

TEST(HttpRequestTest, LineBreaksAndNulAreCaught) {
  // Spaces and tabs inside a value are allowed; any CR, LF or NUL counts as a break.
  EXPECT_FALSE(HasHeaderBreak("X-Ok: a b\tc"));
  EXPECT_TRUE(HasHeaderBreak("X: a\r\nY: b"));
  EXPECT_TRUE(HasHeaderBreak("X: a\nY"));
  EXPECT_TRUE(HasHeaderBreak("X: a\r"));
  // The explicit length 6 keeps the NUL inside the string; built from the bare literal, the string
  // would stop at "a".
  EXPECT_TRUE(HasHeaderBreak(std::string("X: a\0b", 6)));
}

}  // namespace
