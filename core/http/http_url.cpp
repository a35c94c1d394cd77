/*
 * Splits URL text into TURLData, percent-encodes request paths and decodes URL text. Both decoders
 * share PercentDecode, whose bytes pass through SanitizeUtf8. GetURLHost reruns Parse and keeps
 * only the address.
 */
#include "core/http/http_url.h"

#include <algorithm>

#include "core/base/utf8.h"

namespace ostravix {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Example with plusIsSpace: "a%2Fb+c" gives "a/b c"; a decoded "%" is not read again, since i
// moves past its two digits.
String PercentDecode(std::string_view text, bool plusIsSpace) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+' && plusIsSpace) {
      bytes += ' ';
      continue;
    }
    if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      bytes += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
      continue;
    }
    bytes += c;
  }
  return SanitizeUtf8(bytes);
}

}  // namespace

String URLEncodePath(std::string_view Text) {
  String out;
  out.reserve(Text.size());
  for (const char c : Text) {
    const auto code = static_cast<unsigned char>(c);
    // '%' is not in the set, so existing escapes pass through unchanged: "a b%41" becomes
    // "a%20b%41".
    if (code <= 32 || code >= 128 || c == '<' || c == '>' || c == '"') {
      out += '%';
      out += kHexDigits[code >> 4];
      out += kHexDigits[code & 15];
    } else {
      out += c;
    }
  }
  return out;
}

String URLDecodeText(std::string_view Text) { return PercentDecode(Text, true); }

String URLPercentDecode(std::string_view Text) { return PercentDecode(Text, false); }

void TURLData::Parse(std::string_view URL) {
  *this = TURLData();
  size_t separator = URL.find("://");
  std::string_view rest = URL;
  if (separator != std::string_view::npos) {
    Protocol = String(URL.substr(0, separator));
    rest = URL.substr(separator + 3);
  }

  const size_t authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
  std::string_view authority = rest.substr(0, authorityEnd);
  std::string_view target = rest.substr(authorityEnd);
  target = target.substr(0, std::min(target.find('#'), target.size()));
  const size_t query = std::min(target.find('?'), target.size());
  const std::string_view path = target.substr(0, query);
  Params = path.empty() ? String("/") : String(path);
  // The query is kept only when something follows '?': "/x?" gives "/x", while "/x?a" gives
  // "/x?a".
  if (query + 1 < target.size()) Params += target.substr(query);

  // The last "@" ends the user information: a password may hold one unescaped.
  const size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    const std::string_view user = authority.substr(0, at);
    // Only the first colon splits, so the password may hold more colons.
    const size_t colon = user.find(':');
    Username = URLPercentDecode(user.substr(0, colon));
    if (colon != std::string_view::npos) Password = URLPercentDecode(user.substr(colon + 1));
    authority = authority.substr(at + 1);
  }

  if (!authority.empty() && authority.front() == '[') {
    const size_t close = authority.find(']');
    if (close != std::string_view::npos) {
      // Example: "[::1]:8080" gives Address "::1" and Port "8080"; a "[" without "]" falls through
      // to the colon count below.
      Address = String(authority.substr(1, close - 1));
      IPVersion = ipV6;
      const std::string_view after = authority.substr(close + 1);
      if (!after.empty() && after.front() == ':') Port = String(after.substr(1));
      return;
    }
  }
  if (std::count(authority.begin(), authority.end(), ':') >= 2) {
    Address = String(authority);
    IPVersion = ipV6;
    return;
  }
  // At most one colon is left here; without one, the whole authority is the address and Port stays
  // empty.
  const size_t colon = authority.find(':');
  Address = String(authority.substr(0, colon));
  if (colon != std::string_view::npos) Port = String(authority.substr(colon + 1));
}

String GetURLHost(std::string_view URL) {
  TURLData data;
  data.Parse(URL);
  // Port, user information and path are dropped; only an IPv6 address gets its brackets back.
  return data.IPVersion == ipV6 ? "[" + data.Address + "]" : data.Address;
}

}  // namespace ostravix
