// The mobile camera server's protocol: its own login (nonce, answer, version), keep-alive,
// device management, configuration and status. Registered so that frames bearing these
// names decode and encode; this server runs no mobile camera server and acts on none of
// them.
//
// Commands without a codec of their own travel by field list. "Auth" of the login, like the
// passwords inside "Data" and "Config", travels in plain text because peers expect it so:
// keep it out of any log or dump.
#pragma once

#include "core/base/types.h"
#include "core/protocol/comm_command.h"
#include "model/mobile/mobile_camera_server_data.h"
#include "model/registration/registration_commands.h"

namespace ostravix {

class TCommCommandMCSLoginRequired : public TCommCommand {
  QRV_OBJECT(TCommCommandMCSLoginRequired, TCommCommand,
             QRV_F(NOnce),
             QRV_F(Version));
  String NOnce;
  String Version;
};

class TCommCommandMCSLogin : public TCommCommand {
  QRV_OBJECT(TCommCommandMCSLogin, TCommCommand,
             QRV_F(Username),
             QRV_F(CNOnce),
             QRV_F(Auth),
             QRV_F(Version));
  String Username;
  String CNOnce;
  String Auth;  // a secret
  String Version;
};

class TCommCommandMCSLoginResponse : public TCommCommandOK {
  QRV_OBJECT(TCommCommandMCSLoginResponse, TCommCommandOK);
};

class TCommCommandMCSPing : public TCommCommand {
  QRV_OBJECT(TCommCommandMCSPing, TCommCommand);
};

class TCommCommandMCSPong : public TCommCommand {
  QRV_OBJECT(TCommCommandMCSPong, TCommCommand);
};

class TCommCommandMCSGetMobileDeviceList : public TCommCommand {
  QRV_OBJECT(TCommCommandMCSGetMobileDeviceList, TCommCommand);
};

class TCommCommandMCSMobileDeviceList : public TCommCommandObjectDescriptionList {
  QRV_OBJECT(TCommCommandMCSMobileDeviceList, TCommCommandObjectDescriptionList);
};

class TCommCommandMCSGetMobileDevice : public TCommCommand {
  QRV_OBJECT(TCommCommandMCSGetMobileDevice, TCommCommand,
             QRV_F(Name));
  String Name;
};

// "Data" Bytes (the device block) | "RegistrationError" Integer. Loading reads
// "RegistrationError" first (required) and "Data" (absent: empty) only when that succeeded,
// answering the device's read.
class TCommCommandMCSMobileDevice : public TCommCommandRegistrationResult {
  QRV_OBJECT(TCommCommandMCSMobileDevice, TCommCommandRegistrationResult,
             QRV_F(Data));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TMobileDeviceData Data;
};

// "Data" Bytes (the device block); the load answers the device's read.
class TCommCommandMCSSetMobileDevice : public TCommCommand {
  QRV_OBJECT(TCommCommandMCSSetMobileDevice, TCommCommand,
             QRV_F(Data));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TMobileDeviceData Data;
};

class TCommCommandMCSDelMobileDevice : public TCommCommand {
  QRV_OBJECT(TCommCommandMCSDelMobileDevice, TCommCommand,
             QRV_F(Name));
  String Name;
};

// The base's field list: "RegistrationError" as the value's name ("reNone").
class TCommCommandMCSMobileDeviceResponse : public TCommCommandRegistrationResult {
  QRV_OBJECT(TCommCommandMCSMobileDeviceResponse, TCommCommandRegistrationResult);
};

class TCommCommandMCSSetMobileDeviceActive : public TCommCommand {
  QRV_OBJECT(TCommCommandMCSSetMobileDeviceActive, TCommCommand,
             QRV_F(Active),
             QRV_F(Devices));
  bool Active = false;
  String Devices;  // in a form the clients choose
};

class TCommCommandMCSGetConfig : public TCommCommand {
  QRV_OBJECT(TCommCommandMCSGetConfig, TCommCommand);
};

// "Config" Bytes (the configuration block); the load answers the configuration's read
// (absent or mistyped: read from empty bytes, which fails).
class TCommCommandMCSConfig : public TCommCommand {
  QRV_OBJECT(TCommCommandMCSConfig, TCommCommand,
             QRV_F(Config));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TMobileCameraServerConfigData Config;
};

// As its base, under its own name.
class TCommCommandMCSSetConfig : public TCommCommandMCSConfig {
  QRV_OBJECT(TCommCommandMCSSetConfig, TCommCommandMCSConfig);
};

class TCommCommandMCSSetConfigResponse : public TCommCommandOK {
  QRV_OBJECT(TCommCommandMCSSetConfigResponse, TCommCommandOK);
};

class TCommCommandMCSResetAdminPassword : public TCommCommand {
  QRV_OBJECT(TCommCommandMCSResetAdminPassword, TCommCommand);
};

class TCommCommandMCSResetAdminPasswordResponse : public TCommCommandOK {
  QRV_OBJECT(TCommCommandMCSResetAdminPasswordResponse, TCommCommandOK);
};

class TCommCommandMCSGetStatus : public TCommCommand {
  QRV_OBJECT(TCommCommandMCSGetStatus, TCommCommand);
};

// "Status" Bytes (the status record's block) | "DeviceConnections" Bytes (the list,
// compressed). A "Status" that does not read (absent: its Integers are missing) fails the
// load; otherwise the load answers the list's.
class TCommCommandMCSStatus : public TCommCommand {
  QRV_OBJECT(TCommCommandMCSStatus, TCommCommand,
             QRV_F(Status),
             QRV_UNSUPPORTED_F(DeviceConnections));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TMobileCameraServerStatus Status;
  TMobileCameraServerDeviceConnectionInfoList DeviceConnections;
};

// Registers the twenty-one classes above in the order declared here.
void RegisterMobileCameraServerLibraryCommands();

}  // namespace ostravix
