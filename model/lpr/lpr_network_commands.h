// The command set of the LPR processing server: a main server logs in, keeps the
// connection alive, reads the server's health and configuration, opens named recognition
// sessions, feeds them frames and receives the plates they read. This server registers the
// classes so that frames bearing their names decode and encode; nothing here answers them.
//
// Every class travels by field list (own fields first, then the inherited "OK" of
// TCommCommandOK) except the three that write their own keys:
//
//   TCommCommandLPRLoginRequired          NOnce, Version: String
//   TCommCommandLPRLogin                  Admin ("True"/"False"), Username, CNOnce, Auth,
//                                         Version: String
//   TCommCommandLPRLoginResponse          Level ("lalControl"...), OK: String
//   ...Ping, ...Pong, ...GetServerHealth, ...GetServerConfig, ...ResetAdminPassword,
//   ...ClearSessions                      nothing
//   TCommCommandLPRServerHealth           ServerHealth, ServerInfo: Bytes (field lists)
//   TCommCommandLPRServerConfig           ServerConfig: Bytes; NetworkNames: String
//   TCommCommandLPRSetServerConfig        ServerConfig: Bytes
//   ...SetServerConfigResponse, ...ResetAdminPasswordResponse, ...ClearSessionsResponse
//                                         OK: String
//   TCommCommandLPRCreateSession          explicit: "Name" String | "EngineType" Integer |
//                                         "Data" Bytes (the engine settings' block)
//   TCommCommandLPRCreateSessionResponse  Name, ResponseCode, SessionErrorCode: String
//   TCommCommandLPRDeleteSession, ...SessionReady, ...SessionRecognizeLicensePlate
//                                         Name: String
//   TCommCommandLPRDeleteSessionResponse  Name, OK: String
//   TCommCommandLPRSessionInputData       Name: String; Timestamp: Double; FrameType:
//                                         Integer; FrameData: Bytes
//   TCommCommandLPRSessionInputDataResponse Name, ResponseCode, SessionErrorCode: String
//   TCommCommandLPRSessionExternalSensorControl Name, Action: String
//   TCommCommandLPRSessionProcessSingleFrame Name, RequestID (36-character text): String;
//                                         Timestamp: Double; FrameType: Integer;
//                                         FrameData: Bytes
//   TCommCommandLPRLicensePlateData       explicit: "Name" String | "Data" Bytes (the plate)
//   TCommCommandLPRProcessSingleFrameResponse explicit: "Name" String | "RequestID" String |
//                                         "ErrorCode" Integer (ordinal) | "Data" Bytes
//                                         (the plate, only when there is one)
//
// Peers are bounded before these classes see them: the frame size caps every payload, the
// plate record checks its picture's header before sizing it.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "core/protocol/comm_command.h"
#include "core/serialization/payload_bytes.h"
#include "core/serialization/quid.h"
#include "model/lpr/lpr_engine_settings.h"
#include "model/lpr/lpr_license_plate_data.h"
#include "model/lpr/lpr_server_types.h"
#include "model/lpr/lpr_types.h"
#include "model/server/server_info.h"

namespace ostravix {

class TCommCommandLPRLoginRequired : public TCommCommand {
  QRV_OBJECT(TCommCommandLPRLoginRequired, TCommCommand,
             QRV_F(NOnce),
             QRV_F(Version));
  TCommCommandLPRLoginRequired() = default;
  TCommCommandLPRLoginRequired(String NOnce, String Version) : NOnce(std::move(NOnce)), Version(std::move(Version)) {}

  String NOnce;  // the server's challenge
  String Version;
};

class TCommCommandLPRLogin : public TCommCommand {
  QRV_OBJECT(TCommCommandLPRLogin, TCommCommand,
             QRV_F(Admin),
             QRV_F(Username),
             QRV_F(CNOnce),
             QRV_F(Auth),
             QRV_F(Version));
  TCommCommandLPRLogin() = default;
  TCommCommandLPRLogin(bool Admin, String Username, String CNOnce, String Auth, String Version)
      : Admin(Admin),
        Username(std::move(Username)),
        CNOnce(std::move(CNOnce)),
        Auth(std::move(Auth)),
        Version(std::move(Version)) {}

