/*
 * Reads and writes the server configuration in the registry and checks it. LoadOstravixConfig
 * starts from defaults and overlays each stored value. It decrypts the administrator password,
 * re-encrypting a plain one in place, and repairs stored ports that the check would refuse,
 * reporting each repair on stderr. SaveOstravixConfig writes the same values back.
 * CheckOstravixConfig holds the port rules that both the repair and SetConfig rely on.
 */
#include "server/service/ostravix_config_store.h"

#include <cstdio>
#include <optional>

#include "core/config/config.h"
#include "core/config/crypt.h"

namespace ostravix {

// 0 and 65536 both fail; 1 and 65535 pass.
bool IsPortNumber(int32_t Port) { return Port >= 1 && Port <= 65535; }

namespace {

constexpr char kGeneralSection[] = "General";
constexpr char kTCPSection[] = "TCP";

void Report(const char* text, int32_t stored, int32_t used) {
  // For example "Configuration: the stored TCP port is out of range: 0; using" followed by the
  // default.
  std::fprintf(stderr, "Configuration: %s %d; using %d\n", text, stored, used);
}

// A stored port the check would refuse takes its default, so the server never listens on
// a port nobody asked for.
void RepairStoredPorts(TOstravixConfig& c) {
  // The repairs run in order. A TLS port stored as 70000 alongside TCP 5000 first becomes the TLS
  // default. Only if that default then equals the TCP port are both ports reset.
  if (!IsPortNumber(c.TCP.Port)) {
    Report("the stored TCP port is out of range:", c.TCP.Port, kDefaultOstravixTCPPort);
    c.TCP.Port = kDefaultOstravixTCPPort;
  }
  TOstravixConfigTCPSsl& ssl = c.TCP.SSL;
  // Checked only with UseSSL, matching the check, so an odd TLS port stored while TLS is off is
  // kept.
  if (ssl.UseSSL && !IsPortNumber(ssl.Port)) {
    Report("the stored TLS port is out of range:", ssl.Port, kDefaultOstravixSSLPort);
    ssl.Port = kDefaultOstravixSSLPort;
  }
  if (ssl.UseSSL && ssl.Port == c.TCP.Port) {
    std::fprintf(stderr, "Configuration: the stored TCP and TLS ports are both %d; using %d and %d\n", ssl.Port,
                 kDefaultOstravixTCPPort, kDefaultOstravixSSLPort);
    c.TCP.Port = kDefaultOstravixTCPPort;
    ssl.Port = kDefaultOstravixSSLPort;
  }
}

// A version outside the enumeration keeps the current value.
TSSLVersionMethod ReadVersion(const TConfig& store, const char* name, TSSLVersionMethod current) {
  const int32_t stored = store.ReadInteger(name, current);
  // Only values from sslVerMax to sslVerTLS1_3 convert to the enumeration; anything else keeps
  // current.
  if (stored >= sslVerMax && stored <= sslVerTLS1_3) return static_cast<TSSLVersionMethod>(stored);
  std::fprintf(stderr, "Configuration: the stored %s %d is no TLS version; using %d\n", name, stored, int(current));
  return current;
}

// The stored password; nullopt when it is stored encrypted and cannot be decrypted. A plain
// one is encrypted in place.
std::optional<String> ReadAdminPassword(TConfig& store, const String& current) {
  const String stored = store.ReadString("AdminPassword", current);
  if (!TSimpleConfigCrypt::IsValueEncryted(stored)) {
    // A plain value is replaced in the store by its encrypted form, while the plain text is
    // returned for use.
    store.WriteString("AdminPassword", TSimpleConfigCrypt::EncryptValue(stored));
    return stored;
  }
  // An encrypted value that cannot be decrypted comes back as nullopt; the caller treats that as
  // unreadable.
  return TSimpleConfigCrypt::DecryptValue(stored);
}

}  // namespace

String CheckOstravixConfig(const TOstravixConfig& Config) {
  if (!IsPortNumber(Config.TCP.Port)) return "the TCP port must be 1 to 65535";
  const TOstravixConfigTCPSsl& ssl = Config.TCP.SSL;
  // With TLS off, the TLS port is not checked at all.
  if (!ssl.UseSSL) return "";
  if (!IsPortNumber(ssl.Port)) return "the TLS port must be 1 to 65535";
  if (ssl.Port == Config.TCP.Port) return "the TLS port must differ from the TCP port";
  return "";
}

TLoadedOstravixConfig LoadOstravixConfig() {
  TLoadedOstravixConfig loaded;
  TOstravixConfig& c = loaded.Config;
  c.SetDefaults();
  TConfig store;
  store.Open(kOstravixConfigKey, true);

  store.OpenSection(kGeneralSection, true);
  c.General.Network = store.ReadString("Network", c.General.Network);
  // On failure, the record's password stays at its default and the flag is raised.
  if (std::optional<String> password = ReadAdminPassword(store, c.General.AdminPassword)) {
    c.General.AdminPassword = std::move(*password);
  } else {
    loaded.AdminPasswordUnreadable = true;
    std::fprintf(stderr,
                 "Configuration: the stored administrator password cannot be decrypted (another seed, or a "
                 "damaged value); administrator logins are refused until it is set again\n");
  }

  store.OpenSection(kTCPSection, true);
  TOstravixConfigTCPSsl& ssl = c.TCP.SSL;
  // Each Read keeps the default passed in when the value is missing or mistyped.
  c.TCP.Port = store.ReadInteger("Port", c.TCP.Port);
  ssl.UseSSL = store.ReadBoolean("SSL_UseSSL", ssl.UseSSL);
  ssl.Port = store.ReadInteger("SSL_Port", ssl.Port);
  ssl.CipherList = store.ReadString("SSL_CipherList", ssl.CipherList);
  ssl.CryptoGroups = store.ReadString("SSL_CryptoGroups", ssl.CryptoGroups);
  ssl.MinVersion = ReadVersion(store, "SSL_MinVersion", ssl.MinVersion);
  ssl.MaxVersion = ReadVersion(store, "SSL_MaxVersion", ssl.MaxVersion);
  // Runs after every TCP value is read, because it compares the TCP and TLS ports with each other.
  RepairStoredPorts(c);
  return loaded;
}

void SaveOstravixConfig(const TOstravixConfig& Config, bool WritePassword) {
  TConfig store;
  store.Open(kOstravixConfigKey, true);

  store.OpenSection(kGeneralSection, true);
  store.WriteString("Network", Config.General.Network);
  // Skipped while the stored password is unreadable, so its ciphertext survives.
  if (WritePassword) store.WriteString("AdminPassword", TSimpleConfigCrypt::EncryptValue(Config.General.AdminPassword));

  store.OpenSection(kTCPSection, true);
  const TOstravixConfigTCPSsl& ssl = Config.TCP.SSL;
  store.WriteInteger("Port", Config.TCP.Port);
  store.WriteBoolean("SSL_UseSSL", ssl.UseSSL);
  store.WriteInteger("SSL_Port", ssl.Port);
  store.WriteString("SSL_CipherList", ssl.CipherList);
  store.WriteString("SSL_CryptoGroups", ssl.CryptoGroups);
  // The versions are stored as their enumeration integers, the form ReadVersion reads back.
  store.WriteInteger("SSL_MinVersion", ssl.MinVersion);
  store.WriteInteger("SSL_MaxVersion", ssl.MaxVersion);
}

}  // namespace ostravix
