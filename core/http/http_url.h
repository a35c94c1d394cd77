// URL helpers of the HTTP client: splitting a URL into its parts, percent-encoding a request
// path and decoding URL text.
//
// Decoded text is UTF-8: escapes are read as bytes, and bytes that do not form UTF-8 become
// U+FFFD, so a peer's URL never makes a String that is not valid UTF-8.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/base/types.h"

namespace ostravix {

enum TIPVersion : uint8_t { ipV4, ipV6 };

struct TURLData {
  String Protocol;
  // The host without brackets; an IPv6 address sets IPVersion.
  String Address;
  // As written; empty when the URL names none.
  String Port;
  // The path ("/" when none), then "?" and the query when there is one; the fragment is
  // dropped.
  String Params;
  // Percent-decoded.
  String Username;
  String Password;
  TIPVersion IPVersion = ipV4;

  // A text without "://" is read as if it began with it ("cam.local:8080/x" has the
  // address "cam.local"). A bracketed host is IPv6, and so is a bare host with two colons
  // or more ("::1"), which then has no port.
  void Parse(std::string_view URL);
};

// Each byte of '<', '>', '"', a code of 32 or less or of 128 or more (the UTF-8 bytes of
// every non-ASCII character) as "%" and two upper-case hex digits; the rest stays.
String URLEncodePath(std::string_view Text);

// "+" becomes a space, then every "%" with two hex digits becomes its byte; a "%" without
// them stays as it is.
String URLDecodeText(std::string_view Text);

// Percent-decoding alone ("+" stays): the user information of a URL.
String URLPercentDecode(std::string_view Text);

// The address part of a URL or host text, in brackets when it is an IPv6 address.
String GetURLHost(std::string_view URL);

}  // namespace ostravix
