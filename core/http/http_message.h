// THTTPMessage: an HTTP/1.x message header as the HTTP client reads it (responses, and the
// headers of multipart parts), and ParseHTTPMessageHeader, which reads one from bytes.
//
// Header names compare ignoring the case of A-Z. Header bytes are Windows-1252 text; lines
// and values are kept as UTF-8.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/base/types.h"

namespace ostravix {

enum THTTPRequestMethod : uint8_t {
  rmUnknown, rmOptions, rmGet, rmHead, rmPost, rmPut, rmPatch, rmDelete, rmTrace, rmConnect,
  rmSubscribe, rmRenew, rmUnsubscribe
};

enum THTTPGeneralHeaderField : uint8_t {
  gfUnknown, gfCacheControl, gfConnection, gfDate, gfPragma, gfTrailer, gfTransferEncoding,
  gfUpgrade, gfVia, gfWarning
};

enum THTTPRequestHeaderField : uint8_t {
  qfUnknown, qfAccept, qfAcceptCharset, qfAcceptEncoding, qfAcceptLanguage, qfAuthorization,
  qfExpect, qfFrom, qfHost, qfIfMatch, qfIfModifiedSince, qfIfNoneMatch, qfIfRange,
  qfIfUnmodifiedSince, qfMaxForwards, qfProxyAuthorization, qfRange, qfRefer, qfTE, qfUserAgent
};

enum THTTPResponseHeaderField : uint8_t {
  pfUnknown, pfAcceptRanges, pfAge, pfETag, pfLocation, pfProxyAuthenticate, pfRetryAfter,
  pfServer, pfVary, pfWWWAuthenticate
};

enum THTTPEntityHeaderField : uint8_t {
  efUnknown, efAllow, efContentEncoding, efContentLanguage, efContentLength, efContentLocation,
  efContentMD5, efContentRange, efContentType, efExpires, efLastModified
};

enum THTTPMessageType : uint8_t { hmNone, hmRequest, hmResponse };
// "1.0" and "1.1".
enum THTTPVersion : uint8_t { hvUnknown, hv10, hv11 };
// The scheme of a "WWW-Authenticate" challenge, and the client's authentication type.
enum THTTPAuthenticationType : uint8_t { haNone, haBasic, haDigest };

struct THTTPGeneralHeader {
  THTTPGeneralHeaderField Field = gfUnknown;
  String FieldValue;
};
struct THTTPRequestHeader {
  THTTPRequestHeaderField Field = qfUnknown;
  String FieldValue;
};
struct THTTPResponseHeader {
  THTTPResponseHeaderField Field = pfUnknown;
  String FieldValue;
};
struct THTTPEntityHeader {
  THTTPEntityHeaderField Field = efUnknown;
  String FieldValue;
};

// "GET", "POST", ...; empty for rmUnknown.
std::string_view HTTPMethodName(THTTPRequestMethod Method);
// Ignoring case; rmUnknown for any other word.
THTTPRequestMethod HTTPMethodFromName(std::string_view Name);
// Whether a status line may carry the code: 100, 101, 200-206, 300-305, 400-417, 499,
// 500-505.
bool IsKnownHTTPStatus(int Code);

class THTTPMessage {
public:
  void Clear();

  bool IsHeaderPresent(THTTPEntityHeaderField Field) const;
  // The value of the first header of the field; empty when there is none.
  String GetHeaderValue(THTTPGeneralHeaderField Field) const;
  String GetHeaderValue(THTTPRequestHeaderField Field) const;
  String GetHeaderValue(THTTPResponseHeaderField Field) const;
  String GetHeaderValue(THTTPEntityHeaderField Field) const;

  // Every line of the header, trimmed, without the empty ones, in order.
  std::vector<String> Lines;
  // The recognised headers; headers with other names are only in Lines.
  std::vector<THTTPGeneralHeader> GeneralHeaders;
  std::vector<THTTPRequestHeader> RequestHeaders;
  std::vector<THTTPResponseHeader> ResponseHeaders;
  std::vector<THTTPEntityHeader> EntityHeaders;

  THTTPMessageType MessageType = hmNone;
  THTTPVersion Version = hvUnknown;
  THTTPRequestMethod RequestMethod = rmUnknown;
  // URL-decoded.
  String RequestURI;
  // -1 when the status line has none that is known.
  int StatusCode = -1;
  // 1 to 5 by hundreds (0 without a status); Success for class 2.
  int StatusClass = 0;
  bool Success = false;
  String ReasonPhrase;
  // From "WWW-Authenticate": Digest wins over Basic whatever their order; another scheme
  // after them clears the choice. AuthParams: the challenge after the scheme's name.
  THTTPAuthenticationType AuthScheme = haNone;
  String AuthParams;
};

// Reads a header from Data: lines up to CR or LF (then one CR and one LF skipped), until an
// empty line. Returns the bytes the header took, the empty line included, or -1 when the
// data ends before it (the message is then cleared). A CR as the last byte leaves the line
// end open, since its LF may be on its way.
int ParseHTTPMessageHeader(const uint8_t* Data, int Len, THTTPMessage& Message);

}  // namespace ostravix
