// TOstravix: the server object. The service creates one when it starts and frees it when
// it stops; it brings the process up and takes it down in a fixed order, owns the network
// interface, the services announcement (sender and listener), the CPU-health sampler and
// the debug thread, and applies configuration changes.
//
// Creation, in order: move the settings out of the old 32-bit registry node, load the
// active language and the TCP/IP settings, run the deferred library initialization, start
// the debug thread, bind the engine libraries, become ServerInstance, load the
// configuration and the memory budget, start the CPU-health sampler, listen, announce. A
// failure on the way (a command class registered twice) undoes what was done and
// propagates. Destruction:
// announcement, interface (with its connections), sampler, debug thread, then the deferred
// finalization. A port that cannot listen does not fail the creation: it is reported on
// stderr and the object stays without listening (Listening() tells), for its owner to
// decide; the daemon gives up such a start.
//
// Threads: created, used and destroyed on the service thread, whose loop serves the
// sockets and timers. Only the debug thread and the libraries' own threads run elsewhere.
#pragma once

#include <memory>
#include <vector>

#include "core/base/memory_budget.h"
#include "core/base/types.h"
#include "core/protocol/services_announcement_client.h"
#include "core/protocol/services_announcement_server.h"
#include "server/commands/analytics_types.h"
#include "server/network/ostravix_network_interface.h"
#include "server/service/cpu_health.h"
#include "server/service/debug_thread.h"

namespace ostravix {

// The service this server announces, and whose networks other servers are heard in.
inline constexpr char kAnalyticsServiceName[] = "Quorvane Analytics Distributed Processing Service";

// What tests replace.
struct TOstravixOptions {
  // The interfaces the announcement sender and listener use; empty: the machine's IPv4
  // interfaces, taken at every start of the announcement.
  std::vector<String> AnnouncementAddresses;
  TCPUHealthSources CPUSources = TCPUHealthSources::System();
  // Handed to every network interface the server starts.
  TOstravixNetworkInterfaceOptions NetworkInterface;
};

enum class TSetConfigResult {
  Applied,
  Refused,     // CheckConfig failed: nothing changed
  RolledBack,  // the new ports could not listen: everything is as before, nothing stored
};

class TOstravix {
public:
  explicit TOstravix(TOstravixOptions Options = {});
  ~TOstravix();
  TOstravix(const TOstravix&) = delete;
  TOstravix& operator=(const TOstravix&) = delete;

  const TOstravixConfig& Config() const { return config_; }

  // Defaults, then the stored configuration (see LoadOstravixConfig).
  void LoadConfig();
  // Stores the configuration; the password only while it is readable, so an unreadable
  // stored password is never overwritten by the empty one held in its place.
  void SaveConfig();
  // Why NewConfig is refused, or empty: the rules of CheckOstravixConfig, and a change that
  // switches TLS on or moves its port while the key files do not load (named by the reason).
  String CheckConfig(const TOstravixConfig& NewConfig) const;
  // Checks NewConfig first (CheckConfig): a refused one changes nothing. Without SaveAdminPassword the
  // current password stays. A change of the TCP port or of the effective TLS port restarts
  // the interface (dropping every connection); when the new ports cannot listen, the
  // previous configuration, TLS settings and interface come back and nothing is stored.
  // Otherwise the announcement restarts (a new network name is heard at once) and the
  // configuration is stored. Once the stop has begun (a restart the client was answered
  // for may still be waiting on the loop), a change is checked and stored but restarts
  // nothing, so no port opens during shutdown: it takes effect at the next start.
  TSetConfigResult SetConfig(const TOstravixConfig& NewConfig);
  // Whether SetConfig(NewConfig) would restart the interface: the TCP port or the effective
  // TLS port changes, or TLS is on but its port stayed closed and the key files load now.
  bool RestartsListening(const TOstravixConfig& NewConfig) const;

  // The process's TCP/IP settings with the server's presets, from its key.
  void LoadTCPIPConfig();
  // Replaces the interface by a new one on the configured ports (the TLS settings copied
  // into TSSLSettings with UseSSL) and listens. With UseSSL the TLS port opens only when
  // the certificate and the key load (TSSLSettings::CheckServerKeyFiles); otherwise one
  // line on stderr names the file and why, and the TCP port listens alone. False, with one
  // line on stderr, when it cannot listen: the interface then stays, inactive.
  bool StartNetworkInterface();
  void StopNetworkInterface();
  // Whether the interface listens on its ports (it listens on all of them or none).
  bool Listening() const;
  // Whether it listens on a TLS port too; the announcement names that port only then.
  bool TLSListening() const;
  void StartServicesAnnouncement();
  void StopServicesAnnouncement();

  // The stored administrator password could not be decrypted: every administrator login
  // is refused while this holds, never compared with the empty password in Config. A new
  // password given to SetConfig (SaveAdminPassword) ends it.
  bool AdminPasswordUnreadable() const { return adminPasswordUnreadable_; }

  // nullptr while stopped.
  TOstravixNetworkInterface* NetworkInterface() const { return networkInterface_.get(); }
  TServicesAnnouncementServer* ServicesAnnouncementServer() const { return announcementServer_.get(); }
  TServicesAnnouncementClient* ServicesAnnouncementClient() const { return announcementClient_.get(); }
  TCPUHealth* CPUHealth() const { return cpuHealth_.get(); }
  // What new sessions and large frames are admitted under (memory_budget_setting.h), fed
  // the working set at every sample of the CPU-health sampler.
  TMemoryBudget& MemoryBudget() { return memoryBudget_; }

private:
  void Create();
  // Frees what exists, in the destruction order; tolerates parts never made.
  void Destroy() noexcept;

  TOstravixOptions options_;
  TOstravixConfig config_;
  bool adminPasswordUnreadable_ = false;
  bool stopping_ = false;  // destruction has begun
  bool librariesInitialized_ = false;
  TMemoryBudget memoryBudget_;
  // What the budget had settled when the working set was last read.
  int64_t settledMark_ = 0;
  std::unique_ptr<TDebugThread> debugThread_;
  std::unique_ptr<TCPUHealth> cpuHealth_;
  std::unique_ptr<TOstravixNetworkInterface> networkInterface_;
  std::unique_ptr<TServicesAnnouncementServer> announcementServer_;
  std::unique_ptr<TServicesAnnouncementClient> announcementClient_;
};

// The one server object while the service runs; nullptr otherwise. Set by the object
// itself during its creation and cleared when it goes.
TOstravix* ServerInstance();
void SetServerInstance(TOstravix* Instance);

}  // namespace ostravix
