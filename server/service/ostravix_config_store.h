// The server's configuration in the registry: HKEY_LOCAL_MACHINE
// "Software\Quorvane Analytics\Config", sections "General" and "TCP", and the check every
// configuration passes before it is used.
//
// The administrator password is stored encrypted ("EV1:"); a plain one put into the hive by
// hand is read as it stands and encrypted in place. A stored password that cannot be
// decrypted (another seed, a damaged hive) is reported, never guessed: the reader says so
// and leaves the record's password empty.
#pragma once

#include "core/base/types.h"
#include "server/commands/analytics_types.h"

namespace ostravix {

inline constexpr char kOstravixKey[] = "Software\\Quorvane Analytics";
inline constexpr char kOstravixConfigKey[] = "Software\\Quorvane Analytics\\Config";

// Empty when the configuration can be used, else why not: the TCP port must be 1 to 65535
// and, with UseSSL, so must the TLS port, which must differ from the TCP port. (Port 0
// would listen on a random port, a larger one would be cut to another, and equal ports can
// never both listen.)
String CheckOstravixConfig(const TOstravixConfig& Config);
// 1 to 65535: what the check takes as a port.
bool IsPortNumber(int32_t Port);

struct TLoadedOstravixConfig {
  TOstravixConfig Config;
  // The stored password could not be decrypted; Config holds an empty one.
  bool AdminPasswordUnreadable = false;
};

// Defaults, then every stored value (missing or mistyped values keep their defaults). A
// stored port the check refuses takes its default, and a TLS version outside the
// enumeration keeps the default; each correction is one line on stderr, and the stored
// values are left as they are.
TLoadedOstravixConfig LoadOstravixConfig();

// Writes every value but SaveAdminPassword; the password, re-encrypted, only with
// WritePassword. Errors are lost, as every registry write's.
void SaveOstravixConfig(const TOstravixConfig& Config, bool WritePassword);

}  // namespace ostravix
