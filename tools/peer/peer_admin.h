// The administrator's verbs over a client logged in with --admin: config get, config set
// and reset-password. Each prints what the server answers (the client's JSON lines) and
// answers the exit code: 0 done, 1 the server refused the change, 2 no answer came.
#pragma once

#include <ostream>

#include "tools/peer/peer_client.h"
#include "tools/peer/peer_options.h"

namespace ostravix::peer {

// The configuration answer is printed with its record's fields by wire name; a password
// in it, which the server never sends, would show masked.
int RunConfigGet(TPeerClient& Client, std::ostream& Err);

// Reads the configuration, changes the fields Options names (and with a new password in
// Secrets, the administrator password), sends it back and awaits the answer. The
// configuration sent back keeps the stored password unless a new one is given.
int RunConfigSet(TPeerClient& Client, const TPeerOptions& Options, const TPeerSecrets& Secrets, std::ostream& Err);

int RunResetPassword(TPeerClient& Client, std::ostream& Err);

}  // namespace ostravix::peer
