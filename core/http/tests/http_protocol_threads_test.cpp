/*
 * Runs THTTPProtocol against a local HttpTestServer, whose script for each connection reads
 * requests and writes replies, often cut into pieces. Tests compare the request text the server
 * saw with what the client reported. Each test runs once per socket type. Handlers may fire on a
 * socket thread, so Reports gathers them under a lock while the test thread pumps the loop until
 * enough have arrived. Groups cover request text, body framing, Digest and Basic authentication,
 * failures, TLS verification and a real python3 http.server.
 */
#include "core/http/http_protocol.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/http/tests/http_test_server.h"
#include "core/net/ssl_settings.h"
#include "core/net/threaded_sockets.h"
#include "core/tests/tls_test_support.h"
#include "platform/socket_errors.h"
#include "platform/tests/socket_test_support.h"

// Passed to posix_spawnp so the python child inherits the test's environment.
extern char** environ;

using namespace ostravix;
using ostravix::testing_support::BoundPort;
using ostravix::testing_support::DrainLoop;
using ostravix::testing_support::HttpTestServer;
using ostravix::testing_support::PumpUntil;
using ostravix::testing_support::ScopedSslSettings;
using ostravix::testing_support::TestPki;

namespace {

using Connection = HttpTestServer::Connection;

// Expected ReasonPhrase texts of the failure reports, compared byte for byte.
const std::string kParseError = "Erro no parsing do HTTP";
const std::string kBufferFull = "Erro: Buffer cheio";

// A connection failure's reason joins the socket code with SocketErrorDesc's text for it.
std::string ConnectionError(uint16_t code) {
  return "Erro de conexão: " + std::to_string(code) + " (" + SocketErrorDesc(code) + ")";
}

// The message and data fields are copied out inside the handler, so checks can read them after the
// handler has returned.
struct Reported {
  THTTPResponseKind Kind;
  int Status;
  int Class;
  std::string Reason;
  std::string Data;
  std::string ContentType;
};

// What one client reported, from whatever thread its handlers ran on.
class Reports {
public:
  // With threaded sockets these handlers run off the test thread, so responses are guarded by
  // lock_ and the disconnect count is atomic.
  void Hook(THTTPProtocol& client) {
    client.OnResponse = [this](THTTPProtocol*, const THTTPMessage& m, const THTTPResponseData& d, THTTPResponseKind k) {
      std::lock_guard lock(lock_);
      responses_.push_back({k, m.StatusCode, m.StatusClass, m.ReasonPhrase, d.DataAnsiString(), m.GetHeaderValue(efContentType)});
    };
    client.OnDisconnected = [this](THTTPProtocol*, uint16_t) { ++disconnects_; };
  }
  // Returns a copy taken under the lock, so callers never see the vector while a handler is
  // appending.
  std::vector<Reported> Responses() {
    std::lock_guard lock(lock_);
    return responses_;
  }
  int Disconnects() const { return disconnects_; }
  // Gives PumpUntil's result, so callers can ASSERT that enough reports came.
  bool WaitForResponses(size_t count) {
    return PumpUntil([&] { return Responses().size() >= count; });
  }
  // Gets the URL and waits until count reports in all have come.
  [[nodiscard]] bool Fetch(THTTPProtocol& client, const String& url, size_t count,
                           const std::vector<String>& headers = {}) {
    // count is the total across the client's life, not the count for this fetch: a second fetch
    // waits for 2.
    client.Get(url, headers);
    return WaitForResponses(count);
  }
  bool WaitForDisconnects(int count) {
    return PumpUntil([&] { return disconnects_ >= count; });
  }

private:
  std::mutex lock_;
  std::vector<Reported> responses_;
  std::atomic<int> disconnects_{0};
};

// head is the status text, optionally followed by header lines joined with CRLF; the blank line is
// added here, then the body.
std::string Reply(std::string_view head, std::string_view body = "") {
  return "HTTP/1.1 " + std::string(head) + "\r\n\r\n" + std::string(body);
}

// MD5 through OpenSSL's EVP_Digest, written as two lowercase hex digits per byte, so 16 bytes give
// 32 characters.
std::string Md5Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr);
  std::string hex;
  char pair[3];
  for (unsigned int i = 0; i < size; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", digest[i]);
    hex += pair;
  }
  return hex;
}

