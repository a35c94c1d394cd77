// Response bytes come from any server the client is pointed at: the header parser and the
// body phases (by length, chunked, multipart, up to the close) must take any bytes without a
// fault, report only bytes they were given, stay within their bounds, and, unless pieces
// are streamed, report the same whatever cuts the bytes arrive in.
//
// The first byte picks the settings and the size of the cuts; the rest is the response.
#include <cstdlib>
#include <string>
#include <vector>

#include "core/http/http_message.h"
#include "core/http/http_response_reader.h"

namespace ostravix {
namespace {

constexpr int kMaxHeader = 2048;
constexpr int kMaxBody = 16384;

class Sink : public THTTPResponseSink {
public:
  bool HTTPHeader(THTTPMessage&) override { return true; }
  void HTTPResponse(const THTTPMessage&, const THTTPResponseData& d, THTTPResponseKind k) override {
    if (d.Length() < 0 || (d.Length() > 0 && !d.Data()) || d.Length() > kMaxBody) std::abort();
    log += char('0' + k) + d.DataAnsiString() + '|';
  }
  void HTTPComplete(bool closeWanted) override { log += closeWanted ? "C|" : "c|"; }
  void HTTPFailed(const String& reason) override { log += "F" + reason + '|'; }
  std::string log;
};

std::string Run(const uint8_t* data, size_t size, uint8_t flags, size_t cut) {
  Sink sink;
  THTTPResponseReader reader(sink);
  THTTPResponseReader::TSettings settings;
  settings.KeepAlive = flags & 1;
  settings.StreamBody = flags & 2;
  settings.ChunkedSupport = !(flags & 4);
  settings.MultipartSupport = !(flags & 8);
  settings.SecondBoundary = (flags & 16) ? "--b2" : "";
  settings.MaxHeaderSize = kMaxHeader;
  settings.MaxBodySize = kMaxBody;
  reader.Start(settings);
  for (size_t at = 0; at < size; at += cut) {
    const size_t n = std::min(cut, size - at);
    reader.ReceiveBuffer().AppendBuffer(data + at, int(n));
    reader.Process();
    if (reader.ReceiveBuffer().GetSize() > kMaxHeader + THTTPResponseReader::kMaxChunkLine + kMaxBody + int(cut)) std::abort();
  }
  reader.Closed();
  if (reader.Expecting()) std::abort();
  return sink.log;
}

void Check(const uint8_t* data, size_t size) {
  if (size == 0) return;
  const uint8_t flags = data[0];
  ++data;
  --size;

  THTTPMessage message;
  const int used = ParseHTTPMessageHeader(data, int(size), message);
  if (used > int(size) || used == 0 || used < -1) std::abort();
  if (used < 0 && (message.MessageType != hmNone || !message.Lines.empty())) std::abort();
  if (message.StatusCode != -1 && !IsKnownHTTPStatus(message.StatusCode)) std::abort();

  const std::string whole = Run(data, size, flags, size ? size : 1);
  const size_t cut = size_t(flags >> 5) + 1;
  const std::string pieces = Run(data, size, flags, cut);
  if (!(flags & 2) && whole != pieces) std::abort();
}

}  // namespace
}  // namespace ostravix

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ostravix::Check(data, size);
  return 0;
}
