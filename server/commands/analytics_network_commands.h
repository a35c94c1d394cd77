// The command set of the analytics protocol: login and keep-alive, health and
// configuration for an administrator client, sessions, frames and results for the
// surveillance server. The classes that write their own keys are in
// analytics_payload_commands.h; every class below travels by field list, its own fields
// first, then the inherited "OK" of TCommCommandOK:
//
//   TCommCommandAnalyticsLoginRequired        NOnce, Version: String
//   TCommCommandAnalyticsLogin                Admin ("True"/"False"), Username, CNOnce, Auth,
//                                             Version: String
//   TCommCommandAnalyticsLoginResponse        Level ("aalControl"...), OK: String
//   ...Ping, ...Pong, ...GetServerHealth, ...GetServerConfig, ...ResetAdminPassword,
//   ...ClearSessions                          nothing
//   TCommCommandOstravixHealth                ServerHealth, ServerInfo: Bytes (field lists)
//   TCommCommandOstravixConfig                ServerConfig: Bytes; NetworkNames: String
//   TCommCommandAnalyticsSetServerConfig      ServerConfig: Bytes
//   ...SetServerConfigResponse, ...ResetAdminPasswordResponse, ...ClearSessionsResponse
//                                             OK: String
//   TCommCommandAnalyticsCreateSessionResponse Name, ResponseCode, SessionErrorCode: String
//   TCommCommandAnalyticsDeleteSession        Name: String
//   TCommCommandAnalyticsDeleteSessionResponse Name, OK: String
//   TCommCommandAnalyticsSessionReady         Name: String
//   TCommCommandAnalyticsSessionInputData     Name: String; Timestamp: Double; FrameType:
//                                             Integer; FrameData: Bytes
//   TCommCommandAnalyticsSessionInputDataResponse Name, ResponseCode, SessionErrorCode: String
//   TCommCommandAnalyticsSessionSetCounter    Name: String; ID, Value: Integer
#pragma once

#include <cstdint>
#include <utility>

#include "core/protocol/comm_command.h"
#include "core/serialization/payload_bytes.h"
#include "model/server/server_info.h"
#include "server/commands/analytics_payload_commands.h"
#include "server/commands/analytics_types.h"

namespace ostravix {

// Sent at once to a client that connects: its challenge and the server's version text.
class TCommCommandAnalyticsLoginRequired : public TCommCommand {
  QRV_OBJECT(TCommCommandAnalyticsLoginRequired, TCommCommand,
             QRV_F(NOnce),
             QRV_F(Version));
  TCommCommandAnalyticsLoginRequired() = default;
  TCommCommandAnalyticsLoginRequired(String NOnce, String Version)
      : NOnce(std::move(NOnce)), Version(std::move(Version)) {}

  String NOnce;
  String Version;
};

class TCommCommandAnalyticsLogin : public TCommCommand {
  QRV_OBJECT(TCommCommandAnalyticsLogin, TCommCommand,
             QRV_F(Admin),
             QRV_F(Username),
             QRV_F(CNOnce),
             QRV_F(Auth),
             QRV_F(Version));
  bool Admin = false;
  String Username;
  String CNOnce;  // the client's challenge
  String Auth;    // the answer hash
  String Version;
};

class TCommCommandAnalyticsLoginResponse : public TCommCommandOK {
  QRV_OBJECT(TCommCommandAnalyticsLoginResponse, TCommCommandOK,
             QRV_F(Level));
  TCommCommandAnalyticsLoginResponse() = default;
  TCommCommandAnalyticsLoginResponse(bool OK, TOstravixAuthenticationLevel Level)
      : TCommCommandOK(OK), Level(Level) {}

  TOstravixAuthenticationLevel Level = aalNone;
};

// The keep-alive, sent as a class alone (no parameter block).
class TCommCommandAnalyticsPing : public TCommCommand {
  QRV_OBJECT(TCommCommandAnalyticsPing, TCommCommand);
};

class TCommCommandAnalyticsPong : public TCommCommand {
  QRV_OBJECT(TCommCommandAnalyticsPong, TCommCommand);
};

class TCommCommandAnalyticsGetServerHealth : public TCommCommand {
  QRV_OBJECT(TCommCommandAnalyticsGetServerHealth, TCommCommand);
};

class TCommCommandOstravixHealth : public TCommCommand {
  QRV_OBJECT(TCommCommandOstravixHealth, TCommCommand,
             QRV_F(ServerHealth),
             QRV_F(ServerInfo));
  TCommCommandOstravixHealth() = default;
  TCommCommandOstravixHealth(const TOstravixHealth& ServerHealth, const TServerInfo& ServerInfo)
      : ServerHealth(ServerHealth), ServerInfo(ServerInfo) {}

  TOstravixHealth ServerHealth;
  TServerInfo ServerInfo;  // in its field-list form
};

class TCommCommandAnalyticsGetServerConfig : public TCommCommand {
  QRV_OBJECT(TCommCommandAnalyticsGetServerConfig, TCommCommand);
};

// The configuration answer never carries the administrator password: the sending
// constructor empties AdminPassword and clears SaveAdminPassword, and the empty field
// still travels, as peers expect it. A client that sends the configuration back without
// SaveAdminPassword keeps the stored password.
class TCommCommandOstravixConfig : public TCommCommand {
  QRV_OBJECT(TCommCommandOstravixConfig, TCommCommand,
             QRV_F(ServerConfig),
             QRV_F(NetworkNames));
  TCommCommandOstravixConfig() = default;
  TCommCommandOstravixConfig(const TOstravixConfig& ServerConfig, String NetworkNames);