// The name="value" items of the request's Digest Authorization line (values without quotes
// inside, as the test's own are).
std::map<std::string, std::string> DigestFields(const std::string& request) {
  std::map<std::string, std::string> fields;
  const std::string prefix = "\r\nAuthorization: Digest ";
  const size_t at = request.find(prefix);
  if (at == std::string::npos) return fields;
  // The line runs from just after the prefix to the next CRLF after it.
  const std::string line = request.substr(at + prefix.size(), request.find("\r\n", at + 2) - at - prefix.size());
  size_t pos = 0;
  for (size_t eq; (eq = line.find("=\"", pos)) != std::string::npos;) {
    const size_t close = line.find('"', eq + 2);
    if (close == std::string::npos) break;
    // A name starts after the last space or comma before =", so ", realm=\"cams@site\"" gives
    // realm mapped to cams@site.
    const size_t name = line.find_last_of(" ,", eq);
    const size_t from = name == std::string::npos ? 0 : name + 1;
    fields[line.substr(from, eq - from)] = line.substr(eq + 2, close - eq - 2);
    pos = close + 1;
  }
  return fields;
}

// python3's own HTTP server on loopback, serving a folder; it prints the port it took.
class PythonHttpServer {
public:
  explicit PythonHttpServer(const std::string& folder) {
    int out[2];
    // O_CLOEXEC keeps the read end out of the child; only the dup2'd write end becomes its stdout.
    if (pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // stderr goes to /dev/null, so only the banner line from stdout is read.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    // Port 0 lets the system choose a free port, and -u makes the banner reach the pipe without
    // buffering.
    const char* argv[] = {python, "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", folder.c_str(), nullptr};
    // If spawning fails, pid_ is -1 and port_ stays 0, which the test rejects with its ASSERT.
    if (posix_spawnp(&pid_, python, &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its copy of the write end, so a read returns 0 once the child exits.
    close(out[1]);
    output_ = out[0];
    if (pid_ > 0) ReadPort();
  }
  ~PythonHttpServer() {
    if (pid_ > 0) {
      // SIGTERM, then waitpid to reap the child before the pipe is closed.
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) close(output_);
  }
  int Port() const { return port_; }

private:
  // "Serving HTTP on 127.0.0.1 port 41234 (http://127.0.0.1:41234/) ..."
  void ReadPort() {
    std::string text;
    char block[256];
    // Reads until the banner's closing text ") ...". A 20-second silence or end of output leaves
    // port_ at 0.
    while (text.find(") ...") == std::string::npos) {
      pollfd p{output_, POLLIN, 0};
      if (poll(&p, 1, 20000) <= 0) return;
      const ssize_t n = read(output_, block, sizeof block);
      if (n <= 0) return;
      text.append(block, size_t(n));
    }
    const size_t at = text.find(" port ");
    // stoi stops at the first non-digit, so " port 41234 (" gives 41234.
    if (at != std::string::npos) port_ = std::stoi(text.substr(at + 6));
  }

  pid_t pid_ = -1;
  int output_ = -1;
  int port_ = 0;
};

class HttpProtocolTest : public ::testing::TestWithParam<THTTPSocketType> {
protected:
  void SetUp() override { CreateThreadedSockets(); }
  // The loop is drained before the threaded sockets are freed, so no queued work touches freed
  // sockets.
  void TearDown() override {
    DrainLoop();
    FreeThreadedSockets();
  }

  // A client aimed at the port, reporting to reports.
  std::unique_ptr<THTTPProtocol> Client(Reports& reports, int port, const char* host = "127.0.0.1") {
    auto client = std::make_unique<THTTPProtocol>(GetParam());
    client->Host = host;
    client->Port = port;
    reports.Hook(*client);
    return client;
  }
};

// --- requests --------------------------------------------------------------------------------

TEST_P(HttpProtocolTest, RequestTextFollowsTheConnectionMode) {
  const struct {
    THTTPConnectionMode mode;
    const char* connection;
  } cases[] = {{hcClose, "Close"}, {hcKeepAlive, "Keep-Alive"}, {hcNone, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.connection);
    HttpTestServer server([](Connection& s) {
      s.ReadRequest();
      s.Write(Reply("200 OK\r\nContent-Length: 2", "ok"));
      s.WaitForClose();
    });
    Reports reports;
    auto client = Client(reports, server.Port());
    client->ConnectionMode = c.mode;
    // The space and < in the URL are percent-encoded, and the extra headers go after Host and
    // before Connection.
    ASSERT_TRUE(reports.Fetch(*client, "/cgi/a b<c", 1, {"X-One: 1", "X-Two: 2"}));
    EXPECT_EQ(server.Requests(), std::vector<std::string>{std::string(
                                     "GET /cgi/a%20b%3Cc HTTP/1.1\r\nAccept: */*\r\nUser-Agent: Quorvane\r\n"
                                     "Host: 127.0.0.1\r\nX-One: 1\r\nX-Two: 2\r\nConnection: ") +
                                 c.connection + "\r\nCache-Control: no-cache\r\n\r\n"});
    const auto responses = reports.Responses();
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].Kind, rkBody);
    EXPECT_EQ(responses[0].Status, 200);
    EXPECT_EQ(responses[0].Data, "ok");
    // The reply had a length, so the client counts the response complete without waiting for a
    // close.
    EXPECT_EQ(client->State(), psResponseComplete);
  }
}

TEST_P(HttpProtocolTest, AnIPv6HostGoesInBrackets) {
  HttpTestServer server(
      [](Connection& s) {
        s.ReadRequest();
        s.Write(Reply("200 OK\r\nContent-Length: 0"));
      },
      "::1");
  Reports reports;
  auto client = Client(reports, server.Port(), "::1");
  ASSERT_TRUE(reports.Fetch(*client, "/", 1));
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_NE(server.Requests()[0].find("\r\nHost: [::1]\r\n"), std::string::npos) << server.Requests()[0];
}

TEST_P(HttpProtocolTest, ALineBreakInAHeaderRaisesAndSendsNothing) {
  HttpTestServer server([](Connection& s) { s.WaitForClose(); });
  Reports reports;
  auto client = Client(reports, server.Port());
  // CR, LF or NUL in an extra header or in Host throws before any connection, so the server
  // accepts nothing and the state stays psIdle.
  EXPECT_THROW(client->Get("/", {"X-Note: a\r\nInjected: b"}), EHTTPInvalidHeader);
  // The explicit length 11 keeps the embedded NUL in the string.
  EXPECT_THROW(client->Get("/", {std::string("X-Note: a\0b", 11)}), EHTTPInvalidHeader);
  client->Host = "127.0.0.1\nInjected: b";
  EXPECT_THROW(client->Get("/"), EHTTPInvalidHeader);
  DrainLoop();
  EXPECT_EQ(client->State(), psIdle);
  EXPECT_EQ(server.Accepted(), 0);
}

// --- bodies ----------------------------------------------------------------------------------

TEST_P(HttpProtocolTest, AChunkedBodyIsReportedOnceAtItsEnd) {
  // Cut inside a size line, inside a chunk and between a CR and its LF.
  const std::string reply = Reply("200 OK\r\nTransfer-Encoding: chunked", "5\r\nhello\r\n3\r\nabc\r\n0\r\n\r\n");
  const size_t body = reply.find("5\r\n");
  // Offsets within the body: -1 lies between the blank line's CR and LF, +1 after the size digit,
  // +5 within hello, +10 before the second size line, +14 within abc and +18 before the last size
  // line.
  const std::vector<size_t> cuts = {body - 1, body + 1, body + 5, body + 10, body + 14, body + 18};
  const struct {
    THTTPConnectionMode mode;
    THTTPResponseKind kind;
  } cases[] = {{hcKeepAlive, rkPart}, {hcClose, rkBody}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.mode));
    HttpTestServer server([&](Connection& s) {
      s.ReadRequest();
      s.WriteInPieces(reply, cuts);
      // Only keep-alive holds the connection open. In close mode the script returns and the server
      // closes.
      if (c.mode == hcKeepAlive) s.WaitForClose();
    });
    Reports reports;
    auto client = Client(reports, server.Port());
    client->ConnectionMode = c.mode;
    ASSERT_TRUE(reports.Fetch(*client, "/stream", 1));
    if (c.mode == hcClose) {
      ASSERT_TRUE(reports.WaitForDisconnects(1));
    } else {
      EXPECT_EQ(client->State(), psResponseComplete);
      EXPECT_EQ(reports.Disconnects(), 0);
      client->Disconnect();  // a later close reports nothing for the complete response
      ASSERT_TRUE(reports.WaitForDisconnects(1));
    }
    const auto responses = reports.Responses();
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].Kind, c.kind);
    EXPECT_EQ(responses[0].Data, "helloabc");
  }
}

