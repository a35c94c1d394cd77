// Test helpers for the server object and the daemon: ports to listen on, a check that a
// port accepts, and the process-wide state a server object changes, kept for one test.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/config/config.h"
#include "core/config/crypt.h"
#include "core/config/tcpip_config.h"
#include "core/net/ssl_settings.h"
#include "core/protocol/services_announcement_server.h"
#include "core/tests/localization_state.h"
#include "core/tests/scoped_command_registry.h"
#include "platform/tests/temp_registry.h"
#include "server/service/ostravix_config_store.h"

namespace ostravix::testing_support {

// A TCP socket on 127.0.0.1; listening on Port (0: any free one) when asked.
struct TestSocket {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  explicit TestSocket(uint16_t Port = 0, bool Listen = false) {
    sockaddr_in a = Loopback(Port);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    if (Listen) listen(fd, 4);
  }
  ~TestSocket() { close(fd); }
  TestSocket(const TestSocket&) = delete;
  TestSocket& operator=(const TestSocket&) = delete;

  uint16_t Port() const {
    sockaddr_in a{};
    socklen_t n = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    return ntohs(a.sin_port);
  }
  static sockaddr_in Loopback(uint16_t Port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(Port);
    return a;
  }
};

// The first port the kernel hands out to outgoing connections (ip_local_port_range).
inline int32_t FirstEphemeralPort() {
  int32_t low = 32768;
  if (FILE* f = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
    if (std::fscanf(f, "%d", &low) != 1) low = 32768;
    std::fclose(f);
  }
  return low;
}

// Count distinct ports that were free a moment ago, picked at random below the ports the
// kernel gives outgoing connections: a port from that range may be taken, between the
// pick and the server's listen, as the local port of another test's client (ctest runs
// several at once), and the listen then fails.
inline std::vector<int32_t> FreePorts(int Count) {
  constexpr int32_t kLowest = 10000;
  const int32_t below = FirstEphemeralPort();
  std::vector<int32_t> ports;
  if (below - kLowest < 1000) {
    std::vector<TestSocket> held(static_cast<size_t>(Count));
    for (const TestSocket& s : held) ports.push_back(s.Port());
    return ports;
  }
  std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<int32_t> pick(kLowest, below - 1);
  std::vector<std::unique_ptr<TestSocket>> held;
  while (int(ports.size()) < Count) {
    const int32_t port = pick(random);
    if (std::find(ports.begin(), ports.end(), port) != ports.end()) continue;
    auto socket = std::make_unique<TestSocket>(uint16_t(port));
    if (socket->Port() != port) continue;  // the bind failed: taken
    ports.push_back(port);
    held.push_back(std::move(socket));
  }
  return ports;
}

// A client socket connected to 127.0.0.1:Port, or -1 when the port refuses. The listening
// side's kernel completes the connection, so nobody needs to pump a loop for it.
inline int ConnectTo(int32_t Port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = TestSocket::Loopback(uint16_t(Port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
  close(fd);
  return -1;
}

inline bool Accepts(int32_t Port) {
  const int fd = ConnectTo(Port);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// Announcing switched off, for the whole machine's servers of the product family.
inline void SwitchAnnouncementOff() {
  TConfig config;
  config.Open(kServicesAnnouncementKey, true);
  config.WriteBoolean("Activate", false);
}

// Stores the server's TCP port and, when given, its TLS port with the TLS switch.
inline void StorePorts(int32_t Port, int32_t TlsPort = 0, bool UseSSL = false) {
  TConfig config;
  config.Open(kOstravixConfigKey, true);
  config.OpenSection("TCP", true);
  config.WriteInteger("Port", Port);
  if (TlsPort == 0) return;
  config.WriteInteger("SSL_Port", TlsPort);
  config.WriteBoolean("SSL_UseSSL", UseSSL);
}

// Stores an administrator password encrypted under another seed, which the server cannot
// read back; answers the stored text.
inline String StoreUnreadableAdminPassword(const TempRegistry& Registry) {
  const std::string seedFile = Registry.Dir() + "/other-seed";
  FILE* seed = std::fopen(seedFile.c_str(), "w");
  std::fputs("Other12345\n", seed);
  std::fclose(seed);
  setenv("OSTRAVIX_CONFIG_SEED_FILE", seedFile.c_str(), 1);
  const String foreign = TSimpleConfigCrypt::EncryptValue("a long administrator password");
  unsetenv("OSTRAVIX_CONFIG_SEED_FILE");
  TConfig general;
  general.Open(kOstravixConfigKey, true);
  general.OpenSection("General", true);
  general.WriteString("AdminPassword", foreign);
  return foreign;
}

// The process-wide state a server object changes: a private registry with announcing
// off, an empty command registry, the languages, the TCP/IP and TLS settings; all as
// they were when the scope ends.
class ServerObjectScope {
public:
  ServerObjectScope() : tcpip_(TCPIPConfig()) { SwitchAnnouncementOff(); }
  ~ServerObjectScope() {
    TCPIPConfig() = tcpip_;
    TSSLSettings::CipherList = cipherList_;
    TSSLSettings::CryptoGroups = cryptoGroups_;
    TSSLSettings::MinVersion = minVersion_;
    TSSLSettings::MaxVersion = maxVersion_;
  }
  ServerObjectScope(const ServerObjectScope&) = delete;
  ServerObjectScope& operator=(const ServerObjectScope&) = delete;

  TempRegistry& Registry() { return registry_; }

private:
  TempRegistry registry_;
  ScopedCommandRegistry commands_;
  ScopedLocalizationState languages_;
  TTCPIPConfig tcpip_;
  String cipherList_ = TSSLSettings::CipherList;
  String cryptoGroups_ = TSSLSettings::CryptoGroups;
  TSSLVersionMethod minVersion_ = TSSLSettings::MinVersion;
  TSSLVersionMethod maxVersion_ = TSSLSettings::MaxVersion;
};

}  // namespace ostravix::testing_support
