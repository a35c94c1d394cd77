// The answer to the server's login challenge, as a client computes it and the server
// checks it. HA1 is the upper-case MD5 hex of the server's NOnce followed by the client's
// CNOnce; the answer is the upper-case MD5 hex of "admin:" + password + ":" + HA1 for an
// administrator, of "::" + HA1 otherwise. The server compares it exactly, so the case
// matters.
#pragma once

#include "core/base/types.h"

namespace ostravix {

String LoginAuth(const String& NOnce, const String& CNOnce, bool Admin, const String& Password = "");

}  // namespace ostravix