  TOstravixConfig ServerConfig;
  String NetworkNames;  // the network names heard for the analytics service, comma-separated
};

class TCommCommandAnalyticsSetServerConfig : public TCommCommand {
  QRV_OBJECT(TCommCommandAnalyticsSetServerConfig, TCommCommand,
             QRV_F(ServerConfig));
  TOstravixConfig ServerConfig;
};

class TCommCommandAnalyticsSetServerConfigResponse : public TCommCommandOK {
  QRV_OBJECT(TCommCommandAnalyticsSetServerConfigResponse, TCommCommandOK);
  using TCommCommandOK::TCommCommandOK;
};

class TCommCommandAnalyticsResetAdminPassword : public TCommCommand {
  QRV_OBJECT(TCommCommandAnalyticsResetAdminPassword, TCommCommand);
};

class TCommCommandAnalyticsResetAdminPasswordResponse : public TCommCommandOK {
  QRV_OBJECT(TCommCommandAnalyticsResetAdminPasswordResponse, TCommCommandOK);
  using TCommCommandOK::TCommCommandOK;
};

class TCommCommandAnalyticsCreateSessionResponse : public TCommCommand {
  QRV_OBJECT(TCommCommandAnalyticsCreateSessionResponse, TCommCommand,
             QRV_F(Name),
             QRV_F(ResponseCode),
             QRV_F(SessionErrorCode));
  TCommCommandAnalyticsCreateSessionResponse() = default;
  TCommCommandAnalyticsCreateSessionResponse(String Name, TAnalyticsCreateSessionResponseCode ResponseCode,
                                             TAnalyticsSessionError SessionErrorCode)
      : Name(std::move(Name)), ResponseCode(ResponseCode), SessionErrorCode(SessionErrorCode) {}

  String Name;
  TAnalyticsCreateSessionResponseCode ResponseCode = crcOK;
  TAnalyticsSessionError SessionErrorCode = seOK;
};

class TCommCommandAnalyticsDeleteSession : public TCommCommand {
  QRV_OBJECT(TCommCommandAnalyticsDeleteSession, TCommCommand,
             QRV_F(Name));
  String Name;
};

class TCommCommandAnalyticsDeleteSessionResponse : public TCommCommandOK {
  QRV_OBJECT(TCommCommandAnalyticsDeleteSessionResponse, TCommCommandOK,
             QRV_F(Name));
  TCommCommandAnalyticsDeleteSessionResponse() = default;
  TCommCommandAnalyticsDeleteSessionResponse(String Name, bool OK) : TCommCommandOK(OK), Name(std::move(Name)) {}

  String Name;
};

class TCommCommandAnalyticsClearSessions : public TCommCommand {
  QRV_OBJECT(TCommCommandAnalyticsClearSessions, TCommCommand);
};

class TCommCommandAnalyticsClearSessionsResponse : public TCommCommandOK {
  QRV_OBJECT(TCommCommandAnalyticsClearSessionsResponse, TCommCommandOK);
  using TCommCommandOK::TCommCommandOK;
};

// Once per session, when its engine first reports that it is ready.
class TCommCommandAnalyticsSessionReady : public TCommCommand {
  QRV_OBJECT(TCommCommandAnalyticsSessionReady, TCommCommand,
             QRV_F(Name));
  TCommCommandAnalyticsSessionReady() = default;
  explicit TCommCommandAnalyticsSessionReady(String Name) : Name(std::move(Name)) {}

  String Name;
};

// One compressed frame for the named session. Loaded from a received frame, FrameData views
// the connection's receive buffer and is valid during the command's dispatch only: the
// session copies the bytes it keeps.
class TCommCommandAnalyticsSessionInputData : public TCommCommand {
  QRV_OBJECT(TCommCommandAnalyticsSessionInputData, TCommCommand,
             QRV_F(Name),
             QRV_F(Timestamp),
             QRV_F(FrameType),
             QRV_F(FrameData));
  String Name;
  TDateTime Timestamp;    // of the frame
  int32_t FrameType = 0;  // the frame type code
  TPayloadBytes FrameData;
};

class TCommCommandAnalyticsSessionInputDataResponse : public TCommCommand {
  QRV_OBJECT(TCommCommandAnalyticsSessionInputDataResponse, TCommCommand,
             QRV_F(Name),
             QRV_F(ResponseCode),
             QRV_F(SessionErrorCode));
  TCommCommandAnalyticsSessionInputDataResponse() = default;
  TCommCommandAnalyticsSessionInputDataResponse(String Name, TAnalyticsSessionError SessionErrorCode,
                                                TAnalyticsSessionInputDataResponseCode ResponseCode)
      : Name(std::move(Name)), ResponseCode(ResponseCode), SessionErrorCode(SessionErrorCode) {}

  String Name;
  TAnalyticsSessionInputDataResponseCode ResponseCode = sidOK;
  TAnalyticsSessionError SessionErrorCode = seOK;
};

class TCommCommandAnalyticsSessionSetCounter : public TCommCommand {
  QRV_OBJECT(TCommCommandAnalyticsSessionSetCounter, TCommCommand,
             QRV_F(Name),
             QRV_F(ID),
             QRV_F(Value));
  String Name;
  int32_t ID = 0;
  uint32_t Value = 0;  // the new count; an Integer with the same 32 bits on the wire
};

// Registers the 27 classes of the analytics protocol; the server's modules hand it to
// AddCommandRegistration. A second run fails at its first class.
void RegisterAnalyticsNetworkCommands();

}  // namespace ostravix