TEST_P(HttpProtocolTest, ABodyWithoutLengthEndsWhenTheServerCloses) {
  HttpTestServer server([](Connection& s) {
    s.ReadRequest();
    const std::string reply = Reply("200 OK\r\nContent-Type: text/plain", "first half, second half");
    // The last 11 bytes, "second half", come in a later write, so the body must be kept until the
    // close.
    s.WriteInPieces(reply, {reply.size() - 11});
  });
  Reports reports;
  auto client = Client(reports, server.Port());
  ASSERT_TRUE(reports.Fetch(*client, "/", 1));
  const auto responses = reports.Responses();
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_EQ(responses[0].Kind, rkBody);
  EXPECT_EQ(responses[0].Data, "first half, second half");
  // The close reports the body first and the disconnect right after it, on the socket's
  // thread: the fetch may return between the two.
  ASSERT_TRUE(reports.WaitForDisconnects(1));
  EXPECT_EQ(reports.Disconnects(), 1);
}

TEST_P(HttpProtocolTest, TwoKeptAliveRequestsShareOneConnection) {
  HttpTestServer server([](Connection& s) {
    s.ReadRequest();
    s.Write(Reply("200 OK\r\nContent-Length: 5", "first"));
    s.ReadRequest();
    const std::string reply = Reply("200 OK\r\nContent-Length: 6", "second");
    // The second reply is cut within its status line and 3 bytes before its end. Both replies
    // share one accepted connection.
    s.WriteInPieces(reply, {10, reply.size() - 3});
    s.WaitForClose();
  });
  Reports reports;
  auto client = Client(reports, server.Port());
  client->ConnectionMode = hcKeepAlive;
  ASSERT_TRUE(reports.Fetch(*client, "/one", 1));
  ASSERT_TRUE(reports.Fetch(*client, "/two", 2));
  const auto responses = reports.Responses();
  EXPECT_EQ(responses[0].Data, "first");
  EXPECT_EQ(responses[1].Data, "second");
  EXPECT_EQ(server.Accepted(), 1);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_TRUE(requests[0].starts_with("GET /one HTTP/1.1\r\n"));
  EXPECT_TRUE(requests[1].starts_with("GET /two HTTP/1.1\r\n"));
  EXPECT_EQ(reports.Disconnects(), 0);
}

