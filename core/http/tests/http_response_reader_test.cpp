/*
 * Drives THTTPResponseReader with hand-made response bytes, and RecordingSink records each header,
 * report, completion and failure the reader passes on. Each test starts the reader, appends bytes
 * to its receive buffer and calls Process, either in one block or one byte per call, so every
 * split a socket read could make is tried. The cases cover bodies by length, chunked, until close,
 * streamed and multipart, the bounds on peer input, and a sink that stops the reader or takes over
 * the header.
 */
#include "core/http/http_response_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace ostravix;

namespace {

// These are the exact failure reasons the reader gives; they equal built-in texts 42001 and 42003.
const std::string kParseError = "Erro no parsing do HTTP";
const std::string kBufferFull = "Erro: Buffer cheio";

// Records what the reader tells; a hook may act from inside a report.
class RecordingSink : public THTTPResponseSink {
public:
  struct Report {
    THTTPResponseKind kind;
    int status;
    std::string data;
  };

  // When this returns false, the reader reports nothing more for that response and empties its
  // buffer, as AHeaderTheSinkTakesOverEndsTheResponse expects.
  bool HTTPHeader(THTTPMessage& m) override {
    headers.push_back(m.StatusCode);
    return acceptHeader;
  }
  void HTTPResponse(const THTTPMessage& m, const THTTPResponseData& d, THTTPResponseKind k) override {
    reports.push_back({k, m.StatusCode, d.DataAnsiString()});
    // The hook runs after the report is recorded, so a hook that stops the reader still leaves
    // this report counted.
    if (onReport) onReport();
  }
  void HTTPComplete(bool closeWanted) override { completions.push_back(closeWanted); }
  void HTTPFailed(const String& reason) override { failures.push_back(reason); }

  bool acceptHeader = true;
  std::function<void()> onReport;
  std::vector<int> headers;
  std::vector<Report> reports;
  std::vector<bool> completions;
  std::vector<std::string> failures;
};

class HttpResponseReaderTest : public ::testing::Test {
protected:
  void Start(bool keepAlive = false) {
    THTTPResponseReader::TSettings settings;
    settings.KeepAlive = keepAlive;
    Start(settings);
  }
  void Start(const THTTPResponseReader::TSettings& settings) { reader.Start(settings); }
  // Process runs after each append, so each call sees only the bytes fed so far.
  void Feed(const std::string& bytes) {
    reader.ReceiveBuffer().AppendBuffer(bytes.data(), int(bytes.size()));
    reader.Process();
  }
  // Feeds the bytes one at a time: every cut a read could make.
  void FeedBytewise(const std::string& bytes) {
    for (const char c : bytes) Feed(std::string(1, c));
  }

