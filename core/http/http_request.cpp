/*
 * Turns a THTTPRequestData into the header text of an HTTP/1.1 request: the request line, then
 * fixed and computed lines in a set order, the caller's own lines, and the empty line that ends
 * the header. HasHeaderBreak lets callers test header text for CR, LF or NUL.
 */
#include "core/http/http_request.h"

namespace ostravix {

namespace {

void AddLine(String& text, std::string_view line) {
  text += line;
  text += "\r\n";
}

}  // namespace

// The needle is built with length 3 so that it holds the NUL; read as a C string it would end
// before it.
bool HasHeaderBreak(std::string_view Text) { return Text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos; }

String BuildHTTPRequestText(const THTTPRequestData& Request, std::string_view Host, std::string_view Connection,
                            std::string_view Authorization, int64_t DefaultContentLength) {
  const THTTPRequestMethod method = Request.Method;
  const bool withBody = method == rmPost || method == rmPut || method == rmPatch;
  const bool withoutBody = method == rmGet || method == rmDelete || method == rmSubscribe || method == rmRenew ||
                           method == rmUnsubscribe;
  if (!withBody && !withoutBody) return String();

  String text;
  AddLine(text, String(HTTPMethodName(method)) + " " + Request.URL + " HTTP/1.1");
  if (method == rmGet) AddLine(text, "Accept: */*");
  AddLine(text, "User-Agent: Quorvane");
  AddLine(text, "Host: " + String(Host));
  if (withBody) {
    const bool announced = method == rmPost && !Request.DataAssigned;
    // Example: a POST with DataAssigned false and DefaultContentLength 500 sends 500, while a PUT
    // without data sends 0.
    const int64_t length = announced ? DefaultContentLength : static_cast<int64_t>(Request.Data.size());
    AddLine(text, "Content-Length: " + std::to_string(length));
  }
  if (!Authorization.empty()) AddLine(text, Authorization);
  for (const String& header : Request.Headers) AddLine(text, header);
  AddLine(text, "Connection: " + String(Connection));
  AddLine(text, "Cache-Control: no-cache");
  AddLine(text, "");
  return text;
}

}  // namespace ostravix
