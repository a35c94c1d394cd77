// Finding analytics servers for a load run: listen for the services announcements of the
// local network for a while, then ask each server heard for its health and order them
// least loaded first.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tools/peer/peer_connection.h"

namespace ostravix::peer {

struct TDiscoveredServer {
  std::string Host;  // the announcement's sender address
  uint16_t Port = 0;
  double Load = 0;   // the server's mean CPU usage of the last ten seconds, per cent
};

// The analytics services announced during Seconds on the machine's IPv4 interfaces, one
// per address and port, in the order first heard: their plain TCP ports, or with Secure
// their TLS ports (the "@SECURE" entries). Pumps the calling thread's message loop
// meanwhile.
std::vector<TDiscoveredServer> ListenForServers(double Seconds, bool Secure = false);

// Logs in for control (over TLS with Tls.Enabled) and reads the health answer into Load;
// false when the server cannot be reached or gives no answer within Timeout.
bool AskServerLoad(TDiscoveredServer& Server, TPeerClock::duration Timeout, const TPeerTlsOptions& Tls = {});

// The servers that answered, least loaded first (equal loads keep their order); Err
// names those that did not.
std::vector<TDiscoveredServer> RankByLoad(std::vector<TDiscoveredServer> Servers, TPeerClock::duration Timeout,
                                          std::ostream& Err, const TPeerTlsOptions& Tls = {});

// The index into Servers of each of Connections connections: round robin from the
// first, so the least loaded get the extra ones when they do not divide evenly.
std::vector<size_t> SpreadConnections(size_t Servers, size_t Connections);

}  // namespace ostravix::peer
