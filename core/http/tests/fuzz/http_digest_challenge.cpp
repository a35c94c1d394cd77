// A Digest challenge comes from any server the HTTP client is pointed at (cameras and
// devices), in the WWW-Authenticate line of a 401. Whatever it holds, the challenge must be
// stored only with a realm and a nonce, and the Authorization line made from it must carry
// back exactly the challenge's realm, nonce and opaque, our user name and URI, read the way
// challenges are read; a challenge that came in a header line must never put a line break
// into ours. The input is read twice: as the challenge itself, and as the rest of a
// WWW-Authenticate line of a 401 whose header is parsed first.
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "core/http/http_digest.h"
#include "core/http/http_message.h"

namespace ostravix {
namespace {

// Quotes and backslashes in both, so their escapes are exercised on every run.
const String kUserName = "us\"er\\";
const String kURI = "/cgi-bin/a b?c=\"d\"";
constexpr std::string_view kLinePrefix = "Authorization: Digest ";

void Check(bool condition) {
  if (!condition) std::abort();
}

bool IsLowerHex(std::string_view text) { return text.find_first_not_of("0123456789abcdef") == std::string_view::npos; }

void Authenticate(const String& challenge, bool fromHeader) {
  THTTPDigestAuthentication digest;
  digest.UserName = kUserName;
  digest.Password = "pass";
  digest.ClientNonce = [] { return String("0a1b2c3d"); };
  if (!digest.SetChallenge(challenge)) {
    Check(digest.Challenge.empty() && digest.MakeAuthentication(rmGet, kURI).empty());
    return;
  }
  const std::optional<String> realm = DigestChallengeParam(challenge, "realm");
  const std::optional<String> nonce = DigestChallengeParam(challenge, "nonce");
  const std::optional<String> qop = DigestChallengeParam(challenge, "qop");
  const std::optional<String> opaque = DigestChallengeParam(challenge, "opaque");
  Check(realm && nonce && digest.NonceCount == 1);

  const String line = digest.MakeAuthentication(rmGet, kURI);
  if (line.empty()) {
    Check(qop.has_value() && digest.NonceCount == 1);
    return;
  }
  Check(line.starts_with(kLinePrefix));
  if (fromHeader) Check(line.find_first_of("\r\n") == String::npos);
  const std::string_view params = std::string_view(line).substr(kLinePrefix.size());
  Check(DigestChallengeParam(params, "username") == kUserName);
  Check(DigestChallengeParam(params, "realm") == realm);
  Check(DigestChallengeParam(params, "nonce") == nonce);
  Check(DigestChallengeParam(params, "uri") == kURI);
  Check(DigestChallengeParam(params, "opaque") == opaque);
  const std::optional<String> response = DigestChallengeParam(params, "response");
  Check(response && response->size() == 32 && IsLowerHex(*response));
  if (qop) {
    Check(DigestChallengeParam(params, "qop") == "auth" && DigestChallengeParam(params, "nc") == "00000001");
    Check(DigestChallengeParam(params, "cnonce") == "0a1b2c3d" && digest.NonceCount == 2);
  } else {
    Check(!DigestChallengeParam(params, "qop") && digest.NonceCount == 1);
  }
}

void FromHeader(std::string_view rest) {
  const std::string header = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest " + std::string(rest) + "\r\n\r\n";
  THTTPMessage message;
  if (ParseHTTPMessageHeader(reinterpret_cast<const uint8_t*>(header.data()), int(header.size()), message) <= 0) return;
  if (message.AuthScheme == haDigest) Authenticate(message.AuthParams, true);
}

}  // namespace
}  // namespace ostravix

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ostravix::Authenticate(ostravix::String(text), false);
  ostravix::FromHeader(text);
  return 0;
}