TEST_P(HttpProtocolTest, MultipartPartsAreReportedByteForByte) {
  const std::string body =
      "--abc\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n\r\nfirst\r\n"
      "--abc\r\nContent-Type: image/x\r\n\r\nsec\r\nond\r\n"
      "--abc\r\n";
  const std::string reply = Reply("200 OK\r\nContent-Type: multipart/x-mixed-replace; boundary=\"abc\"", body);
  HttpTestServer server([&](Connection& s) {
    s.ReadRequest();
    const size_t start = reply.size() - body.size();
    // Cuts fall in the blank line before the body, within the first boundary, between the CR and
    // LF after first, within image/x and within the closing boundary.
    s.WriteInPieces(reply, {start - 2, start + 3, start + 60, start + 85, reply.size() - 4});
    s.WaitForClose();
  });
  Reports reports;
  auto client = Client(reports, server.Port());
  // Three reports: the outer header as rkHeader, then one rkPart per part.
  ASSERT_TRUE(reports.Fetch(*client, "/video", 3));
  const auto responses = reports.Responses();
  ASSERT_EQ(responses.size(), 3u);
  EXPECT_EQ(responses[0].Kind, rkHeader);
  EXPECT_EQ(responses[0].Status, 200);
  EXPECT_EQ(responses[1].Kind, rkPart);
  EXPECT_EQ(responses[1].Data, "first");
  EXPECT_EQ(responses[1].ContentType, "text/plain");
  EXPECT_EQ(responses[2].Kind, rkPart);
  // A part without Content-Length runs to the next boundary. Its inner CRLF stays, and only the
  // CRLF before the boundary is dropped.
  EXPECT_EQ(responses[2].Data, "sec\r\nond");
  EXPECT_EQ(responses[2].ContentType, "image/x");
}

