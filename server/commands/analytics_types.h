// The analytics protocol's answer codes and the server's own records: its health and its
// configuration. Every enumeration here travels by value name ("seOK", "aalControl"), each
// record as one Bytes parameter holding its field-list block (nested records as Bytes).
#pragma once

#include <cstdint>

#include "core/base/types.h"
#include "core/net/ssl_settings.h"
#include "core/serialization/enum_names.h"
#include "core/serialization/record_serialization.h"

namespace ostravix {

QRV_ENUM(TAnalyticsCreateSessionResponseCode, uint8_t, crcOK, crcErrorCreatingConfigData, crcErrorLoadingConfigData,
         crcErrorSessionAlreadyExists, crcErrorInitializingSession);

QRV_ENUM(TAnalyticsSessionInputDataResponseCode, uint8_t, sidOK, sidErrorSessionNotFound, sidErrorSessionError);

// Ordinal 3 is unused and has no name.
QRV_ENUM(TAnalyticsSessionError, uint8_t, seOK, seNotInitialized, seAlreadyInitialized, seErrorDecoding = 4,
         seLibraryError, seError);

QRV_ENUM(TOstravixAuthenticationLevel, uint8_t, aalNone, aalAdmin, aalControl);

// The server's configuration defaults.
inline constexpr char kDefaultOstravixNetwork[] = "Quorvane Analytics";
inline constexpr int32_t kDefaultOstravixTCPPort = 8610;
inline constexpr int32_t kDefaultOstravixSSLPort = 8410;

// The CPU-health sampler's readings.
struct TOstravixHealth {
  QRV_RECORD(TOstravixHealth,
             QRV_F(GlobalCPUUsage),
             QRV_F(GlobalMemory),
             QRV_F(AverageGlobalCPUUsage));
  int32_t GlobalCPUUsage = 0;  // per cent
  int32_t GlobalMemory = 0;    // used physical memory in bytes, the low 32 bits
  double AverageGlobalCPUUsage = 0;

  bool operator==(const TOstravixHealth&) const = default;
};

struct TOstravixConfigGeneral {
  QRV_RECORD(TOstravixConfigGeneral,
             QRV_F(Network),
             QRV_F(AdminPassword),
             QRV_F(SaveAdminPassword));
  String Network;  // the network (group) name the server announces itself under
  String AdminPassword;
  // In a configuration a client sends: whether its AdminPassword replaces the stored one.
  bool SaveAdminPassword = false;

  void SetDefaults() {
    Network = kDefaultOstravixNetwork;
    AdminPassword.clear();
    SaveAdminPassword = false;
  }

  bool operator==(const TOstravixConfigGeneral&) const = default;
};

struct TOstravixConfigTCPSsl {
  QRV_RECORD(TOstravixConfigTCPSsl,
             QRV_F(UseSSL),
             QRV_F(Port),
             QRV_F(CipherList),
             QRV_F(CryptoGroups),
             QRV_F(MinVersion),
             QRV_F(MaxVersion));
  bool UseSSL = false;
  int32_t Port = 0;
  String CipherList;    // empty: the socket layer's default
  String CryptoGroups;  // empty: the socket layer's default
  TSSLVersionMethod MinVersion = sslVerMax;
  TSSLVersionMethod MaxVersion = sslVerMax;

  void SetDefaults() {
    UseSSL = false;
    Port = kDefaultOstravixSSLPort;
    CipherList.clear();
    CryptoGroups.clear();
    // Nothing below TLS 1.2 is spoken whatever is stored; shipped so, a first TLS start
    // has no raised range to report.
    MinVersion = sslVerTLS1_2;
    MaxVersion = sslVerMax;
  }
  // The effective TLS port: Port with UseSSL, else 0.
  int32_t GetPort() const { return UseSSL ? Port : 0; }

  bool operator==(const TOstravixConfigTCPSsl&) const = default;
};

struct TOstravixConfigTCP {
  QRV_RECORD(TOstravixConfigTCP,
             QRV_F(Port),
             QRV_F(SSL));
  int32_t Port = 0;
  TOstravixConfigTCPSsl SSL;

  void SetDefaults() {
    Port = kDefaultOstravixTCPPort;
    SSL.SetDefaults();
  }

  bool operator==(const TOstravixConfigTCP&) const = default;
};

struct TOstravixConfig {
  QRV_RECORD(TOstravixConfig,
             QRV_F(General),
             QRV_F(TCP));
  TOstravixConfigGeneral General;
  TOstravixConfigTCP TCP;

  void SetDefaults() {
    General.SetDefaults();
    TCP.SetDefaults();
  }

  bool operator==(const TOstravixConfig&) const = default;
};

}  // namespace ostravix
