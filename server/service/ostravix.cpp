/*
 * Brings the server up and down, and applies configuration changes. The constructor runs Create,
 * which goes through the start steps in a fixed order; on any exception it runs Destroy and
 * rethrows. The destructor also runs Destroy, so Destroy must cope with a half-built object.
 * SetConfig checks a new configuration, swaps it in, restarts listening when the ports change, and
 * stores it. When the new ports cannot listen, it puts back the previous configuration and the
 * process-wide TLS settings. The global instance pointer is set in Create, and Destroy clears it
 * only while it still points at this object.
 */
#include "server/service/ostravix.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <utility>

#include "core/base/library_init.h"
#include "core/base/system_info.h"
#include "core/config/config.h"
#include "core/config/tcpip_config.h"
#include "core/i18n/localization.h"
#include "core/net/local_addresses.h"
#include "core/net/ssl_settings.h"
#include "server/service/engine_libraries.h"
#include "server/service/memory_budget_setting.h"
#include "server/service/network_interface_factory.h"
#include "server/service/ostravix_config_store.h"

namespace ostravix {

namespace {

// Atomic so that ServerInstance can be read from any thread. It holds this object from
// SetServerInstance in Create until the compare-exchange in Destroy.
std::atomic<TOstravix*> gServerInstance{nullptr};

// The process-wide TLS settings that a start of the interface overwrites.
struct TSSLSettingsSnapshot {
  // Each member copies the current static value when the snapshot is built, so a snapshot taken
  // before a restart records what the running interface used.
  String CipherList = TSSLSettings::CipherList;
  String CryptoGroups = TSSLSettings::CryptoGroups;
  TSSLVersionMethod MinVersion = TSSLSettings::MinVersion;
  TSSLVersionMethod MaxVersion = TSSLSettings::MaxVersion;

