// ostravix-peer: a command-line client of the analytics protocol (see tools/peer/peer_run.h).
#include <csignal>
#include <cstdlib>
#include <iostream>

#include "server/server_modules.h"
#include "tools/peer/peer_run.h"

int main(int argc, char** argv) {
  // A server that goes away mid-send shows as a failed send, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  ostravix::InitializeServerModules();
  const std::vector<std::string> args(argv + 1, argv + argc);
  return ostravix::peer::PeerMain(args, std::getenv("OSTRAVIX_ADMIN_PASSWORD"), std::cout, std::cerr);
}
