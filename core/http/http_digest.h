// THTTPDigestAuthentication: the Authorization line of HTTP Digest authentication (RFC 2617,
// MD5, qop "auth") for a challenge a server sent.
//
// The client nonce is random (16 bytes from the system's secure generator, lower-case hex),
// so a listener cannot predict it. Quoted values escape '"' and '\' with a backslash
// (RFC 7616), and challenges are read the same way.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "core/base/types.h"
#include "core/http/http_message.h"

namespace ostravix {

class THTTPDigestAuthentication {
public:
  // The challenge's parameters, as the server sent them after "Digest".
  String Challenge;
  String UserName;
  String Password;
  // The nc of the next authorization; 1 after a challenge is set.
  uint32_t NonceCount = 0;
  // Makes the client nonce; unset, a random one. Tests fix it.
  std::function<String()> ClientNonce;

  // Stores the challenge when it has "realm" and "nonce" and its "algorithm" is absent or
  // "MD5" (any case); then the nonce count starts at 1. Returns whether it was stored.
  bool SetChallenge(const String& NewChallenge);
  // Forgets the challenge.
  void Clear();

  // "Authorization: Digest username=..., realm=..., nonce=..., uri=..., response=..."
  // (then qop, nc and cnonce when the challenge offers qop "auth", then opaque), without a
  // line end. Empty without a challenge, or when its qop list lacks "auth". With qop the
  // nonce count goes up by one.
  String MakeAuthentication(THTTPRequestMethod Method, const String& URI);
};

// The value of a challenge's parameter (names ignore case; the enclosing quotes removed);
// nullopt when it is absent. Items are separated by "," or ";" outside quotes.
std::optional<String> DigestChallengeParam(std::string_view Challenge, std::string_view Name);

}  // namespace ostravix