TEST_P(HttpProtocolTest, NoContentInKeepAliveCompletesAtItsHeader) {
  HttpTestServer server([](Connection& s) {
    s.ReadRequest();
    s.Write(Reply("204 No Content"));
    s.WaitForClose();
  });
  Reports reports;
  auto client = Client(reports, server.Port());
  client->ConnectionMode = hcKeepAlive;
  ASSERT_TRUE(reports.Fetch(*client, "/", 1));
  const auto responses = reports.Responses();
  // A 204 has no body, so in keep-alive the header alone completes it, reported as rkBody with
  // empty data.
  EXPECT_EQ(responses[0].Kind, rkBody);
  EXPECT_EQ(responses[0].Status, 204);
  EXPECT_EQ(responses[0].Data, "");
  EXPECT_EQ(client->State(), psResponseComplete);
}

// --- authentication --------------------------------------------------------------------------

constexpr const char* kDigestChallenge =
    "401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"cams@site\", qop=\"auth\", "
    "nonce=\"5f1d0e\", opaque=\"0p4qu3\"\r\nContent-Length: 0";

TEST_P(HttpProtocolTest, ADigestChallengeIsAnsweredAndTheServerAcceptsIt) {
  std::atomic<int> connections{0};
  HttpTestServer server([&](Connection& s) {
    const std::string request = s.ReadRequest();
    // The first connection gets only the challenge and closes, so the answer must come on a new
    // connection.
    if (connections++ == 0) {
      s.Write(Reply(kDigestChallenge));
      return;
    }
    auto f = DigestFields(request);
    const std::string ha1 = Md5Hex("operator:cams@site:s3cret \"x\"");
    const std::string ha2 = Md5Hex("GET:" + f["uri"]);
    // The server recomputes the expected hash from its own fields, using the password with its
    // space and quotes as given.
    const std::string expected = Md5Hex(ha1 + ":5f1d0e:" + f["nc"] + ":" + f["cnonce"] + ":auth:" + ha2);
    const bool good = f["username"] == "operator" && f["realm"] == "cams@site" && f["uri"] == "/private/x.jpg" &&
                      f["nc"] == "00000001" && f["opaque"] == "0p4qu3" && f["response"] == expected;
    s.Write(good ? Reply("200 OK\r\nContent-Length: 7", "welcome") : Reply("403 Forbidden\r\nContent-Length: 0"));
  });
  Reports reports;
  auto client = Client(reports, server.Port());
  client->Username = "operator";
  client->Password = "s3cret \"x\"";
  ASSERT_TRUE(reports.Fetch(*client, "/private/x.jpg", 1));
  const auto responses = reports.Responses();
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_EQ(responses[0].Status, 200);
  EXPECT_EQ(responses[0].Data, "welcome");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // The first request carries no credentials, and RetryCount counts the one retry that answered
  // the challenge.
  EXPECT_EQ(requests[0].find("Authorization"), std::string::npos);
  EXPECT_EQ(client->AuthenticationType(), haDigest);
  EXPECT_EQ(client->RetryCount(), 1);
}

TEST_P(HttpProtocolTest, ChallengesWithoutEndGiveUpAfterTwoRetries) {
  HttpTestServer server([](Connection& s) {
    s.ReadRequest();
    s.Write(Reply(kDigestChallenge));
  });
  Reports reports;
  auto client = Client(reports, server.Port());
  client->Username = "operator";
  client->Password = "wrong";
  ASSERT_TRUE(reports.Fetch(*client, "/", 1));
  // The server closes after each challenge: the first request plus two retries makes three
  // connections and three disconnects.
  ASSERT_TRUE(reports.WaitForDisconnects(3));
  ASSERT_TRUE(PumpUntil([&] { return client->State() == psFailed; }));
  DrainLoop();
  EXPECT_EQ(server.Requests().size(), 3u);
  const auto responses = reports.Responses();
  // Only the 401's header is reported, and giving up adds no failure report.
  ASSERT_EQ(responses.size(), 1u);  // the 401 itself, and no failure report after it
  EXPECT_EQ(responses[0].Kind, rkHeader);
  EXPECT_EQ(responses[0].Status, 401);
}