  bool Admin = false;
  String Username;
  String CNOnce;  // the client's challenge
  String Auth;    // the answer hash
  String Version;
};

class TCommCommandLPRLoginResponse : public TCommCommandOK {
  QRV_OBJECT(TCommCommandLPRLoginResponse, TCommCommandOK,
             QRV_F(Level));
  TCommCommandLPRLoginResponse() = default;
  TCommCommandLPRLoginResponse(TLPRServerAuthenticationLevel Level, bool OK) : TCommCommandOK(OK), Level(Level) {}

  TLPRServerAuthenticationLevel Level = lalNone;
};

class TCommCommandLPRPing : public TCommCommand {
  QRV_OBJECT(TCommCommandLPRPing, TCommCommand);
};

class TCommCommandLPRPong : public TCommCommand {
  QRV_OBJECT(TCommCommandLPRPong, TCommCommand);
};

class TCommCommandLPRGetServerHealth : public TCommCommand {
  QRV_OBJECT(TCommCommandLPRGetServerHealth, TCommCommand);
};

class TCommCommandLPRServerHealth : public TCommCommand {
  QRV_OBJECT(TCommCommandLPRServerHealth, TCommCommand,
             QRV_F(ServerHealth),
             QRV_F(ServerInfo));
  TCommCommandLPRServerHealth() = default;
  TCommCommandLPRServerHealth(const TLPRServerHealth& ServerHealth, const TServerInfo& ServerInfo)
      : ServerHealth(ServerHealth), ServerInfo(ServerInfo) {}

  TLPRServerHealth ServerHealth;
  TServerInfo ServerInfo;  // in its field-list form, not its own codec's
};

class TCommCommandLPRGetServerConfig : public TCommCommand {
  QRV_OBJECT(TCommCommandLPRGetServerConfig, TCommCommand);
};

class TCommCommandLPRServerConfig : public TCommCommand {
  QRV_OBJECT(TCommCommandLPRServerConfig, TCommCommand,
             QRV_F(ServerConfig),
             QRV_F(NetworkNames));
  TCommCommandLPRServerConfig() = default;
  TCommCommandLPRServerConfig(const TLPRServerConfig& ServerConfig, String NetworkNames)
      : ServerConfig(ServerConfig), NetworkNames(std::move(NetworkNames)) {}

  TLPRServerConfig ServerConfig;
  String NetworkNames;
};

class TCommCommandLPRSetServerConfig : public TCommCommand {
  QRV_OBJECT(TCommCommandLPRSetServerConfig, TCommCommand,
             QRV_F(ServerConfig));
  TCommCommandLPRSetServerConfig() = default;
  explicit TCommCommandLPRSetServerConfig(const TLPRServerConfig& ServerConfig) : ServerConfig(ServerConfig) {}

  TLPRServerConfig ServerConfig;
};

class TCommCommandLPRSetServerConfigResponse : public TCommCommandOK {
  QRV_OBJECT(TCommCommandLPRSetServerConfigResponse, TCommCommandOK);
  using TCommCommandOK::TCommCommandOK;
};

class TCommCommandLPRResetAdminPassword : public TCommCommand {
  QRV_OBJECT(TCommCommandLPRResetAdminPassword, TCommCommand);
};

class TCommCommandLPRResetAdminPasswordResponse : public TCommCommandOK {
  QRV_OBJECT(TCommCommandLPRResetAdminPasswordResponse, TCommCommandOK);
  using TCommCommandOK::TCommCommandOK;
};

class TCommCommandLPRCreateSession : public TCommCommand {
  QRV_OBJECT(TCommCommandLPRCreateSession, TCommCommand,
             QRV_F(Name),
             QRV_F(EngineType),
             QRV_UNSUPPORTED_F(Data));
  // Holds no settings: saving answers False until Data is set.
  TCommCommandLPRCreateSession() = default;
  TCommCommandLPRCreateSession(String Name, TLPREngineType EngineType, std::unique_ptr<TCustomLPRConfigurationData> Data)
      : Name(std::move(Name)), EngineType(EngineType), Data(std::move(Data)) {}

  // "Name", "EngineType", then "Data" (the settings' Serialize). False without settings,
  // after the first two.
  bool SaveParams(TCommParams& Params) const override;
  // "Name" and "EngineType" are required (absent or of another type: False, nothing else
  // changed). EngineType keeps the value's low byte; the settings held are replaced by a new
  // object for it (TCustomLPRConfigurationData::Create: any type without its own class
  // gives the base class), and the answer is that object's Deserialize of "Data" (empty
  // when absent). The object stays, loaded as far as it went.
  bool LoadParams(TCommParams& Params) override;

