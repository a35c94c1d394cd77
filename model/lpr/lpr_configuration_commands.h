// The LPR commands about configurations: listing, reading, storing, deleting and switching
// them, their rights and schedules, their running status, the cameras they may use and how
// to reach one, real-time monitoring, the processing networks, the server-wide options and
// speed unit, and the communication events of a set of configurations. Registered so that
// frames bearing these names decode and encode; this server acts on none of them.
//
// Commands without a codec of their own travel by field list. Those with one write:
//
//   TCommCommandLPRConfigurationDataList   Bytes "List" (compressed configuration list)
//   TCommCommandLPRConfiguration           Bytes "Data" (the configuration's field-list
//                                          block) | Integer "RegistrationError"
//   TCommCommandSetLPRConfiguration        Bytes "Data" (the same block)
//   TCommCommandLPRConfigurationStatus     Bytes "StatusList" (compressed status list)
//   TCommCommandLPRConfigurationCameraList Bytes "Cameras" (compressed camera list) |
//                                          Bytes "Groups" (compressed group list)
//   TCommCommandLPRConfigurationCameraConnectionData  Bytes "Data" (the connection block)
//   TCommCommandLPRConfigurationRealTimeMonitorData   Bytes "Data" (the monitor record)
//   TCommCommandLPRNetworkNames            Bytes "Networks" (string list, not compressed)
//
// Their loads answer the load of what they carry; their saves answer False when writing
// raised, except the camera list's, which lets the exception pass. The name lists in
// String fields ("Configurations", "Selected") are opaque text: nothing here builds or
// splits them.
#pragma once

#include <cstdint>
#include <utility>

#include "core/protocol/comm_command.h"
#include "core/serialization/serializable_lists.h"
#include "model/cameras/camera_connection_data.h"
#include "model/lpr/lpr_configuration.h"
#include "model/lpr/lpr_realtime_monitor.h"
#include "model/lpr/lpr_types.h"
#include "model/registration/registration_commands.h"
#include "model/registration/system_objects.h"
#include "model/users/user_data.h"

