// The requests of the HTTP client and their text.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/base/exceptions.h"
#include "core/base/types.h"
#include "core/http/http_message.h"

namespace ostravix {

struct THTTPRequestData {
  // The request target, already URL-encoded.
  String URL;
  THTTPRequestMethod Method = rmUnknown;
  // Complete header lines without their line end.
  std::vector<String> Headers;
  TBytes Data;
  bool DataAssigned = false;
};

// A text that would go into a request header holds CR, LF or NUL: sent, it would end the
// line early and let the rest pass for headers of its own.
class EHTTPInvalidHeader : public Exception {
public:
  EHTTPInvalidHeader() : Exception("Invalid character in an HTTP header") {}
};

bool HasHeaderBreak(std::string_view Text);

// The request's text, every line ended by CR LF, the empty line included; empty for a
// method without a request form (only GET, POST, PUT, PATCH, DELETE, SUBSCRIBE, RENEW and
// UNSUBSCRIBE have one). Host goes into "Host: " as given; Connection is the value of
// "Connection: " (empty for none); Authorization is a complete line or empty. A POST
// without data announces DefaultContentLength.
String BuildHTTPRequestText(const THTTPRequestData& Request, std::string_view Host, std::string_view Connection,
                            std::string_view Authorization, int64_t DefaultContentLength);

}  // namespace ostravix