TEST_P(HttpProtocolTest, BasicGoesOverPlainTcpOnlyToTheHostThatAskedForIt) {
  std::atomic<int> connections{0};
  HttpTestServer server([&](Connection& s) {
    const std::string request = s.ReadRequest();
    if (connections++ == 0) {
      s.Write(Reply("401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"cam\"\r\nContent-Length: 0"));
    } else {
      s.Write(Reply("200 OK\r\nContent-Length: 2", "ok"));
    }
  });
  Reports reports;
  auto client = Client(reports, server.Port());
  client->Username = "user";
  client->Password = "secret";
  ASSERT_TRUE(reports.Fetch(*client, "/a", 1));
  ASSERT_TRUE(reports.Fetch(*client, "/b", 2));
  // Basic goes to the host that asked for it, and this name, though it reaches the same server,
  // does not count as that host.
  client->Host = "http://127.0.0.1";  // the same server, named another way
  ASSERT_TRUE(reports.Fetch(*client, "/c", 3));

  // The exact Basic line expected for user and secret.
  const std::string basic = "\r\nAuthorization: Basic dXNlcjpzZWNyZXQ=\r\n";
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].find("Authorization"), std::string::npos);
  EXPECT_NE(requests[1].find(basic), std::string::npos);
  EXPECT_NE(requests[2].find(basic), std::string::npos);
  EXPECT_EQ(requests[3].find("Authorization"), std::string::npos);
  for (const auto& r : reports.Responses()) EXPECT_EQ(r.Status, 200);
}

// --- failures ----------------------------------------------------------------------------------

TEST_P(HttpProtocolTest, EachFailureIsOneReportAndADisconnect) {
  // The size line announces one large chunk whose bytes are never all sent.
  const std::string chunkHead = Reply("200 OK\r\nTransfer-Encoding: chunked", "A00000\r\n");
  const struct {
    const char* name;
    std::string reply;
    std::string reason;
  } cases[] = {
      {"length not a number", Reply("200 OK\r\nContent-Length: 12a"), kParseError},
      {"length over the body bound", Reply("200 OK\r\nContent-Length: 20971520"), kBufferFull},
      {"header without end", "HTTP/1.1 200 OK\r\nX-Big: " + std::string(70000, 'a'), kParseError},
      {"10 MiB pending in one chunk", chunkHead + std::string(10485760 - chunkHead.size() + 1 + 4096, 'x'), kBufferFull},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<bool> closedByClient{false};
    HttpTestServer server([&](Connection& s) {
      s.ReadRequest();
      s.Write(c.reply);
      s.WaitForClose();
      closedByClient = true;
    });
    Reports reports;
    auto client = Client(reports, server.Port());
    ASSERT_TRUE(reports.Fetch(*client, "/", 1));
    // Each failure ends with the client closing the connection, which the script records once
    // WaitForClose returns.
    ASSERT_TRUE(PumpUntil([&] { return closedByClient.load(); }));
    const auto responses = reports.Responses();
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].Kind, rkHeader);
    // Failures are reported as a header with status 499, class 4 and the error text as reason.
    EXPECT_EQ(responses[0].Status, 499);
    EXPECT_EQ(responses[0].Class, 4);
    EXPECT_EQ(responses[0].Reason, c.reason);
    EXPECT_EQ(responses[0].Data, "");
    EXPECT_EQ(client->State(), psFailed);
  }
}

TEST_P(HttpProtocolTest, ARefusedConnectionIsReportedWithItsCode) {
  // A port that the test expects to refuse connections.
  BoundPort refused;
  Reports reports;
  auto client = Client(reports, refused.port);
  ASSERT_TRUE(reports.Fetch(*client, "/", 1));
  const auto responses = reports.Responses();
  EXPECT_EQ(responses[0].Status, 499);
  EXPECT_EQ(responses[0].Reason, ConnectionError(sckConnectionRefused));
  EXPECT_EQ(client->State(), psFailed);
}

TEST_P(HttpProtocolTest, ASilentServerTimesOut) {
  std::atomic<bool> closedByClient{false};
  HttpTestServer server([&](Connection& s) {
    s.ReadRequest();
    s.WaitForClose();
    closedByClient = true;
  });
  Reports reports;
  auto client = Client(reports, server.Port());
  // The server reads the request and then stays silent until the client closes.
  client->ResponseTimeout = 300;
  ASSERT_TRUE(reports.Fetch(*client, "/", 1));
  // The timeout is reported as a failed connection and ends with the client closing.
  EXPECT_EQ(reports.Responses()[0].Reason, ConnectionError(sckTimedOut));
  EXPECT_TRUE(PumpUntil([&] { return closedByClient.load(); }));
}

