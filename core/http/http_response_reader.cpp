/*
 * Reads one HTTP response at a time from the bytes put into receive_. Start arms the header phase.
 * Process then parses the header, offers it to the sink, and lets BeginBody choose Content-Length,
 * chunked, multipart or read-to-close framing. BodyPhase then moves bytes into body_ for
 * SplitMultipart or Deliver to report. Complete and Fail end a response. Stop and Fail bump
 * serial_, and after each sink call the code compares serial and phase, so a sink that stopped or
 * restarted the reader stops its caller too.
 */
#include "core/http/http_response_reader.h"

#include <algorithm>
#include <string_view>

#include "core/base/text_compare.h"
#include "core/base/text_helpers.h"
#include "core/base/windows1252.h"
#include "core/i18n/translation_data.h"

namespace ostravix {

namespace {

std::string_view View(const uint8_t* data, int from, int to) {
  return std::string_view(reinterpret_cast<const char*>(data) + from, size_t(to - from));
}

// The position of the first CR or LF from From; -1 when there is none before Len.
int FindLineEnd(const uint8_t* data, int from, int len) {
  for (int i = from; i < len; ++i)
    if (data[i] == '\r' || data[i] == '\n') return i;
  return -1;
}

// Past the line end at End (CR LF, CR or LF); -1 when a CR is the last byte, whose LF may
// be on its way.
int SkipLineEnd(const uint8_t* data, int end, int len) {
  // Precondition: data[end] is CR or LF. Example: in "5\r\nab" with end 1 the result is 3; a CR
  // followed by any other byte ends the line on its own.
  if (data[end] == '\n') return end + 1;
  if (end + 1 >= len) return -1;
  return data[end + 1] == '\n' ? end + 2 : end + 1;
}

template <int Base>
bool ParseNumber(std::string_view text, uint64_t& value) {
  if (text.empty()) return false;
  uint64_t v = 0;
  for (const char c : text) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (Base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (Base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return false;
    }
    // v * Base + digit stays within 64 bits exactly when v <= (UINT64_MAX - digit) / Base, so a
    // longer or larger number fails instead of wrapping.
    if (v > (UINT64_MAX - uint64_t(digit)) / Base) return false;
    v = v * Base + uint64_t(digit);
  }
  value = v;
  return true;
}

String StripPair(String value, char quote) {
  if (value.size() >= 2 && value.front() == quote && value.back() == quote) return value.substr(1, value.size() - 2);
  return value;
}

}  // namespace

AnsiString THTTPResponseData::DataAnsiString() const {
  // A zero or negative length gives an empty string without reading data_, which may then be null.
  return length_ > 0 ? AnsiString(reinterpret_cast<const char*>(data_), size_t(length_)) : AnsiString();
}

String THTTPResponseData::DataStringAnsi() const {
  return length_ > 0 ? Windows1252ToUtf8(View(data_, 0, length_)) : String();
}

bool ParseHTTPLength(std::string_view Text, uint64_t& Value) { return ParseNumber<10>(Text, Value); }

bool ParseHTTPChunkSize(std::string_view Text, uint64_t& Value) { return ParseNumber<16>(Text, Value); }

// Walks the ';'-separated items. The loop runs while start <= size so the last item is read; a
// missing ';' makes end the size and start size + 1, which ends it. The first boundary item wins.
// Example: "multipart/x-mixed-replace; boundary=\"abc\"" gives "--abc".
String MultipartBoundary(std::string_view ContentType) {
  size_t start = 0;
  while (start <= ContentType.size()) {
    const size_t end = std::min(ContentType.find(';', start), ContentType.size());
    const std::string_view item = TrimView(ContentType.substr(start, end - start));
    start = end + 1;
    const size_t eq = item.find('=');
    if (eq == std::string_view::npos || !TextEquals(TrimView(item.substr(0, eq)), "boundary")) continue;
    String value = StripPair(StripPair(Trim(item.substr(eq + 1)), '"'), '\'');
    // An empty boundary would match everywhere: no multipart then.
    if (value.empty() || value == "--") return String();
    // A value that already starts with "--" is kept as it is: "--abc" stays "--abc", not
    // "----abc".
    return value.starts_with("--") ? value : "--" + value;
  }
  return String();
}

// --- phases --------------------------------------------------------------------------------

void THTTPResponseReader::Start(const TSettings& Settings) {
  // Stop bumps serial_ first, so a report still running on the old response sees the change.
  Stop();
  settings_ = Settings;
  message_.Clear();
  phase_ = rpHeader;
}

void THTTPResponseReader::Stop() {
  ++serial_;
  phase_ = rpIdle;
  waitForClose_ = false;
  // The memory stays: a report in progress may still be reading it.
  receive_.ClearBuffer(false);
  body_.ClearBuffer(false);
}

void THTTPResponseReader::Process() {
  if (!Expecting()) {
    receive_.ClearBuffer(false);
    return;
  }
  if (receive_.GetSize() > kMaxReceiveBuffer) {
    Fail("IDS_42003");
    return;
  }
  if (phase_ == rpHeader) {
    HeaderPhase();
  } else {
    BodyPhase(false);
  }
}

void THTTPResponseReader::Closed() {
  // Saved so that a sink which restarts the reader during the report below is not stopped again.
  const uint64_t serial = serial_;
  if (phase_ == rpBody && waitForClose_) {
    waitForClose_ = false;
    BodyPhase(true);
  } else if (phase_ == rpHeld) {
    phase_ = rpIdle;
    Report(message_, body_.Data(), body_.GetSize(), rkBody);
  }
  if (serial == serial_) Stop();
}

void THTTPResponseReader::HeaderPhase() {
  const int size = receive_.GetSize();
  // The parser sees at most MaxHeaderSize bytes. A negative result means no complete header is in
  // them, which fails only once that many bytes are there and otherwise waits for more.
  const int used = ParseHTTPMessageHeader(receive_.Data(), std::min(size, settings_.MaxHeaderSize), message_);
  if (used < 0) {
    if (size >= settings_.MaxHeaderSize) Fail("IDS_42001");
    return;
  }
  if (message_.MessageType == hmNone) {
    Fail("IDS_42001");
    return;
  }
  const uint64_t serial = serial_;
  if (!sink_.HTTPHeader(message_)) {
    // The sink took the response over; stop unless it already started a new one inside the call.
    if (serial == serial_) Stop();
    return;
  }
  if (serial != serial_) return;
  receive_.DeleteBuffer(used);
  if (BeginBody()) BodyPhase(false);
}

bool THTTPResponseReader::BeginBody() {
  // The whole value must equal "chunked"; a list such as "gzip, chunked" does not.
  chunked_ = settings_.ChunkedSupport && TextEquals(message_.GetHeaderValue(gfTransferEncoding), "chunked");
  boundary_ = settings_.MultipartSupport ? MultipartBoundary(message_.GetHeaderValue(efContentType)) : String();
  contentLength_ = -1;
  streamed_ = 0;
  waitForClose_ = false;
  body_.ClearBuffer(false);
  if (!chunked_ && boundary_.empty() && message_.IsHeaderPresent(efContentLength)) {
    uint64_t length;
    if (!ParseHTTPLength(message_.GetHeaderValue(efContentLength), length)) {
      Fail("IDS_42001");
      return false;
    }
    if (!settings_.StreamBody && length > uint64_t(settings_.MaxBodySize)) {
      Fail("IDS_42003");
      return false;
    }
    // Clamped so the cast cannot go negative: 18446744073709551615 becomes INT64_MAX.
    contentLength_ = int64_t(std::min<uint64_t>(length, INT64_MAX));
  }
  phase_ = rpBody;
  // Only multipart and streamed responses get a separate header report; false means the sink moved
  // the reader on.
  if ((!boundary_.empty() || settings_.StreamBody) && !Report(message_, nullptr, 0, rkHeader)) return false;
  // These never carry a body: waiting for one would wait for a close a kept-alive server
  // never makes.
  if (message_.StatusCode == 204 || message_.StatusCode == 304) {
    if (Report(message_, nullptr, 0, rkBody)) Complete(false);
    return false;
  }
  return true;
}

void THTTPResponseReader::BodyPhase(bool Closing) {
  if (phase_ != rpBody) return;
  if (!chunked_) {
    // Without chunking, every received byte joins the body, bytes past Content-Length included;
    // Deliver reports only the counted ones and Complete clears the rest.
    if (receive_.GetSize() > 0) {
      body_.AppendFromBuffer(receive_);
      receive_.ClearBuffer(false);
    }
  } else if (!ReadChunks()) {
    return;
  }
  if (!boundary_.empty()) {
    SplitMultipart();
  } else if (!Deliver(Closing)) {
    return;
  }
  if (phase_ == rpBody && body_.GetSize() > settings_.MaxBodySize) Fail("IDS_42003");
}

bool THTTPResponseReader::ReadChunks() {
  while (phase_ == rpBody) {
    const uint8_t* data = receive_.Data();
    const int size = receive_.GetSize();
    // At most kMaxChunkLine + 1 bytes are searched; a size line with no end in them fails, while a
    // shorter unfinished one waits.
    const int end = FindLineEnd(data, 0, std::min(size, kMaxChunkLine + 1));
    if (end < 0) {
      if (size > kMaxChunkLine) Fail("IDS_42001");
      return phase_ == rpBody;
    }
    const int next = SkipLineEnd(data, end, size);
    if (next < 0) return true;
    std::string_view line = View(data, 0, end);
    line = TrimView(line.substr(0, line.find(';')));
    uint64_t chunk;
    if (!ParseHTTPChunkSize(line, chunk)) {
      Fail("IDS_42001");
      return false;
    }
    if (chunk == 0) {
      // Trailers after the last chunk are dropped with the next request.
      receive_.DeleteBuffer(next);
      // In close mode the body stays in body_ (rpHeld) and Closed reports it as rkBody; otherwise
      // it is reported now as rkPart.
      if (!settings_.KeepAlive) {
        Complete(true);
      } else if (Report(message_, body_.Data(), body_.GetSize(), rkPart)) {
        Complete(false);
      }
      return false;
    }
    const uint64_t held = settings_.StreamBody ? 0 : uint64_t(body_.GetSize());
    // The kMaxReceiveBuffer bound also keeps int(chunk) and need within int range.
    if (chunk > uint64_t(kMaxReceiveBuffer) || held + chunk > uint64_t(settings_.MaxBodySize)) {
      Fail("IDS_42003");
      return false;
    }
    // The chunk's own line end (2 bytes) is not checked.
    const int64_t need = int64_t(next) + int64_t(chunk) + 2;
    if (size < need) return true;
    body_.AppendBuffer(data + next, int(chunk));
    receive_.DeleteBuffer(int(need));
  }
  return false;
}

int THTTPResponseReader::FindBoundary(int From, String& Found) const {
  // The first of the two in the bytes: preferring the second wherever it lies would make
  // the outcome depend on how the bytes were cut into reads.
  const std::string_view body = View(body_.Data(), 0, body_.GetSize());
  size_t best = std::string_view::npos;
  for (const String* boundary : {&settings_.SecondBoundary, &boundary_}) {
    if (boundary->empty()) continue;
    const size_t pos = body.find(*boundary, size_t(From));
    if (pos < best) {
      best = pos;
      Found = *boundary;
    }
  }
  return best == std::string_view::npos ? -1 : int(best);
}

void THTTPResponseReader::SplitMultipart() {
  // processed marks the end of the last reported part. Only that much of body_ is dropped, so an
  // unfinished part is searched again from its boundary on the next call.
  int processed = 0;
  int from = 0;
  String boundary;
  while (phase_ == rpBody) {
    const uint8_t* data = body_.Data();
    const int size = body_.GetSize();
    const int pos = FindBoundary(from, boundary);
    if (pos < 0) break;
    const int end = FindLineEnd(data, pos, size);
    if (end < 0) break;
    const std::string_view line = View(data, pos, end);
    // A match that is not the whole line, such as "--abcdef" for "--abc", is data, and the search
    // resumes one byte later; a line with "--" before the boundary is accepted too.
    if (!TextEquals(line, boundary) && !TextEquals(line, "--" + boundary)) {
      from = pos + 1;
      continue;
    }
    const int headerStart = SkipLineEnd(data, end, size);
    if (headerStart < 0) break;
    const int available = size - headerStart;
    const int used = ParseHTTPMessageHeader(data + headerStart, std::min(available, settings_.MaxHeaderSize), part_);
    if (used < 0) {
      if (available >= settings_.MaxHeaderSize) Fail("IDS_42001");
      break;
    }
    const int dataStart = headerStart + used;
    int dataEnd;
    int next;
    if (part_.IsHeaderPresent(efContentLength)) {
      uint64_t length;
      if (!ParseHTTPLength(part_.GetHeaderValue(efContentLength), length)) {
        Fail("IDS_42001");
        break;
      }
      if (length > uint64_t(settings_.MaxBodySize)) {
        Fail("IDS_42003");
        break;
      }
      if (uint64_t(size - dataStart) < length) break;
      // length is at most MaxBodySize, an int, so the sum fits; the next boundary search starts
      // right after the counted bytes.
      dataEnd = next = dataStart + int(length);
    } else {
      String ignored;
      next = FindBoundary(dataStart, ignored);
      if (next < 0) break;
      dataEnd = next;
      // Example: "jpeg\r\n--abc" ends the data before the CR LF; data without that pair ends at
      // the boundary.
      if (dataEnd - dataStart >= 2 && data[dataEnd - 2] == '\r' && data[dataEnd - 1] == '\n') dataEnd -= 2;
    }
    if (!Report(part_, data + dataStart, dataEnd - dataStart, rkPart)) return;
    processed = from = next;
  }
  if (phase_ == rpBody && processed > 0) body_.DeleteBuffer(processed);
}

bool THTTPResponseReader::Deliver(bool Closing) {
  // Streaming example: with Content-Length 10, 6 held bytes go out as one piece and the reader
  // waits. 7 more bytes give a piece of 4, then the extra 3 are dropped and the response
  // completes.
  if (settings_.StreamBody) {
    int piece = body_.GetSize();
    const bool counted = contentLength_ >= 0;
    if (counted) piece = int(std::min<int64_t>(piece, contentLength_ - streamed_));
    if (piece > 0) {
      if (!Report(message_, body_.Data(), piece, rkPart)) return false;
      body_.DeleteBuffer(piece);
      streamed_ += piece;
    }
    if (counted) {
      if (streamed_ < contentLength_) return true;
      body_.ClearBuffer(false);
      Complete(false);
      return false;
    }
    // Chunked streams end at the zero chunk in ReadChunks; a stream without length or chunking
    // falls through to wait for the close.
    if (chunked_) return true;
  } else if (chunked_) {
    return true;  // held until its last chunk
  } else if (contentLength_ >= 0) {
    if (body_.GetSize() < contentLength_) return true;
    if (Report(message_, body_.Data(), int(contentLength_), rkBody)) Complete(false);
    return false;
  }
  if (!Closing) {
    waitForClose_ = true;
    return true;
  }
  // When streaming, earlier pieces were already reported and deleted, so this rkBody can carry few
  // or no bytes.
  if (Report(message_, body_.Data(), body_.GetSize(), rkBody)) Complete(false);
  return false;
}

void THTTPResponseReader::Complete(bool CloseWanted) {
  // body_ survives for rpHeld; the sink is told last, so it may Start a new request from inside
  // the call.
  phase_ = CloseWanted ? rpHeld : rpIdle;
  waitForClose_ = false;
  receive_.ClearBuffer(false);
  if (!CloseWanted) body_.ClearBuffer(false);
  sink_.HTTPComplete(CloseWanted);
}

void THTTPResponseReader::Fail(const char* TextID) {
  ++serial_;
  phase_ = rpFailed;
  waitForClose_ = false;
  receive_.ClearBuffer(false);
  body_.ClearBuffer(false);
  sink_.HTTPFailed(GetLocalizedText(TextID));
}

bool THTTPResponseReader::Report(const THTTPMessage& Message, const uint8_t* Data, int Length, THTTPResponseKind Kind) {
  const uint64_t serial = serial_;
  const TPhase phase = phase_;
  sink_.HTTPResponse(Message, THTTPResponseData(Data, Length), Kind);
  // Complete changes the phase without touching serial_, so the phase is compared as well.
  return serial == serial_ && phase == phase_;
}

}  // namespace ostravix
