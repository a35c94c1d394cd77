// THTTPResponseReader: the receiving half of the HTTP client. It reads the response header
// from the bytes received, then the body (by Content-Length, in chunks, as multipart parts,
// or up to the connection's end) and tells its sink what it found.
//
// Reports carry a kind: rkHeader (the header alone, no data), rkBody (the complete body) or
// rkPart (a piece: a chunked body at its end, a multipart part, or a streamed piece).
//
// Everything a peer sends is bounded: the receive buffer (kMaxReceiveBuffer), the header
// (MaxHeaderSize, also for part headers), the body held (MaxBodySize: a larger
// Content-Length or chunk fails at once) and a chunk-size line (kMaxChunkLine). Lengths
// parse as unsigned 64-bit numbers; anything else fails.
//
// Reentrancy: the sink may stop, restart or close from inside any of its calls; the reader
// then leaves the bytes alone. Data handed to a report lies in the reader's buffers and is
// valid until the report returns.
#pragma once

#include <cstdint>

#include "core/base/types.h"
#include "core/http/http_message.h"
#include "core/threading/buffer.h"

namespace ostravix {

enum THTTPResponseKind : uint8_t { rkHeader = 0, rkBody = 1, rkPart = 2 };

// A view on response bytes; it does not own them.
class THTTPResponseData {
public:
  THTTPResponseData() = default;
  THTTPResponseData(const uint8_t* Data, int Length) : data_(Data), length_(Length) {}

  const uint8_t* Data() const { return data_; }
  int Length() const { return length_; }
  // The bytes as they are.
  AnsiString DataAnsiString() const;
  // The bytes read as Windows-1252 text.
  String DataStringAnsi() const;

private:
  const uint8_t* data_ = nullptr;
  int length_ = 0;
};

class THTTPResponseSink {
public:
  virtual ~THTTPResponseSink() = default;
  // A header was read. False: the sink takes the response over (an authentication retry,
  // or a 401 it reports itself) and the reader stops.
  virtual bool HTTPHeader(THTTPMessage& Message) = 0;
  virtual void HTTPResponse(const THTTPMessage& Message, const THTTPResponseData& Data, THTTPResponseKind Kind) = 0;
  // The response is complete. CloseWanted: its body waits for the connection's end (a
  // chunked body in close mode), which the sink brings about.
  virtual void HTTPComplete(bool CloseWanted) = 0;
  // The response cannot be read; Reason is the text for the user.
  virtual void HTTPFailed(const String& Reason) = 0;
};

class THTTPResponseReader {
public:
  static constexpr int kMaxReceiveBuffer = 10485760;
  static constexpr int kDefaultMaxHeaderSize = 65536;
  static constexpr int kDefaultMaxBodySize = 10485760;
  static constexpr int kMaxChunkLine = 1024;

  struct TSettings {
    bool ChunkedSupport = true;
    bool MultipartSupport = true;
    // Hand each piece of body on as it comes (rkPart).
    bool StreamBody = false;
    // The connection stays open after the response (keep-alive or no Connection value).
    bool KeepAlive = false;
    int MaxHeaderSize = kDefaultMaxHeaderSize;
    int MaxBodySize = kDefaultMaxBodySize;
    // Looked for beside the Content-Type's boundary (first when both start at one place);
    // taken as given.
    String SecondBoundary;
  };

  explicit THTTPResponseReader(THTTPResponseSink& Sink) : sink_(Sink) {}
  THTTPResponseReader(const THTTPResponseReader&) = delete;
  THTTPResponseReader& operator=(const THTTPResponseReader&) = delete;

  // A request went out: a header is expected. Both buffers are emptied.
  void Start(const TSettings& Settings);
  // Nothing is expected any more; both buffers are emptied.
  void Stop();

  // Where the bytes received go before Process.
  TBuffer& ReceiveBuffer() { return receive_; }
  // Works through what was received. Bytes that come while no response is expected are
  // dropped.
  void Process();
  // The connection ended: a body that ends with it is reported (rkBody). Then Stop.
  void Closed();

  // Reading a header or a body.
  bool Expecting() const { return phase_ == rpHeader || phase_ == rpBody; }
  bool WaitForClose() const { return waitForClose_; }
  const THTTPMessage& Message() const { return message_; }

private:
  enum TPhase : uint8_t { rpIdle, rpHeader, rpBody, rpHeld, rpFailed };

  void HeaderPhase();
  // Sets up the body after the header; false when the response ended or failed with it.
  bool BeginBody();
  void BodyPhase(bool Closing);
  // Moves complete chunks to the body; false when the reader is done for now.
  bool ReadChunks();
  void SplitMultipart();
  // Finds the first boundary from From (the second one when both start there); -1 when
  // neither is there.
  int FindBoundary(int From, String& Found) const;
  bool Deliver(bool Closing);
  void Complete(bool CloseWanted);
  void Fail(const char* TextID);
  // Reports; false when the sink has moved the reader on meanwhile.
  bool Report(const THTTPMessage& Message, const uint8_t* Data, int Length, THTTPResponseKind Kind);

  THTTPResponseSink& sink_;
  TSettings settings_;
  TPhase phase_ = rpIdle;
  // Changes whenever the reader is stopped or restarted, so that a report that did so is
  // noticed by the code that made it.
  uint64_t serial_ = 0;
  TBuffer receive_;
  TBuffer body_;
  THTTPMessage message_;
  THTTPMessage part_;
  bool chunked_ = false;
  String boundary_;  // empty: not multipart
  int64_t contentLength_ = -1;
  int64_t streamed_ = 0;
  bool waitForClose_ = false;
};

// Unsigned decimal digits (Content-Length) or hex digits (chunk sizes) without sign or
// blanks, at most 64 bits; false for anything else.
bool ParseHTTPLength(std::string_view Text, uint64_t& Value);
bool ParseHTTPChunkSize(std::string_view Text, uint64_t& Value);

// The boundary parameter of a Content-Type, unquoted and with two leading hyphens; empty
// when there is none.
String MultipartBoundary(std::string_view ContentType);

}  // namespace ostravix