  void Restore() const {
    TSSLSettings::CipherList = CipherList;
    TSSLSettings::CryptoGroups = CryptoGroups;
    TSSLSettings::MinVersion = MinVersion;
    TSSLSettings::MaxVersion = MaxVersion;
  }
};

// Port 2100 with SSLPort 0 gives "TCP port 2100"; with SSLPort 2101 it adds " and TLS port 2101".
// An SSLPort of 0 or less means the TLS port stayed closed.
String ListeningPorts(int Port, int SSLPort) {
  String ports = "TCP port " + std::to_string(Port);
  if (SSLPort > 0) ports += " and TLS port " + std::to_string(SSLPort);
  return ports;
}

}  // namespace

TOstravix* ServerInstance() { return gServerInstance.load(); }

void SetServerInstance(TOstravix* Instance) { gServerInstance.store(Instance); }

TOstravix::TOstravix(TOstravixOptions Options) : options_(std::move(Options)) {
  try {
    Create();
  } catch (...) {
    // Destroy copes with members never made, so it can undo whatever Create finished before the
    // throw.
    Destroy();
    throw;
  }
}

TOstravix::~TOstravix() { Destroy(); }

void TOstravix::Create() {
  // Moves the settings out of the 32-bit node before anything below reads the server key.
  T64BitCompatMoveKeys::Convert32To64Bit(HKEY_LOCAL_MACHINE, "Software\\Wow6432Node\\Quorvane Analytics", kOstravixKey);
  LoadActiveLanguage(HKEY_LOCAL_MACHINE);
  LoadTCPIPConfig();
  // The flag is set only after InitializeLibraries returns, so a throw from it makes Destroy skip
  // FinalizeLibraries.
  InitializeLibraries();
  librariesInitialized_ = true;
  debugThread_ = std::make_unique<TDebugThread>();
  // Per engine_libraries.h, a failing binding is reported and the rest still run, so this step
  // does not end the creation.
  BindEngineLibraries();
  SetServerInstance(this);
  LoadConfig();
  // With no setting and an 8 GiB limit, the budget is 75% of the limit: 6 GiB.
  memoryBudget_.SetBytes(ReadMemoryBudget(GetMemoryLimit()));
  TCPUHealthSources sources = options_.CPUSources;
  // The claims settled while the working set is read are not in it: they count on.
  sources.WorkingSet = [this, read = std::move(sources.WorkingSet)]() -> int64_t {
    // The mark is taken before the read, so claims settled during the read stay counted; each
    // sample hands this mark to the budget together with the reading.
    settledMark_ = memoryBudget_.SettledMark();
    return read ? read() : 0;
  };
  cpuHealth_ = std::make_unique<TCPUHealth>(std::move(sources));
  // A first sample right away gives the budget a working set before the interface starts admitting
  // sessions. OnSample keeps it current after that.
  memoryBudget_.Sample(cpuHealth_->WorkingSet(), settledMark_);
  cpuHealth_->OnSample = [this] { memoryBudget_.Sample(cpuHealth_->WorkingSet(), settledMark_); };
  // A port that cannot listen returns false here rather than throwing, so Create carries on and
  // Listening() reports it.
  StartNetworkInterface();
  StartServicesAnnouncement();
}

void TOstravix::Destroy() noexcept {
  // The finalization below runs the loop's waiting tasks, a configuration change among them.
  stopping_ = true;
  // Reverse order of creation; resetting a pointer that was never set does nothing, so each step
  // also works on a partial object.
  StopServicesAnnouncement();
  StopNetworkInterface();
  cpuHealth_.reset();
  debugThread_.reset();
  // Finalizes only after a completed InitializeLibraries. The exchange clears the flag, so
  // finalization runs at most once.
  if (std::exchange(librariesInitialized_, false)) {
    // Destroy is noexcept and runs from the destructor, so any exception is reported on stderr and
    // swallowed.
    try {
      FinalizeLibraries(true);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "Finalization failed: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "Finalization failed\n");
    }
  }
  TOstravix* self = this;
  // Clears the global only if it still points at this object; an instance set meanwhile by someone
  // else stays in place.
  gServerInstance.compare_exchange_strong(self, nullptr);
}

void TOstravix::LoadConfig() {
  TLoadedOstravixConfig loaded = LoadOstravixConfig();
  config_ = std::move(loaded.Config);
  // When this is true, the loaded Config carries an empty password in place of the stored one.
  adminPasswordUnreadable_ = loaded.AdminPasswordUnreadable;
}

void TOstravix::SaveConfig() { SaveOstravixConfig(config_, !adminPasswordUnreadable_); }

String TOstravix::CheckConfig(const TOstravixConfig& NewConfig) const {
  if (String reason = CheckOstravixConfig(NewConfig); !reason.empty()) return reason;
  // Switching TLS on, or moving its port, is refused while no handshake could succeed.
  const TOstravixConfigTCPSsl& ssl = NewConfig.TCP.SSL;
  // Only a change of the effective TLS port is checked against the key files; keeping the same TLS
  // port passes even when the files fail to load.
  if (ssl.UseSSL && ssl.GetPort() != config_.TCP.SSL.GetPort()) {
    if (String problem = TSSLSettings::CheckServerKeyFiles(); !problem.empty()) return "TLS cannot start: " + problem;
  }
  return "";
}

TSetConfigResult TOstravix::SetConfig(const TOstravixConfig& NewConfig) {
  if (const String reason = CheckConfig(NewConfig); !reason.empty()) {
    std::fprintf(stderr, "Configuration refused: %s\n", reason.c_str());
    return TSetConfigResult::Refused;
  }
  TOstravixConfig next = NewConfig;
  // Without SaveAdminPassword, the incoming password is ignored and the current one is carried
  // over.
  if (!next.General.SaveAdminPassword) next.General.AdminPassword = config_.General.AdminPassword;
  // Decided before config_ changes, because RestartsListening compares against the current
  // configuration.
  const bool restartListening = RestartsListening(next);

  const TOstravixConfig previous = std::exchange(config_, std::move(next));
  const bool previousUnreadable = adminPasswordUnreadable_;
  // A newly saved password replaces an unreadable one, which ends the refusal of administrator
  // logins.
  if (config_.General.SaveAdminPassword) adminPasswordUnreadable_ = false;
  // Tasks run during Destroy may land here. Storing without restarting keeps any port from opening
  // during shutdown.
  if (stopping_) {
    SaveConfig();
    return TSetConfigResult::Applied;
  }
  if (restartListening) {
    // Taken before the restart, because StartNetworkInterface writes the new TLS values into the
    // process-wide TSSLSettings.
    const TSSLSettingsSnapshot previousSSL;
    if (!StartNetworkInterface()) {
      config_ = previous;
      adminPasswordUnreadable_ = previousUnreadable;
      // The old configuration, flag and TLS settings come back before relistening, so the old
      // ports and key settings are used. The announcement restarts as well, so the ports it names
      // match what listens now.
      previousSSL.Restore();
      StartNetworkInterface();
      StartServicesAnnouncement();
      std::fprintf(stderr, "Configuration change rolled back: the new ports cannot listen; back to %s, nothing stored\n",
                   ListeningPorts(networkInterface_->Port, networkInterface_->SSLPort).c_str());
      return TSetConfigResult::RolledBack;
    }
  }
  StartServicesAnnouncement();
  SaveConfig();
  return TSetConfigResult::Applied;
}

bool TOstravix::RestartsListening(const TOstravixConfig& NewConfig) const {
  // TCP port 2100 changed to 2200 restarts; the same ports, with TLS already listening, do not.
  if (NewConfig.TCP.Port != config_.TCP.Port || NewConfig.TCP.SSL.GetPort() != config_.TCP.SSL.GetPort()) return true;
  // A TLS port left closed for want of its key files opens once they load.
  return NewConfig.TCP.SSL.UseSSL && !TLSListening() && TSSLSettings::CheckServerKeyFiles().empty();
}

void TOstravix::LoadTCPIPConfig() {
  TTCPIPConfig& tcpip = TCPIPConfig();
  // These are presets set before Load, which reads the server key.
  tcpip.DefaultTCPConnectionTimeout = 4000;
  tcpip.DefaultThreadedSocketsCount = 10;
  tcpip.DefaultThreadedSocketsPoolSize = 10;
  tcpip.DefaultUseNagleAlgorithm = false;
  tcpip.RootKey = HKEY_LOCAL_MACHINE;
  tcpip.KeyPath = kOstravixKey;
  tcpip.Load();
}

bool TOstravix::StartNetworkInterface() {
  // The old interface and its connections go first, before the new one binds the ports.
  StopNetworkInterface();
  networkInterface_ = CreateOstravixNetworkInterface(this, options_.NetworkInterface);
  networkInterface_->Port = config_.TCP.Port;
  const TOstravixConfigTCPSsl& ssl = config_.TCP.SSL;
  // The TLS settings are process-wide and are written even when the TLS port then stays closed;
  // SetConfig's snapshot restores them on rollback.
  if (ssl.UseSSL) {
    TSSLSettings::CipherList = ssl.CipherList;
    TSSLSettings::CryptoGroups = ssl.CryptoGroups;
    TSSLSettings::MinVersion = ssl.MinVersion;
    TSSLSettings::MaxVersion = ssl.MaxVersion;
    // A TLS port whose every handshake would fail is not opened: the TCP port serves alone.
    if (const String problem = TSSLSettings::CheckServerKeyFiles(); problem.empty()) {
      networkInterface_->SSLPort = ssl.GetPort();
    } else {
      std::fprintf(stderr,
                   "TLS port %d stays closed: %s (the certificate chain and the private key are the PEM files "
                   "SSLCert and SSLKey in %s)\n",
                   int(ssl.Port), problem.c_str(), TSSLSettings::GetKeysRoot().c_str());
    }
  }
  String failure;
  try {
    // SetActive throws when it cannot listen; the interface then stays, inactive, and Listening()
    // returns false.
    networkInterface_->SetActive(true);
    return true;
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unknown error";
  }
  std::fprintf(stderr, "Cannot listen on %s: %s\n",
               ListeningPorts(networkInterface_->Port, networkInterface_->SSLPort).c_str(), failure.c_str());
  return false;
}

void TOstravix::StopNetworkInterface() { networkInterface_.reset(); }

bool TOstravix::Listening() const { return networkInterface_ && networkInterface_->Active(); }

// SSLPort is above 0 only when StartNetworkInterface found that the key files load and opened the
// TLS port.
bool TOstravix::TLSListening() const { return Listening() && networkInterface_->SSLPort > 0; }

void TOstravix::StartServicesAnnouncement() {
  StopServicesAnnouncement();
  // With no addresses in the options, the local IPv4 addresses are read anew at each start, so
  // changed interfaces are picked up.
  const std::vector<String> addresses =
      options_.AnnouncementAddresses.empty() ? LocalIPv4Addresses() : options_.AnnouncementAddresses;
  const String& network = config_.General.Network;
  announcementServer_ = std::make_unique<TServicesAnnouncementServer>(addresses);
  // The plain service is always announced. The secure-tagged one is announced only while the TLS
  // port actually listens, so no client is pointed at a closed port.
  announcementServer_->AddService(network, kAnalyticsServiceName, {}, 0, uint16_t(config_.TCP.Port));
  if (TLSListening()) {
    announcementServer_->AddService(network, AppendSecureServiceTag(kAnalyticsServiceName), {}, 0,
                                    uint16_t(config_.TCP.SSL.Port));
  }
  announcementServer_->StartAnnouncement();
  announcementClient_ = std::make_unique<TServicesAnnouncementClient>(addresses);
  announcementClient_->StartListening();
}

void TOstravix::StopServicesAnnouncement() {
  // The listener goes before the sender; both use the same addresses.
  announcementClient_.reset();
  announcementServer_.reset();
}

}  // namespace ostravix