  RecordingSink sink;
  THTTPResponseReader reader{sink};
};

TEST_F(HttpResponseReaderTest, ABodyByLengthSurvivesEveryCutOfItsHeader) {
  Start();
  FeedBytewise("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
  ASSERT_EQ(sink.reports.size(), 1u);
  EXPECT_EQ(sink.reports[0].kind, rkBody);
  EXPECT_EQ(sink.reports[0].data, "hello");
  // A body ended by its length completes with false (no close wanted) even with KeepAlive off.
  EXPECT_EQ(sink.completions, std::vector<bool>{false});
  EXPECT_FALSE(reader.Expecting());
}

TEST_F(HttpResponseReaderTest, AChunkedBodyIsHeldForTheCloseInCloseMode) {
  Start();
  // The chunk extension ";ext=1" is skipped, the size line "3\n" ends in a bare LF, and "Chunked"
  // matches in any case; the body is 5 + 3 = 8 bytes.
  FeedBytewise("HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n5;ext=1\r\nhello\r\n3\nabc\r\n0\r\n\r\n");
  EXPECT_TRUE(sink.reports.empty());
  // With KeepAlive off, the reader asks for the close and keeps the chunked body until Closed
  // reports it.
  EXPECT_EQ(sink.completions, std::vector<bool>{true});
  reader.Closed();
  ASSERT_EQ(sink.reports.size(), 1u);
  EXPECT_EQ(sink.reports[0].kind, rkBody);
  EXPECT_EQ(sink.reports[0].data, "helloabc");
  reader.Closed();  // reported once
  EXPECT_EQ(sink.reports.size(), 1u);
}

TEST_F(HttpResponseReaderTest, ABodyWithoutLengthWaitsForTheClose) {
  Start();
  Feed("HTTP/1.0 200 OK\r\n\r\npart one, ");
  Feed("part two");
  // HTTP/1.0 with no length: the body runs to the close, and both feeds join into one report.
  EXPECT_TRUE(reader.WaitForClose());
  EXPECT_TRUE(sink.reports.empty());
  reader.Closed();
  ASSERT_EQ(sink.reports.size(), 1u);
  EXPECT_EQ(sink.reports[0].data, "part one, part two");
}

TEST_F(HttpResponseReaderTest, StreamedBodiesGoOnInPiecesAndEndAtTheirLength) {
  THTTPResponseReader::TSettings settings;
  settings.StreamBody = true;
  Start(settings);
  Feed("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\nabc");
  // Of the 7 bytes, 3 came with the header and 4 are taken here; "EXTRA" lies past the length and
  // is not reported.
  Feed("defgEXTRA");
  ASSERT_EQ(sink.reports.size(), 3u);
  EXPECT_EQ(sink.reports[0].kind, rkHeader);
  EXPECT_EQ(sink.reports[1].data, "abc");
  EXPECT_EQ(sink.reports[2].kind, rkPart);
  EXPECT_EQ(sink.reports[2].data, "defg");
  EXPECT_EQ(sink.completions, std::vector<bool>{false});
}

TEST_F(HttpResponseReaderTest, MultipartFindsTheSecondBoundaryFirstAndSkipsTheClosingOne) {
  THTTPResponseReader::TSettings settings;
  settings.SecondBoundary = "--myboundary";
  Start(settings);
  // The single-quoted boundary 'x' gives "--x", yet the body opens with the second boundary.
  Feed("HTTP/1.0 200 OK\r\nContent-Type: multipart/mixed;boundary='x'\r\n\r\n");
  FeedBytewise(
      "--myboundary\nContent-Type: a\n\nA1\n--myboundary\r\nContent-Length: 2\r\n\r\nB2\r\n"
      "junk --myboundaryjunk\r\n--myboundary\r\n\r\nC3\r\n--myboundary--\r\n");
  // The first part's header ends in bare LFs, and its data keeps the "\n" before the next
  // boundary. The second part is cut at its Content-Length of 2. The "--myboundary" inside the
  // junk line starts no part, and the closing "--myboundary--" adds nothing after C3.
  ASSERT_EQ(sink.reports.size(), 4u);
  EXPECT_EQ(sink.reports[0].kind, rkHeader);
  EXPECT_EQ(sink.reports[1].data, "A1\n");
  EXPECT_EQ(sink.reports[2].data, "B2");
  EXPECT_EQ(sink.reports[3].data, "C3");
}

TEST_F(HttpResponseReaderTest, APartEndsAtWhicheverBoundaryComesFirst) {
  THTTPResponseReader::TSettings settings;
  settings.SecondBoundary = "--b2";
  Start(settings);
  Feed("HTTP/1.0 200 OK\r\nContent-Type: multipart/mixed; boundary=x\r\n\r\n"
       "--b2\r\n\r\nA\r\n--x\r\n\r\nB\r\n--b2\r\n");
  // The header comes first, then one part ended by "--x" and one ended by "--b2".
  ASSERT_EQ(sink.reports.size(), 3u);
  EXPECT_EQ(sink.reports[1].data, "A");
  EXPECT_EQ(sink.reports[2].data, "B");
}

TEST_F(HttpResponseReaderTest, EveryBoundOnPeerInputFails) {
  // 18446744073709551616 is 2^64, one past UINT64_MAX; 10485761 is one byte over 10485760 (10
  // MiB). Hex A00000 is 10485760, so with the 4 bytes before it the chunks exceed the bound.
  // 1ffffffffffffffff has 17 hex digits, more than 64 bits hold.
  const struct {
    const char* name;
    std::string bytes;
    std::string reason;
  } cases[] = {
      {"not a response", "hello there\r\n\r\n", kParseError},
      {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n", kParseError},
      {"overflowing length", "HTTP/1.1 200 OK\r\nContent-Length: 18446744073709551616\r\n\r\n", kParseError},
      {"length over the body bound", "HTTP/1.1 200 OK\r\nContent-Length: 10485761\r\n\r\n", kBufferFull},
      {"header over its bound", "HTTP/1.1 200 OK\r\n" + std::string(65536, 'h'), kParseError},
      {"complete header over its bound", "HTTP/1.1 200 OK\r\nX: " + std::string(65536, 'h') + "\r\n\r\n", kParseError},
      {"chunk size not hex", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", kParseError},
      {"chunk size overflowing", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1ffffffffffffffff\r\n", kParseError},
      {"chunk line without end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + std::string(1025, '1'), kParseError},
      {"chunks over the body bound",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\nA00000\r\n", kBufferFull},
      {"part length not a number",
       "HTTP/1.1 200 OK\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Length: x\r\n\r\n", kParseError},
      {"part header over its bound",
       "HTTP/1.1 200 OK\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n" + std::string(65536, 'p'), kParseError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSink local;
    THTTPResponseReader r(local);
    r.Start(THTTPResponseReader::TSettings());
    r.ReceiveBuffer().AppendBuffer(c.bytes.data(), int(c.bytes.size()));
    r.Process();
    // Each case must fail exactly once with its reason, report no body, stop expecting and leave
    // the receive buffer empty.
    EXPECT_EQ(local.failures, std::vector<std::string>{c.reason});
    EXPECT_TRUE(local.reports.empty() || local.reports.back().kind == rkHeader);
    EXPECT_FALSE(r.Expecting());
    EXPECT_EQ(r.ReceiveBuffer().GetSize(), 0);
  }
}

TEST_F(HttpResponseReaderTest, MoreThanTheReceiveBoundPendingFails) {
  Start();
  Feed("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
  // Hex A00000 is 10485760. The 8-byte size line plus 10485760 - 8 body bytes leave exactly
  // 10485760 bytes pending, which still passes, so the size line counts toward the bound.
  Feed("A00000\r\n" + std::string(10485760 - 8, 'x'));
  EXPECT_TRUE(sink.failures.empty());
  // One more byte goes over the bound.
  Feed("x");
  EXPECT_EQ(sink.failures, std::vector<std::string>{kBufferFull});
}

TEST_F(HttpResponseReaderTest, ABodyWithoutLengthOverItsBoundFails) {
  Start();
  // 6 MiB of body without a length passes; 5 MiB more, 11 MiB in all, fails.
  Feed("HTTP/1.1 200 OK\r\n\r\n" + std::string(6 << 20, 'b'));
  EXPECT_TRUE(sink.failures.empty());
  Feed(std::string(5 << 20, 'b'));
  EXPECT_EQ(sink.failures, std::vector<std::string>{kBufferFull});
}

TEST_F(HttpResponseReaderTest, ASinkThatStopsTheReaderInAReportGetsNoMore) {
  Start();
  Feed("HTTP/1.1 200 OK\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n");
  // The hook stops the reader during the first part's report, so the second part in the same feed,
  // and later feeds, give nothing.
  sink.onReport = [&] { reader.Stop(); };
  Feed("--b\r\nContent-Length: 1\r\n\r\n1\r\n--b\r\nContent-Length: 1\r\n\r\n2\r\n");
  ASSERT_EQ(sink.reports.size(), 2u);
  EXPECT_EQ(sink.reports[0].kind, rkHeader);
  EXPECT_EQ(sink.reports[1].data, "1");
  Feed("--b\r\n\r\n3\r\n--b\r\n");
  EXPECT_EQ(sink.reports.size(), 2u);
}

TEST_F(HttpResponseReaderTest, AHeaderTheSinkTakesOverEndsTheResponse) {
  sink.acceptHeader = false;
  Start();
  Feed("HTTP/1.1 401 Unauthorized\r\nContent-Length: 4\r\n\r\nnope");
  EXPECT_EQ(sink.headers, std::vector<int>{401});
  EXPECT_TRUE(sink.reports.empty());
  // The 401 header reaches the sink only: there is no report, nothing is expected and the buffer
  // is emptied, so "nope" is never read as body.
  EXPECT_FALSE(reader.Expecting());
  EXPECT_EQ(reader.ReceiveBuffer().GetSize(), 0);
}

TEST_F(HttpResponseReaderTest, BytesWhileNothingIsExpectedAreDropped) {
  // No Start came first, so the header is neither parsed nor kept.
  Feed("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
  EXPECT_TRUE(sink.headers.empty());
  EXPECT_EQ(reader.ReceiveBuffer().GetSize(), 0);
}

TEST(HttpResponseHelpersTest, LengthsAndBoundariesParseStrictly) {
  uint64_t v = 0;
  // UINT64_MAX itself parses; only plain decimal digits are taken, and one more than UINT64_MAX
  // overflows.
  EXPECT_TRUE(ParseHTTPLength("18446744073709551615", v));
  EXPECT_EQ(v, UINT64_MAX);
  for (const char* bad : {"", "12a", "-1", "+1", " 1", "18446744073709551616"}) EXPECT_FALSE(ParseHTTPLength(bad, v)) << bad;
  // Hex digits are read in either case; a 0x prefix is refused.
  EXPECT_TRUE(ParseHTTPChunkSize("fFfF", v));
  EXPECT_EQ(v, 0xffffu);
  EXPECT_FALSE(ParseHTTPChunkSize("0x10", v));

  // The boundary value gets "--" in front. Double or single quotes are stripped and the parameter
  // name matches in any case. "'--x'" yields "--x", not "----x", and nested quotes are both
  // removed. An empty value or a non-multipart type gives an empty string.
  EXPECT_EQ(MultipartBoundary("multipart/x-mixed-replace; boundary=\"abc\""), "--abc");
  EXPECT_EQ(MultipartBoundary("multipart/mixed;BOUNDARY='--x'"), "--x");
  EXPECT_EQ(MultipartBoundary("multipart/mixed; charset=a; boundary=\"'q'\""), "--q");
  EXPECT_EQ(MultipartBoundary("multipart/mixed; boundary=\"\""), "");
  EXPECT_EQ(MultipartBoundary("text/plain"), "");
}

}  // namespace
