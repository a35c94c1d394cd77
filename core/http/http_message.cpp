/*
 * Reads an HTTP/1.x message header from raw bytes into a THTTPMessage, and maps method and header
 * names to their enum values. ParseHTTPMessageHeader splits the bytes into trimmed UTF-8 lines
 * until an empty line, then Analyse finds the first request or status line and files every other
 * "name: value" line under the lists whose name tables hold that name. Each name table lists its
 * names in the order of the matching enum, starting at value 1, so a name's 1-based position is
 * its enum value. Both tables and enums must keep the same order.
 */
#include "core/http/http_message.h"

#include <array>

#include "core/base/text_compare.h"
#include "core/base/text_helpers.h"
#include "core/base/windows1252.h"
#include "core/http/http_url.h"

namespace ostravix {

namespace {

// Position i holds rmOptions + i; HTTPMethodName and HTTPMethodFromName depend on this order
// matching THTTPRequestMethod.
constexpr std::array<std::string_view, 12> kMethodNames = {
    "OPTIONS", "GET", "HEAD", "POST", "PUT", "PATCH", "DELETE", "TRACE", "CONNECT", "SUBSCRIBE", "RENEW", "UNSUBSCRIBE"};

constexpr std::array<std::string_view, 9> kGeneralNames = {
    "Cache-Control", "Connection", "Date", "Pragma", "Trailer", "Transfer-Encoding", "Upgrade", "Via", "Warning"};

constexpr std::array<std::string_view, 19> kRequestNames = {
    "Accept",        "Accept-Charset",      "Accept-Encoding", "Accept-Language", "Authorization",
    "Expect",        "From",                "Host",            "If-Match",        "If-Modified-Since",
    "If-None-Match", "If-Range",            "If-Unmodified-Since", "Max-Forwards", "Proxy-Authorization",
    "Range",         "Referer",             "TE",              "User-Agent"};

constexpr std::array<std::string_view, 9> kResponseNames = {
    "Accept-Ranges", "Age", "ETag", "Location", "Proxy-Authenticate", "Retry-After", "Server", "Vary", "WWW-Authenticate"};

constexpr std::array<std::string_view, 10> kEntityNames = {
    "Allow",        "Content-Encoding", "Content-Language", "Content-Length", "Content-Location",
    "Content-MD5",  "Content-Range",    "Content-Type",     "Expires",        "Last-Modified"};

// The field whose name is Name (its position from 1); 0, the unknown field, for others.
template <size_t N>
int FieldIndex(const std::array<std::string_view, N>& names, std::string_view name) {
  // A linear scan with TextEquals, so the first matching name wins; e.g. "content-type" in
  // kEntityNames gives 8, efContentType.
  for (size_t i = 0; i < N; ++i)
    if (TextEquals(names[i], name)) return static_cast<int>(i) + 1;
  return 0;
}

template <class Header, class Field>
String FirstValue(const std::vector<Header>& headers, Field field) {
  // Duplicates are kept in the lists in line order, so this returns the earliest one.
  for (const Header& h : headers)
    if (h.Field == field) return h.FieldValue;
  return String();
}

// Adds the line as a header of the list when its name is one of names.
template <class Header, size_t N>
void AddHeader(std::vector<Header>& list, const std::array<std::string_view, N>& names, std::string_view name,
               std::string_view value) {
  const int index = FieldIndex(names, name);
  if (index == 0) return;
  // The 1-based index is cast straight to the list's enum, which is only correct while the table
  // order matches it.
  list.push_back(Header{static_cast<decltype(Header::Field)>(index), String(value)});
}

// Only the exact texts "1.0" and "1.1" are accepted; "2" or "1.1 " gives hvUnknown.
THTTPVersion VersionFrom(std::string_view text) {
  if (text == "1.0") return hv10;
  if (text == "1.1") return hv11;
  return hvUnknown;
}

// The text before the first space, and what follows that space.
std::string_view FirstWord(std::string_view line, std::string_view* rest = nullptr) {
  const size_t space = line.find(' ');
  // With no space, rest is empty and the whole line is the word.
  if (rest) *rest = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
  return line.substr(0, space);
}

// From the sixth character ("HTTP/" skipped).
std::string_view AfterProtocolName(std::string_view word) { return word.size() > 5 ? word.substr(5) : std::string_view(); }

// Used to spot a status line: a first word such as "http/1.1" or "HTTPS" passes, and
// AfterProtocolName then decides the version.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && TextEquals(text.substr(0, prefix.size()), prefix);
}

void ReadResponseLine(std::string_view line, THTTPMessage& m) {
  m.MessageType = hmResponse;
  std::string_view rest;
  const std::string_view version = FirstWord(line, &rest);
  std::string_view reason;
  const std::string_view status = FirstWord(rest, &reason);
  m.Version = VersionFrom(AfterProtocolName(version));
  int code = -1;
  // Accepts 1 to 3 digits only, so "2000" or "20x" keeps code -1, which IsKnownHTTPStatus rejects.
  if (!status.empty() && status.size() <= 3 && status.find_first_not_of("0123456789") == std::string_view::npos) {
    code = 0;
    for (const char c : status) code = code * 10 + (c - '0');
  }
  // A bad version or unknown code leaves MessageType hmResponse but StatusCode -1 and StatusClass
  // 0. For "HTTP/1.1 404 Not Found": version hv11, code 404, class 4, reason "Not Found".
  if (m.Version == hvUnknown || !IsKnownHTTPStatus(code)) {
    m.Version = hvUnknown;
    m.StatusCode = -1;
    return;
  }
  m.StatusCode = code;
  m.StatusClass = code / 100;
  m.Success = m.StatusClass == 2;
  m.ReasonPhrase = String(reason);
}

// For "GET /a%20b HTTP/1.1" the URI is decoded to "/a b". A line without a version, such as "GET
// /", leaves the method rmUnknown although MessageType is hmRequest.
void ReadRequestLine(std::string_view line, THTTPMessage& m, THTTPRequestMethod method) {
  m.MessageType = hmRequest;
  std::string_view rest;
  FirstWord(line, &rest);
  std::string_view version;
  const std::string_view uri = FirstWord(rest, &version);
  m.RequestURI = URLDecodeText(uri);
  m.Version = VersionFrom(AfterProtocolName(version));
  m.RequestMethod = (m.Version == hvUnknown || uri.empty()) ? rmUnknown : method;
}

void ReadAuthenticate(std::string_view value, THTTPMessage& m) {
  std::string_view params;
  const std::string_view scheme = FirstWord(value, &params);
  if (TextEquals(scheme, "Basic")) {
    // Basic never replaces a Digest choice, so Digest then Basic keeps Digest and its parameters.
    if (m.AuthScheme == haDigest) return;
    m.AuthScheme = haBasic;
  } else if (TextEquals(scheme, "Digest") || TextEquals(scheme, "X-Digest")) {
    m.AuthScheme = haDigest;
  } else {
    m.AuthScheme = haNone;
    m.AuthParams.clear();
    return;
  }
  m.AuthParams = Trim(params);
}

void Analyse(THTTPMessage& m) {
  size_t start = m.Lines.size();
  THTTPRequestMethod method = rmUnknown;
  // Only the first line whose word is "HTTP..." or a known method becomes the start line. Later
  // such lines are read as headers when they hold a colon.
  for (size_t i = 0; i < m.Lines.size() && start == m.Lines.size(); ++i) {
    const std::string_view word = FirstWord(m.Lines[i]);
    if (StartsWithNoCase(word, "HTTP")) {
      start = i;
      ReadResponseLine(m.Lines[i], m);
    } else if ((method = HTTPMethodFromName(word)) != rmUnknown) {
      start = i;
      ReadRequestLine(m.Lines[i], m, method);
    }
  }
  // With no start line (MessageType hmNone), as in a multipart part's header, only general and
  // entity headers are collected.
  for (size_t i = 0; i < m.Lines.size(); ++i) {
    if (i == start) continue;
    const std::string_view line = m.Lines[i];
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = TrimView(line.substr(0, colon));
    const std::string_view value = TrimView(line.substr(colon + 1));
    AddHeader(m.GeneralHeaders, kGeneralNames, name, value);
    AddHeader(m.EntityHeaders, kEntityNames, name, value);
    if (m.MessageType == hmRequest) AddHeader(m.RequestHeaders, kRequestNames, name, value);
    if (m.MessageType != hmResponse) continue;
    AddHeader(m.ResponseHeaders, kResponseNames, name, value);
    // Position 9 in kResponseNames is "WWW-Authenticate", equal to pfWWWAuthenticate. Each such
    // header is passed on in order, so the last one decides AuthScheme.
    if (FieldIndex(kResponseNames, name) == pfWWWAuthenticate) ReadAuthenticate(value, m);
  }
}

}  // namespace

