#include "tools/peer/peer_discover.h"

#include <algorithm>
#include <sstream>

#include "core/base/text_compare.h"
#include "core/protocol/announced_services.h"
#include "core/protocol/services_announcement_client.h"
#include "platform/message_loop.h"
#include "server/commands/analytics_network_commands.h"
#include "server/service/ostravix.h"
#include "tools/peer/peer_client.h"

namespace ostravix::peer {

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
    // The "@SECURE" entry is the same server's TLS port.
    if (!SameText(s->Service, service)) continue;
    const bool known = std::any_of(found.begin(), found.end(), [&](const TDiscoveredServer& d) {
      return d.Host == s->Address && d.Port == s->Port;
    });
    if (!known) found.push_back({s->Address, s->Port, 0});
  }
  return found;
}

bool AskServerLoad(TDiscoveredServer& Server, TPeerClock::duration Timeout, const TPeerTlsOptions& Tls) {
  std::ostringstream unused;
  TPeerClient client(unused, TPeerClock::now(), Timeout);
  client.SetEcho(false);
  std::string error;
  bool refused = false;
  if (!client.Connect(Server.Host, Server.Port, error, Tls) || !client.Login(false, {}, refused, error) ||
      !client.Connection().Send<TCommCommandAnalyticsGetServerHealth>()) {
    return false;
  }
  auto answer = client.WaitFor(CommandNameOf<TCommCommandOstravixHealth>());
  if (!answer) return false;
  const TPeerFrameBudget budget;
  TCommCommandOstravixHealth health;
  if (!health.LoadParams(answer->Params)) return false;
  Server.Load = health.ServerHealth.AverageGlobalCPUUsage;
  return true;
}

std::vector<TDiscoveredServer> RankByLoad(std::vector<TDiscoveredServer> Servers, TPeerClock::duration Timeout,
                                          std::ostream& Err, const TPeerTlsOptions& Tls) {
  std::vector<TDiscoveredServer> ranked;
  for (TDiscoveredServer& s : Servers) {
    if (AskServerLoad(s, Timeout, Tls)) {
      ranked.push_back(s);
    } else {
      Err << "ostravix-peer: " << s.Host << ":" << s.Port << " gave no health answer; left out\n";
    }
  }
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const TDiscoveredServer& a, const TDiscoveredServer& b) { return a.Load < b.Load; });
  return ranked;
}

std::vector<size_t> SpreadConnections(size_t Servers, size_t Connections) {
  std::vector<size_t> spread;
  if (Servers == 0) return spread;
  for (size_t i = 0; i < Connections; ++i) spread.push_back(i % Servers);
  return spread;
}

}  // namespace ostravix::peer