  String Name;
  TLPREngineType EngineType = lprNone;
  std::unique_ptr<TCustomLPRConfigurationData> Data;
};

class TCommCommandLPRCreateSessionResponse : public TCommCommand {
  QRV_OBJECT(TCommCommandLPRCreateSessionResponse, TCommCommand,
             QRV_F(Name),
             QRV_F(ResponseCode),
             QRV_F(SessionErrorCode));
  TCommCommandLPRCreateSessionResponse() = default;
  TCommCommandLPRCreateSessionResponse(String Name, TLPRCreateSessionResponseCode ResponseCode,
                                       TLPRSessionError SessionErrorCode)
      : Name(std::move(Name)), ResponseCode(ResponseCode), SessionErrorCode(SessionErrorCode) {}

  String Name;
  TLPRCreateSessionResponseCode ResponseCode = TLPRCreateSessionResponseCode::crcOK;
  TLPRSessionError SessionErrorCode = lsOK;
};

class TCommCommandLPRDeleteSession : public TCommCommand {
  QRV_OBJECT(TCommCommandLPRDeleteSession, TCommCommand,
             QRV_F(Name));
  TCommCommandLPRDeleteSession() = default;
  explicit TCommCommandLPRDeleteSession(String Name) : Name(std::move(Name)) {}

  String Name;
};

class TCommCommandLPRDeleteSessionResponse : public TCommCommandOK {
  QRV_OBJECT(TCommCommandLPRDeleteSessionResponse, TCommCommandOK,
             QRV_F(Name));
  TCommCommandLPRDeleteSessionResponse() = default;
  TCommCommandLPRDeleteSessionResponse(String Name, bool OK) : TCommCommandOK(OK), Name(std::move(Name)) {}

  String Name;
};

class TCommCommandLPRClearSessions : public TCommCommand {
  QRV_OBJECT(TCommCommandLPRClearSessions, TCommCommand);
};

class TCommCommandLPRClearSessionsResponse : public TCommCommandOK {
  QRV_OBJECT(TCommCommandLPRClearSessionsResponse, TCommCommandOK);
  using TCommCommandOK::TCommCommandOK;
};

class TCommCommandLPRSessionReady : public TCommCommand {
  QRV_OBJECT(TCommCommandLPRSessionReady, TCommCommand,
             QRV_F(Name));
  TCommCommandLPRSessionReady() = default;
  explicit TCommCommandLPRSessionReady(String Name) : Name(std::move(Name)) {}

  String Name;
};

// One compressed frame for the named session. Loaded from a received frame, FrameData views
// the block it was loaded from (see core/serialization/payload_bytes.h).
class TCommCommandLPRSessionInputData : public TCommCommand {
  QRV_OBJECT(TCommCommandLPRSessionInputData, TCommCommand,
             QRV_F(Name),
             QRV_F(Timestamp),
             QRV_F(FrameType),
             QRV_F(FrameData));
  TCommCommandLPRSessionInputData() = default;
  TCommCommandLPRSessionInputData(String Name, TDateTime Timestamp, int32_t FrameType, TPayloadBytes FrameData)
      : Name(std::move(Name)), Timestamp(Timestamp), FrameType(FrameType), FrameData(std::move(FrameData)) {}

  String Name;
  TDateTime Timestamp;    // of the frame
  int32_t FrameType = 0;  // the frame type code
  TPayloadBytes FrameData;
};

class TCommCommandLPRSessionInputDataResponse : public TCommCommand {
  QRV_OBJECT(TCommCommandLPRSessionInputDataResponse, TCommCommand,
             QRV_F(Name),
             QRV_F(ResponseCode),
             QRV_F(SessionErrorCode));
  TCommCommandLPRSessionInputDataResponse() = default;
  TCommCommandLPRSessionInputDataResponse(String Name, TLPRSessionInputDataResponseCode ResponseCode,
                                          TLPRSessionError SessionErrorCode)
      : Name(std::move(Name)), ResponseCode(ResponseCode), SessionErrorCode(SessionErrorCode) {}

  String Name;
  TLPRSessionInputDataResponseCode ResponseCode = TLPRSessionInputDataResponseCode::sidOK;
  TLPRSessionError SessionErrorCode = lsOK;
};

class TCommCommandLPRSessionRecognizeLicensePlate : public TCommCommand {
  QRV_OBJECT(TCommCommandLPRSessionRecognizeLicensePlate, TCommCommand,
             QRV_F(Name));
  TCommCommandLPRSessionRecognizeLicensePlate() = default;
  explicit TCommCommandLPRSessionRecognizeLicensePlate(String Name) : Name(std::move(Name)) {}

