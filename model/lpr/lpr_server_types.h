// The LPR processing server's answer codes and its own records: its health and its
// configuration. Every enumeration here travels by value name ("lsOK", "lalControl") in the
// field-list commands, each record as one Bytes parameter holding its field-list block
// (nested records as Bytes).
//
// The create-session and input-data codes share their value names with the analytics
// protocol's ("crcOK", "sidOK"), so they are scoped: both sets can meet in one file, and
// the wire names stay the same.
#pragma once

#include <cstdint>

#include "core/base/types.h"
#include "core/net/ssl_settings.h"
#include "core/serialization/enum_names.h"
#include "core/serialization/record_serialization.h"

namespace ostravix {

QRV_ENUM(TLPRServerAuthenticationLevel, uint8_t, lalNone, lalAdmin, lalControl);

QRV_ENUM(TLPRExternalSensorAction, uint8_t, lpesInstant, lpesStart, lpesStop);

// Ordinal 3 is unused and has no name.
QRV_ENUM(TLPRSessionError, uint8_t, lsOK, lsNotInitialized, lsAlreadyInitialized, lsErrorDecoding = 4,
         lsLibraryError, lsError);

QRV_ENUM_CLASS(TLPRCreateSessionResponseCode, uint8_t, crcOK, crcErrorSessionAlreadyExists,
               crcErrorInitializingSession);

QRV_ENUM_CLASS(TLPRSessionInputDataResponseCode, uint8_t, sidOK, sidErrorSessionNotFound, sidErrorSessionError);

struct TLPRServerHealth {
  QRV_RECORD(TLPRServerHealth,
             QRV_F(GlobalCPUUsage),
             QRV_F(GlobalMemory),
             QRV_F(AverageGlobalCPUUsage));
  int32_t GlobalCPUUsage = 0;  // per cent
  int32_t GlobalMemory = 0;
  double AverageGlobalCPUUsage = 0;

  bool operator==(const TLPRServerHealth&) const = default;
};

// AdminPassword is a secret: it travels as the peers send it and is never logged.
struct TLPRServerConfigGeneral {
  QRV_RECORD(TLPRServerConfigGeneral,
             QRV_F(Network),
             QRV_F(AdminPassword),
             QRV_F(SaveAdminPassword));
  String Network;
  String AdminPassword;
  bool SaveAdminPassword = false;  // whether AdminPassword replaces the stored one

  bool operator==(const TLPRServerConfigGeneral&) const = default;
};

struct TLPRServerConfigTCPSsl {
  QRV_RECORD(TLPRServerConfigTCPSsl,
             QRV_F(UseSSL),
             QRV_F(Port),
             QRV_F(CipherList),
             QRV_F(CryptoGroups),
             QRV_F(MinVersion),
             QRV_F(MaxVersion));
  bool UseSSL = false;
  int32_t Port = 0;
  String CipherList;
  String CryptoGroups;
  TSSLVersionMethod MinVersion = sslVerMax;  // by name: "sslVerTLS1_2"
  TSSLVersionMethod MaxVersion = sslVerMax;

  bool operator==(const TLPRServerConfigTCPSsl&) const = default;
};

struct TLPRServerConfigTCP {
  QRV_RECORD(TLPRServerConfigTCP,
             QRV_F(Port),
             QRV_F(SSL));
  int32_t Port = 0;
  TLPRServerConfigTCPSsl SSL;

  bool operator==(const TLPRServerConfigTCP&) const = default;
};

struct TLPRServerConfigSensors {
  QRV_RECORD(TLPRServerConfigSensors,
             QRV_F(PhysicalImages),
             QRV_F(ExternalImages));
  int32_t PhysicalImages = 0;
  int32_t ExternalImages = 0;

  bool operator==(const TLPRServerConfigSensors&) const = default;
};

struct TLPRServerConfig {
  QRV_RECORD(TLPRServerConfig,
             QRV_F(General),
             QRV_F(TCP),
             QRV_F(Sensors));
  TLPRServerConfigGeneral General;
  TLPRServerConfigTCP TCP;
  TLPRServerConfigSensors Sensors;

  bool operator==(const TLPRServerConfig&) const = default;
};

}  // namespace ostravix