std::string_view HTTPMethodName(THTTPRequestMethod Method) {
  // Values beyond the table, e.g. a cast 13, give the empty name rather than an out-of-range read.
  if (Method == rmUnknown || Method > kMethodNames.size()) return std::string_view();
  return kMethodNames[Method - 1];
}

THTTPRequestMethod HTTPMethodFromName(std::string_view Name) {
  return static_cast<THTTPRequestMethod>(FieldIndex(kMethodNames, Name));
}

bool IsKnownHTTPStatus(int Code) {
  return Code == 100 || Code == 101 || (Code >= 200 && Code <= 206) || (Code >= 300 && Code <= 305) ||
         (Code >= 400 && Code <= 417) || Code == 499 || (Code >= 500 && Code <= 505);
}

// Assigning a fresh object resets every field, including the header lists and Lines.
void THTTPMessage::Clear() { *this = THTTPMessage(); }

bool THTTPMessage::IsHeaderPresent(THTTPEntityHeaderField Field) const {
  for (const THTTPEntityHeader& h : EntityHeaders)
    if (h.Field == Field) return true;
  return false;
}

String THTTPMessage::GetHeaderValue(THTTPGeneralHeaderField Field) const { return FirstValue(GeneralHeaders, Field); }
String THTTPMessage::GetHeaderValue(THTTPRequestHeaderField Field) const { return FirstValue(RequestHeaders, Field); }
String THTTPMessage::GetHeaderValue(THTTPResponseHeaderField Field) const { return FirstValue(ResponseHeaders, Field); }
String THTTPMessage::GetHeaderValue(THTTPEntityHeaderField Field) const { return FirstValue(EntityHeaders, Field); }

