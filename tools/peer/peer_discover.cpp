/*
 * Finds analytics servers by listening for service announcements for a set time. It ranks them by
 * asking each for its health over a logged-in client, and assigns connections over the ranked
 * list. ListenForServers returns the deduplicated list interleaved by sender. RankByLoad probes
 * the servers in parallel under one deadline, drops those whose answer fails or is implausible,
 * and sorts the rest by average CPU load.
 */
#include "tools/peer/peer_discover.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <sstream>
#include <thread>

#include "core/base/text_compare.h"
#include "core/protocol/announced_services.h"
#include "core/protocol/services_announcement_client.h"
#include "platform/message_loop.h"
#include "server/service/ostravix.h"
#include "tools/peer/peer_client.h"

namespace ostravix::peer {

namespace {

// Each sender's first server, then each one's second, and so on, the senders in the order
// first heard: a sender that announces many ports is asked about its others last.
std::vector<TDiscoveredServer> BySenderInTurn(const std::vector<TDiscoveredServer>& Heard) {
  // For example, hearing A:1, A:2, B:1 gives the groups [A:1, A:2] and [B:1], and the turns A:1,
  // B:1, A:2. The loop stops once every heard server is placed.
  std::vector<std::vector<TDiscoveredServer>> senders;
  for (const TDiscoveredServer& s : Heard) {
    auto own = std::find_if(senders.begin(), senders.end(), [&](const auto& o) { return o.front().Host == s.Host; });
    if (own == senders.end()) {
      senders.push_back({s});
    } else {
      own->push_back(s);
    }
  }
  std::vector<TDiscoveredServer> turns;
  for (size_t turn = 0; turns.size() < Heard.size(); ++turn) {
    for (const auto& own : senders) {
      if (turn < own.size()) turns.push_back(own[turn]);
    }
  }
  return turns;
}

// NaN and infinities fail through isfinite before the bounds are compared.
bool Within(double Value, double Low, double High) { return std::isfinite(Value) && Value >= Low && Value <= High; }

}  // namespace

// Pumps the current thread's message loop in slices of 1 to 100 ms until Seconds pass, so the
// listener can collect announcements. Only afterwards are the entries filtered to the chosen
// service name. Load starts at 0.
std::vector<TDiscoveredServer> ListenForServers(double Seconds, bool Secure) {
  const String service = Secure ? AppendSecureServiceTag(kAnalyticsServiceName) : String(kAnalyticsServiceName);
  std::vector<TDiscoveredServer> found;
  TServicesAnnouncementClient listener;
  listener.StartListening();
  const auto deadline = TPeerClock::now() + std::chrono::duration_cast<TPeerClock::duration>(
                                                std::chrono::duration<double>(Seconds));
  for (auto now = TPeerClock::now(); now < deadline; now = TPeerClock::now()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    MessageLoop::Current().RunOnce(static_cast<int>(std::clamp<int64_t>(left, 1, 100)));
  }
  for (int i = 0; i < listener.Count(); ++i) {
    const TAnnouncedServiceData* s = listener.Items(i);
    // The "@SECURE" entry is the same server's TLS port; no server listens on port 0.
    if (!SameText(s->Service, service) || s->Port == 0) continue;
    // The same host and port heard twice is kept once.
    const bool known = std::any_of(found.begin(), found.end(), [&](const TDiscoveredServer& d) {
      return d.Host == s->Address && d.Port == s->Port;
    });
    if (!known) found.push_back({s->Address, s->Port, 0});
  }
  return BySenderInTurn(found);
}

// An empty result means the figures are plausible. Both CPU figures must lie in 0..100, and at
// least one connection must be reported.
std::string ImpossibleHealth(const TCommCommandOstravixHealth& Health) {
  const TOstravixHealth& h = Health.ServerHealth;
  if (!Within(h.AverageGlobalCPUUsage, 0, 100)) return "an impossible load " + std::to_string(h.AverageGlobalCPUUsage);
  if (!Within(h.GlobalCPUUsage, 0, 100)) return "an impossible CPU usage " + std::to_string(h.GlobalCPUUsage);
  const int32_t connections = Health.ServerInfo.Usage.TotalConnections;
  if (connections < 1) return "an impossible connection count " + std::to_string(connections);
  return "";
}

// Returns an empty string on success, after setting Server.Load; any other result is the reason
// the server is left out. The client's output goes to a stream that is never read.
std::string AskServerLoad(TDiscoveredServer& Server, TPeerClock::time_point Deadline, const TPeerTlsOptions& Tls) {
  std::ostringstream unused;
  const auto now = TPeerClock::now();
  TPeerClient client(unused, now, Deadline - now);
  client.SetDeadline(Deadline);
  client.SetEcho(false);
  std::string error;
  bool refused = false;
  if (!client.Connect(Server.Host, Server.Port, error, Tls) || !client.Login(false, {}, refused, error)) return error;
  if (!client.Connection().Send<TCommCommandAnalyticsGetServerHealth>()) return "the connection closed";
  auto answer = client.WaitFor(CommandNameOf<TCommCommandOstravixHealth>());
  if (!answer) return "no health answer";
  // The budget stays alive while LoadParams reads the answer's nested blocks.
  const TPeerFrameBudget budget;
  TCommCommandOstravixHealth health;
  if (!health.LoadParams(answer->Params)) return "a health answer that does not load";
  if (std::string impossible = ImpossibleHealth(health); !impossible.empty()) return impossible;
  Server.Load = health.ServerHealth.AverageGlobalCPUUsage;
  return "";
}

// Up to kProbesAtOnce workers take indexes from the shared counter. Each probe's deadline is the
// earlier of the overall deadline and now + kProbeBound. A server nobody reached in time keeps the
// default reason. Each why[i] and Servers[i] is written only by the worker that took i, and read
// only after the joins.
std::vector<TDiscoveredServer> RankByLoad(std::vector<TDiscoveredServer> Servers, TPeerClock::duration Timeout,
                                          std::ostream& Err, const TPeerTlsOptions& Tls) {
  const auto deadline = TPeerClock::now() + Timeout;
  // Each written by the one worker that took its server.
  std::vector<std::string> why(Servers.size(), "not asked within the answer timeout");
  std::atomic<size_t> next{0};
  const auto ask = [&] {
    // Because && short-circuits, next is not advanced once the deadline has passed.
    for (size_t i; TPeerClock::now() < deadline && (i = next++) < Servers.size();) {
      try {
        why[i] = AskServerLoad(Servers[i], std::min(deadline, TPeerClock::now() + kProbeBound), Tls);
      } catch (const std::exception& e) {
        why[i] = e.what();  // no secure random source for the login
      }
    }
  };
  std::vector<std::thread> workers;
  for (size_t i = 0; i < std::min(Servers.size(), kProbesAtOnce); ++i) workers.emplace_back(ask);
  for (std::thread& worker : workers) worker.join();

  std::vector<TDiscoveredServer> ranked;
  size_t leftOut = 0;
  for (size_t i = 0; i < Servers.size(); ++i) {
    if (why[i].empty()) {
      ranked.push_back(Servers[i]);
    } else if (++leftOut <= kNamedLeftOut) {
      Err << "ostravix-peer: " << Servers[i].Host << ":" << Servers[i].Port << " left out: " << why[i] << "\n";
    }
  }
  if (leftOut > kNamedLeftOut) Err << "ostravix-peer: " << leftOut - kNamedLeftOut << " more servers heard left out\n";
  // stable_sort keeps the interleaved discovery order among servers with equal load.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const TDiscoveredServer& a, const TDiscoveredServer& b) { return a.Load < b.Load; });
  return ranked;
}

// Connection i goes to server i modulo Servers. For example, 3 servers and 5 connections give 0,
// 1, 2, 0, 1; zero servers give an empty list.
std::vector<size_t> SpreadConnections(size_t Servers, size_t Connections) {
  std::vector<size_t> spread;
  if (Servers == 0) return spread;
  for (size_t i = 0; i < Connections; ++i) spread.push_back(i % Servers);
  return spread;
}

}  // namespace ostravix::peer
