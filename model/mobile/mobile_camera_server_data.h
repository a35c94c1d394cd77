// Records of the mobile camera server, the server to which mobile devices connect and send
// their video: its configuration, the registered devices, its status and connected devices.
//
// Each part travels by field list (Booleans and TLS versions as the value's name, "SSL" as
// its nested block, a Cardinal as Integer). A new record holds its defaults and SetDefaults
// restores them; a part's own read (DeserializeRecord) starts from what the record holds,
// the two wrappers start from the defaults.
//
// Secrets travel in plain text because peers expect them so: General.AdminPassword and the
// device's General.Password. Nothing in this system stores, shows or uses them; keep them
// out of any log or dump. The TLS settings are only carried: nothing here sets up TLS from
// them (this system's own TLS never goes below 1.2).
#pragma once

#include <cstdint>
#include <span>

#include "core/base/types.h"
#include "core/net/ssl_settings.h"
#include "core/serialization/record_serialization.h"
#include "core/serialization/serializable_lists.h"

namespace ostravix {

struct TMobileCameraServerConfigDataGeneral {
  QRV_RECORD(TMobileCameraServerConfigDataGeneral,
             QRV_F(AdminPassword),
             QRV_F(SaveAdminPassword));
  String AdminPassword;  // a secret
  bool SaveAdminPassword = false;

  void SetDefaults() { *this = {}; }
  bool operator==(const TMobileCameraServerConfigDataGeneral&) const = default;
};

struct TMobileCameraServerConfigDataNetworkSsl {
  QRV_RECORD(TMobileCameraServerConfigDataNetworkSsl,
             QRV_F(UseSSL),
             QRV_F(AdminPort),
             QRV_F(HTTPPort),
             QRV_F(StreamPort),
             QRV_F(CipherList),
             QRV_F(CryptoGroups),
             QRV_F(MinVersion),
             QRV_F(MaxVersion));
  bool UseSSL = false;
  int32_t AdminPort = 8450;
  int32_t HTTPPort = 8451;
  int32_t StreamPort = 8452;
  String CipherList;
  String CryptoGroups;
  TSSLVersionMethod MinVersion = sslVerSSL3;
  TSSLVersionMethod MaxVersion = sslVerMax;

  void SetDefaults() { *this = {}; }
  bool operator==(const TMobileCameraServerConfigDataNetworkSsl&) const = default;
};

struct TMobileCameraServerConfigDataNetwork {
  QRV_RECORD(TMobileCameraServerConfigDataNetwork,
             QRV_F(AdminPort),
             QRV_F(HTTPPort),
             QRV_F(StreamPort),
             QRV_F(SSL));
  int32_t AdminPort = 8650;
  int32_t HTTPPort = 8651;
  int32_t StreamPort = 8652;
  TMobileCameraServerConfigDataNetworkSsl SSL;

  void SetDefaults() { *this = {}; }
  bool operator==(const TMobileCameraServerConfigDataNetwork&) const = default;
};

struct TMobileCameraServerConfigDataStreaming {
  QRV_RECORD(TMobileCameraServerConfigDataStreaming,
             QRV_F(WaitingInputMessage));
  bool WaitingInputMessage = true;

  void SetDefaults() { *this = {}; }
  bool operator==(const TMobileCameraServerConfigDataStreaming&) const = default;
};

struct TMobileCameraServerConfigDataAdvanced {
  QRV_RECORD(TMobileCameraServerConfigDataAdvanced,
             QRV_F(DoNotShowCameraList));
  bool DoNotShowCameraList = false;

  void SetDefaults() { *this = {}; }
  bool operator==(const TMobileCameraServerConfigDataAdvanced&) const = default;
};

// A block of Bytes "General", "Network", "Streaming", "Advanced", each the part's block.
struct TMobileCameraServerConfigData {
  QRV_RECORD(TMobileCameraServerConfigData,
             QRV_F(General),
             QRV_F(Network),
             QRV_F(Streaming),
             QRV_F(Advanced));
  TMobileCameraServerConfigDataGeneral General;
  TMobileCameraServerConfigDataNetwork Network;
  TMobileCameraServerConfigDataStreaming Streaming;
  TMobileCameraServerConfigDataAdvanced Advanced;

  void SetDefaults() { *this = {}; }
  bool operator==(const TMobileCameraServerConfigData&) const = default;

  // Empty bytes when writing raised.
  TBytes Serialize() const;
  // From the defaults, reads the parts in order and stops at the first that fails (a
  // "Network" without its Integer ports): the parts after it keep their defaults. True only
  // when all four read. Bytes that are no block read as an empty block. Raises nothing.
  bool Deserialize(std::span<const uint8_t> Data);
};

struct TMobileDeviceDataGeneral {
  QRV_RECORD(TMobileDeviceDataGeneral,
             QRV_F(Name),
             QRV_F(Description),
             QRV_F(Password),
             QRV_F(Active));
  String Name;
  String Description;
  String Password;  // a secret
  bool Active = true;

  void SetDefaults() { *this = {}; }
  bool operator==(const TMobileDeviceDataGeneral&) const = default;
};

// A block of the single Bytes "General".
struct TMobileDeviceData {
  QRV_RECORD(TMobileDeviceData,
             QRV_F(General));
  TMobileDeviceDataGeneral General;

  void SetDefaults() { *this = {}; }
  bool operator==(const TMobileDeviceData&) const = default;

  // Empty bytes when writing raised.
  TBytes Serialize() const;
  // From the defaults, so a block without "Active" gives True. Raises nothing.
  bool Deserialize(std::span<const uint8_t> Data);
};

struct TMobileCameraServerStatus {
  QRV_RECORD(TMobileCameraServerStatus,
             QRV_F(DeviceConnections),
             QRV_F(DeviceTraffic));
  int32_t DeviceConnections = 0;
  int32_t DeviceTraffic = 0;

  bool operator==(const TMobileCameraServerStatus&) const = default;
};

struct TMobileCameraServerDeviceConnectionInfo {
  QRV_RECORD(TMobileCameraServerDeviceConnectionInfo,
             QRV_F(ID),
             QRV_F(Device),
             QRV_F(Address),
             QRV_F(Traffic),
             QRV_F(ConnectionTime));
  int32_t ID = 0;
  String Device;
  String Address;
  int32_t Traffic = 0;
  uint32_t ConnectionTime = 0;

  bool operator==(const TMobileCameraServerDeviceConnectionInfo&) const = default;
};

class TMobileCameraServerDeviceConnectionInfoList
    : public TSerializableSimpleDataList<TMobileCameraServerDeviceConnectionInfo> {};

}  // namespace ostravix