// Trace for "HTTP/1.1 200 OK\r\n\r\n": the first line ends at 15, pos moves to 17; the next line
// is empty at 17, pos reaches 19, and 19 is returned. A null Data or Len of 0 returns -1.
int ParseHTTPMessageHeader(const uint8_t* Data, int Len, THTTPMessage& Message) {
  Message.Clear();
  int pos = 0;
  while (Data && pos < Len) {
    const int start = pos;
    while (pos < Len && Data[pos] != '\r' && Data[pos] != '\n') ++pos;
    if (pos >= Len) break;
    const int end = pos;
    // A CR as the last byte stops parsing here, so the line end may still be completed by a later
    // LF.
    if (Data[pos] == '\r' && ++pos >= Len) break;
    // Only one LF is consumed after a CR, so "\r\r" counts as two line ends.
    if (Data[pos] == '\n') ++pos;
    if (end == start) {
      Analyse(Message);
      return pos;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(Data + start), size_t(end - start));
    String line = Trim(Windows1252ToUtf8(bytes));
    // A line of only spaces is trimmed to empty and dropped; it does not end the header, since
    // only end == start does.
    if (!line.empty()) Message.Lines.push_back(std::move(line));
  }
  Message.Clear();
  return -1;
}

}  // namespace ostravix
