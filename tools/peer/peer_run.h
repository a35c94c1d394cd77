// The peer's verbs, callable in-process: a test runs them against a server it started on
// a loopback port and reads the JSON lines from a string stream.
//
// Exit codes (--help and docs/peer.md list them): 0 done; 1 the server refused the login,
// the session or an administrator's change; 2 anything else (bad arguments, no connection
// or TLS handshake, an unreadable configuration or frame source, an answer that never
// came); 3 stream and load: not one frame was analysed (every answer an error, none came,
// or no frame was sent).
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/peer/peer_options.h"

namespace ostravix::peer {

inline constexpr int kPeerExitOk = 0;
inline constexpr int kPeerExitRefused = 1;
inline constexpr int kPeerExitFailed = 2;
inline constexpr int kPeerExitNothingAnalysed = 3;

// Runs Options' verb with the secrets it asked for. JSON lines go to Out, diagnostics
// (never a password) to Err.
int RunPeer(const TPeerOptions& Options, const TPeerSecrets& Secrets, std::ostream& Out, std::ostream& Err);

// The whole program after the program name: parses Args, reads the secrets the options ask
// for (EnvPassword: OSTRAVIX_ADMIN_PASSWORD's value or nullptr), runs the verb.
int PeerMain(const std::vector<std::string>& Args, const char* EnvPassword, std::ostream& Out, std::ostream& Err);

}  // namespace ostravix::peer
