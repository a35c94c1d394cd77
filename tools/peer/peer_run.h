// The peer's verbs, callable in-process: a test runs them against a server it started on
// a loopback port and reads the JSON lines from a string stream.
//
// Exit codes: 0 done; 1 the login or the session was refused; 2 anything else (bad
// arguments, no connection, an unreadable configuration or frame source).
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/peer/peer_options.h"

namespace ostravix::peer {

inline constexpr int kPeerExitOk = 0;
inline constexpr int kPeerExitRefused = 1;
inline constexpr int kPeerExitFailed = 2;

// Runs Options' verb; Password is used only with Options.Admin. JSON lines go to Out,
// diagnostics (never the password) to Err.
int RunPeer(const TPeerOptions& Options, const std::string& Password, std::ostream& Out, std::ostream& Err);

// The whole program after the program name: parses Args, reads the password when --admin
// asks for one (EnvPassword: OSTRAVIX_ADMIN_PASSWORD's value or nullptr), runs the verb.
int PeerMain(const std::vector<std::string>& Args, const char* EnvPassword, std::ostream& Out, std::ostream& Err);

}  // namespace ostravix::peer
