// Finding analytics servers for a load run: listen for the services announcements of the
// local network for a while, then ask every server heard for its health, side by side,
// and order those that answered least loaded first.
//
// Announcements are not authenticated, and anyone on the local network can send them, so
// what they say is only a lead: an entry on port 0 is ignored, the listener keeps at most
// its share of entries from one sender (services_announcement_client.h), the candidates
// are tried every sender's first before any sender's second, and a server is used only
// once it has logged the peer in and answered its health request with figures a server
// can give. The whole search has one bound, the answer timeout, however many ports are
// announced and however many of them accept and never answer; each server asked has a
// shorter one of its own (kProbeBound).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "server/commands/analytics_network_commands.h"
#include "tools/peer/peer_connection.h"

namespace ostravix::peer {

struct TDiscoveredServer {
  std::string Host;  // the announcement's sender address
  uint16_t Port = 0;
  double Load = 0;   // the server's mean CPU usage of the last ten seconds, per cent
};

// Servers asked at once; the others wait for a free place within the same bound.
inline constexpr size_t kProbesAtOnce = 32;
// The most one server is given to log in and answer its health request, within the
// search's own bound: a port that accepts and never answers holds a place for this long,
// not for the whole search, so the servers heard after many such ports are still asked. A
// server on the local network does all of it in milliseconds.
inline constexpr auto kProbeBound = std::chrono::seconds(2);
// Servers left out that Err names one by one; the rest are counted.
inline constexpr size_t kNamedLeftOut = 8;

// The analytics services announced during Seconds on the machine's IPv4 interfaces, one
// per address and port, never port 0: their plain TCP ports, or with Secure their TLS
// ports (the "@SECURE" entries). In the order first heard, taking each sender's first
// before any sender's second. Pumps the calling thread's message loop meanwhile.
std::vector<TDiscoveredServer> ListenForServers(double Seconds, bool Secure = false);

// Why no server gives that health answer, or "" when one can: a CPU usage or a mean CPU
// usage outside 0 to 100 per cent, or fewer than one connection (the asking one counts).
std::string ImpossibleHealth(const TCommCommandOstravixHealth& Health);

// Logs in for control (over TLS with Tls.Enabled) and reads the health answer into Load,
// all by Deadline: "" when it did, otherwise why not.
std::string AskServerLoad(TDiscoveredServer& Server, TPeerClock::time_point Deadline, const TPeerTlsOptions& Tls = {});

// Asks the servers side by side, kProbesAtOnce at a time in their order, each within
// kProbeBound and all within Timeout from now: those that answered with a possible load, least loaded first (equal
// loads keep their order). Err names those left out and why.
std::vector<TDiscoveredServer> RankByLoad(std::vector<TDiscoveredServer> Servers, TPeerClock::duration Timeout,
                                          std::ostream& Err, const TPeerTlsOptions& Tls = {});

// The index into Servers of each of Connections connections: round robin from the
// first, so the least loaded get the extra ones when they do not divide evenly.
std::vector<size_t> SpreadConnections(size_t Servers, size_t Connections);

}  // namespace ostravix::peer