// --- TLS ---------------------------------------------------------------------------------------

TEST_P(HttpProtocolTest, OverTlsTheServerIsVerifiedAndBasicGoesAtOnce) {
  TestPki pki;
  // Server and client take their settings from this PKI folder, so the client can verify the
  // server's certificate.
  ScopedSslSettings settings(pki.Folder());
  HttpTestServer server(
      [](Connection& s) {
        s.ReadRequest();
        s.Write(Reply("200 OK\r\nContent-Length: 6", "secure"));
      },
      "127.0.0.1", TSSLContextFactory::CreateSSLContext());
  Reports reports;
  auto client = Client(reports, server.Port());
  client->SslEnable = true;
  client->Username = "user";
  client->Password = "secret";
  ASSERT_TRUE(reports.Fetch(*client, "/", 1));
  EXPECT_EQ(reports.Responses()[0].Data, "secure");
  ASSERT_EQ(server.Requests().size(), 1u);
  // Over TLS, Basic goes in the first request, without waiting for a challenge.
  EXPECT_NE(server.Requests()[0].find("\r\nAuthorization: Basic dXNlcjpzZWNyZXQ=\r\n"), std::string::npos);
}

TEST_P(HttpProtocolTest, OverTlsAServerOfAnotherAuthorityIsRefused) {
  TestPki serverPki;
  std::shared_ptr<TlsContext> serverContext;
  {
    ScopedSslSettings settings(serverPki.Folder());
    // The server's context is made under the other PKI's settings, which end with this scope.
    serverContext = TSSLContextFactory::CreateSSLContext();
  }
  TestPki clientPki;
  ScopedSslSettings settings(clientPki.Folder());
  HttpTestServer server([](Connection& s) { s.ReadRequest(); }, "127.0.0.1", serverContext);
  Reports reports;
  auto client = Client(reports, server.Port());
  client->Host = "https://127.0.0.1";
  client->Username = "user";
  client->Password = "secret";
  ASSERT_TRUE(reports.Fetch(*client, "/", 1));
  // Verification fails in the handshake, which is reported as an aborted connection, and the
  // server reads no request.
  EXPECT_EQ(reports.Responses()[0].Reason, ConnectionError(sckConnectionAborted));
  EXPECT_TRUE(server.Requests().empty());
}

// --- against python3's HTTP server -------------------------------------------------------------

TEST_P(HttpProtocolTest, AFileFromPythonsServerArrivesWhole) {
  // The pid in the name keeps concurrent runs from sharing a folder.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("ostravix-http-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  // 3 << 20 is 3145728 bytes, filled with varied values so a lost or misplaced byte changes the
  // comparison.
  std::string content(3 << 20, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = char(i * 31 + i / 4099);
  std::ofstream(folder / "big.bin", std::ios::binary).write(content.data(), std::streamsize(content.size()));
  {
    PythonHttpServer python(folder.string());
    ASSERT_GT(python.Port(), 0);
    Reports reports;
    auto client = Client(reports, python.Port());
    ASSERT_TRUE(reports.Fetch(*client, "/big.bin", 1));
    // A second fetch, of a file that does not exist, checks that the client still works after the
    // large body and reports a 404.
    ASSERT_TRUE(reports.Fetch(*client, "/missing.bin", 2));
    const auto responses = reports.Responses();
    EXPECT_EQ(responses[0].Kind, rkBody);
    EXPECT_EQ(responses[0].Status, 200);
    // EXPECT_TRUE prints only the size on failure, not 3 MiB of data.
    EXPECT_TRUE(responses[0].Data == content) << responses[0].Data.size();
    EXPECT_EQ(responses[1].Status, 404);
    EXPECT_EQ(responses[1].Class, 4);
  }
  // The python server's scope has ended by now, so its process is gone before the folder is
  // removed.
  std::filesystem::remove_all(folder);
}

// Each test runs with both socket types, named Normal and Threaded.
INSTANTIATE_TEST_SUITE_P(SocketTypes, HttpProtocolTest, ::testing::Values(hsNormal, hsThreaded),
                         [](const ::testing::TestParamInfo<THTTPSocketType>& info) {
                           return std::string(info.param == hsNormal ? "Normal" : "Threaded");
                         });

}  // namespace