namespace ostravix {

QRV_ENUM(TLPRConfigurationRealTimeMonitorResponseCode, uint8_t, lmrOk, lmrNotFound, lmrNoRights);

class TCommCommandGetLPRConfigurationList : public TCommCommand {
  QRV_OBJECT(TCommCommandGetLPRConfigurationList, TCommCommand,
             QRV_F(AllRecords));
  TCommCommandGetLPRConfigurationList() = default;
  explicit TCommCommandGetLPRConfigurationList(bool allRecords) : AllRecords(allRecords) {}
  bool AllRecords = false;
};

class TCommCommandLPRConfigurationList : public TCommCommandObjectDescriptionList {
  QRV_OBJECT(TCommCommandLPRConfigurationList, TCommCommandObjectDescriptionList);
};

class TCommCommandGetLPRConfigurationDataList : public TCommCommand {
  QRV_OBJECT(TCommCommandGetLPRConfigurationDataList, TCommCommand,
             QRV_F(AllRecords));
  TCommCommandGetLPRConfigurationDataList() = default;
  explicit TCommCommandGetLPRConfigurationDataList(bool allRecords) : AllRecords(allRecords) {}
  bool AllRecords = false;
};

class TCommCommandLPRConfigurationDataList : public TCommCommand {
  QRV_OBJECT(TCommCommandLPRConfigurationDataList, TCommCommand,
             QRV_UNSUPPORTED_F(List));
  TCommCommandLPRConfigurationDataList() = default;
  explicit TCommCommandLPRConfigurationDataList(const TLPRConfigurationDataList& list) : List(list) {}

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TLPRConfigurationDataList List;
};

class TCommCommandGetLPRConfiguration : public TCommCommand {
  QRV_OBJECT(TCommCommandGetLPRConfiguration, TCommCommand,
             QRV_F(Name),
             QRV_F(Admin));
  TCommCommandGetLPRConfiguration() = default;
  TCommCommandGetLPRConfiguration(String name, bool admin) : Name(std::move(name)), Admin(admin) {}
  String Name;
  bool Admin = false;
};

// Loading reads the Integer "RegistrationError" first and "Data" (absent: empty) only
// when that succeeded, answering the configuration's load.
class TCommCommandLPRConfiguration : public TCommCommandRegistrationResult {
  QRV_OBJECT(TCommCommandLPRConfiguration, TCommCommandRegistrationResult,
             QRV_F(Data));
  TCommCommandLPRConfiguration() = default;
  TCommCommandLPRConfiguration(const TLPRConfigurationData& data, TRegistrationError registrationError)
      : TCommCommandRegistrationResult(registrationError), Data(data) {}

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TLPRConfigurationData Data;
};

class TCommCommandSetLPRConfiguration : public TCommCommand {
  QRV_OBJECT(TCommCommandSetLPRConfiguration, TCommCommand,
             QRV_F(Data));
  TCommCommandSetLPRConfiguration() = default;
  explicit TCommCommandSetLPRConfiguration(const TLPRConfigurationData& data) : Data(data) {}

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TLPRConfigurationData Data;
};

class TCommCommandDelLPRConfigurations : public TCommCommand {
  QRV_OBJECT(TCommCommandDelLPRConfigurations, TCommCommand,
             QRV_F(Configurations));
  TCommCommandDelLPRConfigurations() = default;
  explicit TCommCommandDelLPRConfigurations(String configurations) : Configurations(std::move(configurations)) {}
  String Configurations;
};

// The base's field list: "RegistrationError" as the value's name ("reNone").
class TCommCommandLPRConfigurationOK : public TCommCommandRegistrationResult {
  QRV_OBJECT(TCommCommandLPRConfigurationOK, TCommCommandRegistrationResult);
  using TCommCommandRegistrationResult::TCommCommandRegistrationResult;
};

class TCommCommandSetLPRConfigurationActive : public TCommCommand {
  QRV_OBJECT(TCommCommandSetLPRConfigurationActive, TCommCommand,
             QRV_F(Active),
             QRV_F(Configurations));
  TCommCommandSetLPRConfigurationActive() = default;
  TCommCommandSetLPRConfigurationActive(bool active, String configurations)
      : Active(active), Configurations(std::move(configurations)) {}
  bool Active = false;
  String Configurations;
};

class TCommCommandSetLPRConfigurationOperationScheduling : public TCommCommand {
  QRV_OBJECT(TCommCommandSetLPRConfigurationOperationScheduling, TCommCommand,
             QRV_F(Configurations),
             QRV_F(Schedule));
  TCommCommandSetLPRConfigurationOperationScheduling() = default;
  TCommCommandSetLPRConfigurationOperationScheduling(String configurations, TBytes schedule)
      : Configurations(std::move(configurations)), Schedule(std::move(schedule)) {}
  String Configurations;
  TBytes Schedule;  // carried as it is
};

// The two enumerations travel as value names ("tdNegar", "soLPRConfiguration").
class TCommCommandSetLPRConfigurationObjectsRights : public TCommCommand {
  QRV_OBJECT(TCommCommandSetLPRConfigurationObjectsRights, TCommCommand,
             QRV_F(LPRConfigurations),
             QRV_F(RegistrationAction),
             QRV_F(ObjectType),
             QRV_F(Selected));
  TCommCommandSetLPRConfigurationObjectsRights() = default;
  TCommCommandSetLPRConfigurationObjectsRights(String lprConfigurations, TTipoAcaoUsers registrationAction,
                                               TSystemObjectType objectType, String selected)
      : LPRConfigurations(std::move(lprConfigurations)),
        RegistrationAction(registrationAction),
        ObjectType(objectType),
        Selected(std::move(selected)) {}
  String LPRConfigurations;
  TTipoAcaoUsers RegistrationAction = tdConceder;
  TSystemObjectType ObjectType = soUnknown;
  String Selected;
};

class TCommCommandGetLPRConfigurationStatus : public TCommCommand {
  QRV_OBJECT(TCommCommandGetLPRConfigurationStatus, TCommCommand);
};

class TCommCommandLPRConfigurationStatus : public TCommCommand {
  QRV_OBJECT(TCommCommandLPRConfigurationStatus, TCommCommand,
             QRV_UNSUPPORTED_F(StatusList));
  TCommCommandLPRConfigurationStatus() = default;
  explicit TCommCommandLPRConfigurationStatus(const TLPRConfigurationStatusList& statusList)
      : StatusList(statusList) {}

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TLPRConfigurationStatusList StatusList;
};

class TCommCommandGetLPRConfigurationCameraList : public TCommCommand {
  QRV_OBJECT(TCommCommandGetLPRConfigurationCameraList, TCommCommand);
};

// Loading reads "Groups" only when "Cameras" loaded.
class TCommCommandLPRConfigurationCameraList : public TCommCommand {
  QRV_OBJECT(TCommCommandLPRConfigurationCameraList, TCommCommand,
             QRV_UNSUPPORTED_F(Cameras),
             QRV_UNSUPPORTED_F(Groups));
  TCommCommandLPRConfigurationCameraList() = default;
  TCommCommandLPRConfigurationCameraList(const TLPRConfigurationCameraList& cameras,
                                         const TSystemObjectGroupDataList& groups)
      : Cameras(cameras), Groups(groups) {}

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TLPRConfigurationCameraList Cameras;
  TSystemObjectGroupDataList Groups;  // the camera groups
};

class TCommCommandGetLPRConfigurationCameraConnectionData : public TCommCommand {
  QRV_OBJECT(TCommCommandGetLPRConfigurationCameraConnectionData, TCommCommand,
             QRV_F(CameraName),
             QRV_F(MediaProfile));
  TCommCommandGetLPRConfigurationCameraConnectionData() = default;
  TCommCommandGetLPRConfigurationCameraConnectionData(String cameraName, String mediaProfile)
      : CameraName(std::move(cameraName)), MediaProfile(std::move(mediaProfile)) {}
  String CameraName;
  String MediaProfile;
};

// The camera's password travels inside "Data" as peers read it; keep it out of any log.
class TCommCommandLPRConfigurationCameraConnectionData : public TCommCommand {
  QRV_OBJECT(TCommCommandLPRConfigurationCameraConnectionData, TCommCommand,
             QRV_UNSUPPORTED_F(Data));
  TCommCommandLPRConfigurationCameraConnectionData() = default;
  explicit TCommCommandLPRConfigurationCameraConnectionData(const TCameraConnectionData& data) : Data(data) {}

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TCameraConnectionData Data;
};

class TCommCommandSetLPRConfigurationRealTimeMonitor : public TCommCommand {
  QRV_OBJECT(TCommCommandSetLPRConfigurationRealTimeMonitor, TCommCommand,
             QRV_F(Name));
  TCommCommandSetLPRConfigurationRealTimeMonitor() = default;
  explicit TCommCommandSetLPRConfigurationRealTimeMonitor(String name) : Name(std::move(name)) {}
  String Name;  // the configuration to monitor
};

class TCommCommandSetLPRConfigurationRealTimeMonitorResponse : public TCommCommand {
  QRV_OBJECT(TCommCommandSetLPRConfigurationRealTimeMonitorResponse, TCommCommand,
             QRV_F(ResponseCode));
  TCommCommandSetLPRConfigurationRealTimeMonitorResponse() = default;
  explicit TCommCommandSetLPRConfigurationRealTimeMonitorResponse(
      TLPRConfigurationRealTimeMonitorResponseCode responseCode)
      : ResponseCode(responseCode) {}
  TLPRConfigurationRealTimeMonitorResponseCode ResponseCode = lmrOk;
};

class TCommCommandLPRConfigurationRealTimeMonitorData : public TCommCommand {
  QRV_OBJECT(TCommCommandLPRConfigurationRealTimeMonitorData, TCommCommand,
             QRV_UNSUPPORTED_F(Data));
  TCommCommandLPRConfigurationRealTimeMonitorData() = default;
  explicit TCommCommandLPRConfigurationRealTimeMonitorData(const TLPRRealtimeMonitorData& data) : Data(data) {}

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TLPRRealtimeMonitorData Data;
};

class TCommCommandGetLPRNetworkNames : public TCommCommand {
  QRV_OBJECT(TCommCommandGetLPRNetworkNames, TCommCommand);
};

class TCommCommandLPRNetworkNames : public TCommCommand {
  QRV_OBJECT(TCommCommandLPRNetworkNames, TCommCommand,
             QRV_UNSUPPORTED_F(Networks));
  TCommCommandLPRNetworkNames() = default;
  explicit TCommCommandLPRNetworkNames(const TSerializableStringList& networks) : Networks(networks) {}

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TSerializableStringList Networks;
};

class TCommCommandSetLPRConfigurationOptions : public TCommCommand {
  QRV_OBJECT(TCommCommandSetLPRConfigurationOptions, TCommCommand,
             QRV_F(Data));
  TCommCommandSetLPRConfigurationOptions() = default;
  explicit TCommCommandSetLPRConfigurationOptions(const TLPRConfigurationOptions& data) : Data(data) {}
  TLPRConfigurationOptions Data;
};

class TCommCommandGetLPRConfigurationOptions : public TCommCommand {
  QRV_OBJECT(TCommCommandGetLPRConfigurationOptions, TCommCommand);
};

class TCommCommandLPRConfigurationOptions : public TCommCommand {
  QRV_OBJECT(TCommCommandLPRConfigurationOptions, TCommCommand,
             QRV_F(Data));
  TCommCommandLPRConfigurationOptions() = default;
  explicit TCommCommandLPRConfigurationOptions(const TLPRConfigurationOptions& data) : Data(data) {}
  TLPRConfigurationOptions Data;
};

class TCommCommandLPRConfigurationOptionsOK : public TCommCommand {
  QRV_OBJECT(TCommCommandLPRConfigurationOptionsOK, TCommCommand);
};

class TCommCommandServerLPRSpeedMetricConfig : public TCommCommand {
  QRV_OBJECT(TCommCommandServerLPRSpeedMetricConfig, TCommCommand,
             QRV_F(LPRSpeedMetric));
  TCommCommandServerLPRSpeedMetricConfig() = default;
  explicit TCommCommandServerLPRSpeedMetricConfig(TLPRSpeedMetric lprSpeedMetric) : LPRSpeedMetric(lprSpeedMetric) {}
  TLPRSpeedMetric LPRSpeedMetric = smKMh;
};

class TCommCommandSetLPRConfigurationsEvents : public TCommCommand {
  QRV_OBJECT(TCommCommandSetLPRConfigurationsEvents, TCommCommand,
             QRV_F(LPRConfigurations),
             QRV_F(Data));
  TCommCommandSetLPRConfigurationsEvents() = default;
  TCommCommandSetLPRConfigurationsEvents(String lprConfigurations, const TLPRConfigurationDataEvents& data)
      : LPRConfigurations(std::move(lprConfigurations)), Data(data) {}
  String LPRConfigurations;
  TLPRConfigurationDataEvents Data;
};

}  // namespace ostravix
