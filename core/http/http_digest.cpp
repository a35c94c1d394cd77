/*
 * Builds HTTP Digest Authorization lines from a challenge a server sent. ChallengeItems splits the
 * challenge text while honouring quotes and backslash escapes, and DigestChallengeParam finds a
 * named item and unquotes its value. SetChallenge checks and stores the raw challenge text, and
 * MakeAuthentication parses it again on each call. Each call computes HA1, HA2 and the response as
 * lower-case MD5 hex and quotes every value. SetChallenge sets NonceCount to 1, and each qop
 * response uses the current value and then advances it.
 */
#include "core/http/http_digest.h"

#include <cstdio>
#include <vector>

#include "core/base/text_compare.h"
#include "core/base/text_helpers.h"
#include "core/config/crypt.h"

namespace ostravix {

namespace {

// TCrypt::Hash and GenerateRandomToken give upper-case hex, and Digest hashes are written and
// compared in lower case.
String LowerHex(String hex) {
  for (char& c : hex) c = AsciiLower(c);
  return hex;
}

String MD5Hex(const String& text) { return LowerHex(TCrypt::Hash(text, kHashMD5)); }

// The challenge's items, split at "," and ";" outside double quotes.
std::vector<std::string_view> ChallengeItems(std::string_view challenge) {
  std::vector<std::string_view> items;
  bool quoted = false;
  size_t start = 0;
  for (size_t i = 0; i < challenge.size(); ++i) {
    const char c = challenge[i];
    // Inside quotes, a backslash skips the next character, so an escaped quote does not end the
    // quoted run.
    if (quoted && c == '\\') {
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && (c == ',' || c == ';')) {
      items.push_back(challenge.substr(start, i - start));
      start = i + 1;
    }
  }
  items.push_back(challenge.substr(std::min(start, challenge.size())));
  return items;
}

String Unquote(std::string_view value) {
  // The value is only unquoted when it is at least 2 characters and both starts and ends with a
  // quote; anything else is returned as it was.
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return String(value);
  String out;
  for (size_t i = 1; i + 1 < value.size(); ++i) {
    // A backslash escapes the next character unless that character is the closing quote, so "a\"b"
    // in quotes becomes a"b.
    if (value[i] == '\\' && i + 2 < value.size()) ++i;
    out += value[i];
  }
  return out;
}

// Does the opposite of Unquote, escaping quotes and backslashes so the value can be read back.
String Quote(std::string_view value) {
  String out = "\"";
  for (const char c : value) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

// Checks each comma-separated entry, trimmed and ignoring case. "auth-int, auth" passes, and
// "auth-int" alone does not.
bool ListHasAuth(std::string_view qop) {
  size_t start = 0;
  for (;;) {
    const size_t comma = qop.find(',', start);
    if (TextEquals(TrimView(qop.substr(start, comma - start)), "auth")) return true;
    if (comma == std::string_view::npos) return false;
    start = comma + 1;
  }
}

String RandomClientNonce() { return LowerHex(GenerateRandomToken()); }

}  // namespace

std::optional<String> DigestChallengeParam(std::string_view Challenge, std::string_view Name) {
  for (const std::string_view raw : ChallengeItems(Challenge)) {
    const std::string_view item = TrimView(raw);
    const size_t eq = item.find('=');
    if (eq == std::string_view::npos) continue;
    // The first item whose name matches wins. Items without '=' are skipped.
    if (TextEquals(TrimView(item.substr(0, eq)), Name)) return Unquote(TrimView(item.substr(eq + 1)));
  }
  return std::nullopt;
}

bool THTTPDigestAuthentication::SetChallenge(const String& NewChallenge) {
  // Refuses the challenge without realm or nonce, or with an algorithm other than MD5, and then
  // keeps the previous challenge.
  if (!DigestChallengeParam(NewChallenge, "realm") || !DigestChallengeParam(NewChallenge, "nonce")) return false;
  const auto algorithm = DigestChallengeParam(NewChallenge, "algorithm");
  if (algorithm && !TextEquals(*algorithm, "MD5")) return false;
  Challenge = NewChallenge;
  NonceCount = 1;
  return true;
}

void THTTPDigestAuthentication::Clear() {
  Challenge.clear();
  NonceCount = 0;
}

String THTTPDigestAuthentication::MakeAuthentication(THTTPRequestMethod Method, const String& URI) {
  if (Challenge.empty()) return String();
  const String realm = DigestChallengeParam(Challenge, "realm").value_or("");
  const String nonce = DigestChallengeParam(Challenge, "nonce").value_or("");
  const auto qop = DigestChallengeParam(Challenge, "qop");
  const auto opaque = DigestChallengeParam(Challenge, "opaque");
  // A qop list without "auth" gives no line, since only "auth" is computed.
  if (qop && !ListHasAuth(*qop)) return String();

  const String ha1 = MD5Hex(UserName + ":" + realm + ":" + Password);
  const String ha2 = MD5Hex(String(HTTPMethodName(Method)) + ":" + URI);
  String line = "Authorization: Digest username=" + Quote(UserName) + ", realm=" + Quote(realm) +
                ", nonce=" + Quote(nonce) + ", uri=" + Quote(URI);
  if (qop) {
    char nc[9];
    // nc is eight upper-case hex digits, so a count of 255 gives "000000FF"; the buffer holds
    // those digits and the terminating NUL.
    std::snprintf(nc, sizeof nc, "%08X", NonceCount);
    const String cnonce = ClientNonce ? ClientNonce() : RandomClientNonce();
    // The count advances after nc is formatted, so the first authorization after SetChallenge
    // sends 00000001.
    ++NonceCount;
    const String response = MD5Hex(ha1 + ":" + nonce + ":" + nc + ":" + cnonce + ":auth:" + ha2);
    line += ", response=" + Quote(response) + ", qop=\"auth\", nc=" + Quote(nc) + ", cnonce=" + Quote(cnonce);
  } else {
    // Without qop the response hashes only HA1, the nonce and HA2, and the nonce count is not used
    // or advanced.
    line += ", response=" + Quote(MD5Hex(ha1 + ":" + nonce + ":" + ha2));
  }
  // The server's opaque value is sent back unchanged.
  if (opaque) line += ", opaque=" + Quote(*opaque);
  return line;
}

}  // namespace ostravix