  String Name;
};

class TCommCommandLPRSessionExternalSensorControl : public TCommCommand {
  QRV_OBJECT(TCommCommandLPRSessionExternalSensorControl, TCommCommand,
             QRV_F(Name),
             QRV_F(Action));
  TCommCommandLPRSessionExternalSensorControl() = default;
  TCommCommandLPRSessionExternalSensorControl(String Name, TLPRExternalSensorAction Action)
      : Name(std::move(Name)), Action(Action) {}

  String Name;
  TLPRExternalSensorAction Action = lpesInstant;
};

// One frame to recognize at once; the answer carries the same RequestID.
class TCommCommandLPRSessionProcessSingleFrame : public TCommCommand {
  QRV_OBJECT(TCommCommandLPRSessionProcessSingleFrame, TCommCommand,
             QRV_F(Name),
             QRV_F(RequestID),
             QRV_F(Timestamp),
             QRV_F(FrameType),
             QRV_F(FrameData));
  TCommCommandLPRSessionProcessSingleFrame() = default;
  TCommCommandLPRSessionProcessSingleFrame(String Name, const TQUID& RequestID, TDateTime Timestamp, int32_t FrameType,
                                           TPayloadBytes FrameData)
      : Name(std::move(Name)),
        RequestID(RequestID),
        Timestamp(Timestamp),
        FrameType(FrameType),
        FrameData(std::move(FrameData)) {}

  String Name;
  TQUID RequestID;
  TDateTime Timestamp;
  int32_t FrameType = 0;
  TPayloadBytes FrameData;
};

class TCommCommandLPRLicensePlateData : public TCommCommand {
  QRV_OBJECT(TCommCommandLPRLicensePlateData, TCommCommand,
             QRV_F(Name),
             QRV_UNSUPPORTED_F(Data));
  // Holds no plate: saving answers False until Data is set.
  TCommCommandLPRLicensePlateData() = default;
  TCommCommandLPRLicensePlateData(String Name, std::unique_ptr<TLPRLicensePlateData> Data)
      : Name(std::move(Name)), Data(std::move(Data)) {}

  // "Name", then "Data" (the plate's Serialize). False without a plate, after "Name".
  bool SaveParams(TCommParams& Params) const override;
  // "Name" is required (absent or of another type: False, the plate kept). The plate held
  // is replaced by a new one, and the answer is its Deserialize of "Data" (empty when
  // absent); the plate stays, loaded as far as it went.
  bool LoadParams(TCommParams& Params) override;

  String Name;
  std::unique_ptr<TLPRLicensePlateData> Data;
};

class TCommCommandLPRProcessSingleFrameResponse : public TCommCommand {
  QRV_OBJECT(TCommCommandLPRProcessSingleFrameResponse, TCommCommand,
             QRV_F(Name),
             QRV_F(RequestID),
             QRV_F(ErrorCode),
             QRV_UNSUPPORTED_F(Data));
  TCommCommandLPRProcessSingleFrameResponse() = default;
  // Data may be empty: the frame held no plate.
  TCommCommandLPRProcessSingleFrameResponse(String Name, const TQUID& RequestID, TLPRSessionError ErrorCode,
                                            std::unique_ptr<TLPRLicensePlateData> Data)
      : Name(std::move(Name)), RequestID(RequestID), ErrorCode(ErrorCode), Data(std::move(Data)) {}

  // "Name", "RequestID" (its text), "ErrorCode" (Integer ordinal), and "Data" only when a
  // plate is held.
  bool SaveParams(TCommParams& Params) const override;
  // "Name", "ErrorCode" (its low byte kept) and "RequestID", in that order, are required
  // (absent or of another type: False, those read before kept). A RequestID text that is
  // no identifier keeps what could be read of it. The plate held is dropped; with "Data" a
  // new one is loaded from it and its answer is the load's, without "Data" none is held
  // and the answer is True.
  bool LoadParams(TCommParams& Params) override;

  String Name;
  TQUID RequestID;
  TLPRSessionError ErrorCode = lsOK;
  std::unique_ptr<TLPRLicensePlateData> Data;
};

// Registers the 27 classes above, in this order; the model's modules hand it to
// AddCommandRegistration. A second run fails at its first class.
void RegisterLPRNetworkCommands();

}  // namespace ostravix
