// The commands with which the product family's clients list, read, change, delete and
// monitor stored analytics configurations, their status and their cameras. This server
// acts on none of them: it registers the classes so that frames bearing their names decode
// and encode like every other class of the family.
//
// Field-list classes travel as their fields in order (Booleans and enumerations as value
// names, records as nested blocks). The others write their own keys:
//
//   ...DataList                 "List" Bytes: the list's block, compressed
//   ...Configuration            "Data" Bytes (the record) | "RegistrationError" Integer;
//                               loading reads the result first, then "Data"
//   ...SetAnalyticsConfiguration "Data" Bytes (the record)
//   ...Status                   "StatusList" Bytes: the list's block, compressed
//   ...CameraList               "Cameras" Bytes: the list's block, compressed
//   ...CameraConnectionData     "Data" Bytes (the connection data's own codec)
//   ...RealTimeMonitorData...List "ObjectsList" / "CounterList" / "ZoneList" Bytes: the
//                               result list's block, not compressed
//   ...RealTimeMonitorDataEvent "EventType" Integer (1 to 36) | "Event" Bytes (its block)
//   ...NetworkNames             "Networks" Bytes: the string list's block, not compressed
//
// A compressed list that is absent or does not inflate loads as an empty list, and True.
// Compressed lists inflate under the capped DecompressBytes, so a peer's zlib bomb yields
// an empty list rather than a large allocation; every list count is bounded by its block.
#pragma once

#include <cstdint>
#include <memory>

#include "core/protocol/comm_command.h"
#include "core/serialization/serializable_lists.h"
#include "model/cameras/camera_connection_data.h"
#include "model/registration/registration_commands.h"
#include "model/registration/system_objects.h"
#include "model/users/user_data.h"
#include "server/configuration/analytics_configuration_data.h"
#include "server/results/analytics_counters.h"
#include "server/results/analytics_events.h"
#include "server/results/analytics_objects.h"
#include "server/results/analytics_zones.h"

namespace ostravix {

class TCommCommandGetAnalyticsConfigurationList : public TCommCommand {
  QRV_OBJECT(TCommCommandGetAnalyticsConfigurationList, TCommCommand,
             QRV_F(AllRecords));
  bool AllRecords = false;
};

// "List": the object descriptions, not compressed.
class TCommCommandAnalyticsConfigurationList : public TCommCommandObjectDescriptionList {
  QRV_OBJECT(TCommCommandAnalyticsConfigurationList, TCommCommandObjectDescriptionList);
};

class TCommCommandGetAnalyticsConfigurationDataList : public TCommCommand {
  QRV_OBJECT(TCommCommandGetAnalyticsConfigurationDataList, TCommCommand,
             QRV_F(AllRecords));
  bool AllRecords = false;
};

class TCommCommandAnalyticsConfigurationDataList : public TCommCommand {
  QRV_OBJECT(TCommCommandAnalyticsConfigurationDataList, TCommCommand,
             QRV_UNSUPPORTED_F(List));
  bool SaveParams(TCommParams& Params) const override;
  bool LoadParams(TCommParams& Params) override;

  TAnalyticsConfigurationDataList List;
};

class TCommCommandGetAnalyticsConfiguration : public TCommCommand {
  QRV_OBJECT(TCommCommandGetAnalyticsConfiguration, TCommCommand,
             QRV_F(Name),
             QRV_F(Admin));
  String Name;
  bool Admin = false;
};

// Saves "Data" then "RegistrationError" (Integer); loads "RegistrationError" first, which
// must be an Integer (absent or of another type: False, Data untouched), then "Data"
// (absent: empty), answering the record's load.
class TCommCommandAnalyticsConfiguration : public TCommCommandRegistrationResult {
  QRV_OBJECT(TCommCommandAnalyticsConfiguration, TCommCommandRegistrationResult,
             QRV_F(Data));
  bool SaveParams(TCommParams& Params) const override;
  bool LoadParams(TCommParams& Params) override;

  TAnalyticsConfigurationData Data;
};

class TCommCommandSetAnalyticsConfiguration : public TCommCommand {
  QRV_OBJECT(TCommCommandSetAnalyticsConfiguration, TCommCommand,
             QRV_F(Data));
  bool SaveParams(TCommParams& Params) const override;
  bool LoadParams(TCommParams& Params) override;

  TAnalyticsConfigurationData Data;
};

// "Configurations", "AnalyticsConfigurations" and "Selected" below hold names as one text
// whose inner form the peers agree on; nothing here builds or splits it.
class TCommCommandDelAnalyticsConfigurations : public TCommCommand {
  QRV_OBJECT(TCommCommandDelAnalyticsConfigurations, TCommCommand,
             QRV_F(Configurations));
  String Configurations;
};

// "RegistrationError" as its value name ("reNone").
class TCommCommandAnalyticsConfigurationOK : public TCommCommandRegistrationResult {
  QRV_OBJECT(TCommCommandAnalyticsConfigurationOK, TCommCommandRegistrationResult);
};

class TCommCommandSetAnalyticsConfigurationActive : public TCommCommand {
  QRV_OBJECT(TCommCommandSetAnalyticsConfigurationActive, TCommCommand,
             QRV_F(Active),
             QRV_F(Configurations));
  bool Active = false;
  String Configurations;
};

class TCommCommandSetAnalyticsConfigurationOperationScheduling : public TCommCommand {
  QRV_OBJECT(TCommCommandSetAnalyticsConfigurationOperationScheduling, TCommCommand,
             QRV_F(Configurations),
             QRV_F(Schedule));
  String Configurations;
  TBytes Schedule;
};

class TCommCommandSetAnalyticsConfigurationsOptions : public TCommCommand {
  QRV_OBJECT(TCommCommandSetAnalyticsConfigurationsOptions, TCommCommand,
             QRV_F(AnalyticsConfigurations),
             QRV_F(Data));
  String AnalyticsConfigurations;
  TAnalyticsConfigurationDataOptions Data;
};

class TCommCommandSetAnalyticsConfigurationsEvents : public TCommCommand {
  QRV_OBJECT(TCommCommandSetAnalyticsConfigurationsEvents, TCommCommand,
             QRV_F(AnalyticsConfigurations),
             QRV_F(Data));
  String AnalyticsConfigurations;
  TAnalyticsConfigurationDataEvents Data;
};

// Both enumerations by value name ("tdNegar", "soCamera"), not by keyword.
class TCommCommandSetAnalyticsConfigurationObjectsRights : public TCommCommand {
  QRV_OBJECT(TCommCommandSetAnalyticsConfigurationObjectsRights, TCommCommand,
             QRV_F(AnalyticsConfigurations),
             QRV_F(RegistrationAction),
             QRV_F(ObjectType),
             QRV_F(Selected));
  String AnalyticsConfigurations;
  TTipoAcaoUsers RegistrationAction = tdConceder;
  TSystemObjectType ObjectType = soUnknown;
  String Selected;
};

class TCommCommandGetAnalyticsConfigurationStatus : public TCommCommand {
  QRV_OBJECT(TCommCommandGetAnalyticsConfigurationStatus, TCommCommand);
};

class TCommCommandAnalyticsConfigurationStatus : public TCommCommand {
  QRV_OBJECT(TCommCommandAnalyticsConfigurationStatus, TCommCommand,
             QRV_UNSUPPORTED_F(StatusList));
  bool SaveParams(TCommParams& Params) const override;
  bool LoadParams(TCommParams& Params) override;

  TAnalyticsConfigurationStatusList StatusList;
};

class TCommCommandGetAnalyticsConfigurationCameraList : public TCommCommand {
  QRV_OBJECT(TCommCommandGetAnalyticsConfigurationCameraList, TCommCommand);
};

class TCommCommandAnalyticsConfigurationCameraList : public TCommCommand {
  QRV_OBJECT(TCommCommandAnalyticsConfigurationCameraList, TCommCommand,
             QRV_UNSUPPORTED_F(Cameras));
  bool SaveParams(TCommParams& Params) const override;
  bool LoadParams(TCommParams& Params) override;

  TAnalyticsConfigurationCameraList Cameras;
};

class TCommCommandGetAnalyticsConfigurationCameraConnectionData : public TCommCommand {
  QRV_OBJECT(TCommCommandGetAnalyticsConfigurationCameraConnectionData, TCommCommand,
             QRV_F(CameraName),
             QRV_F(MediaProfile));
  String CameraName;
  String MediaProfile;
};

// The camera's password travels inside "Data" as the peers read it; never log it.
class TCommCommandAnalyticsConfigurationCameraConnectionData : public TCommCommand {
  QRV_OBJECT(TCommCommandAnalyticsConfigurationCameraConnectionData, TCommCommand,
             QRV_UNSUPPORTED_F(Data));
  bool SaveParams(TCommParams& Params) const override;
  bool LoadParams(TCommParams& Params) override;

  TCameraConnectionData Data;
};

class TCommCommandSetAnalyticsConfigurationRealTimeMonitor : public TCommCommand {
  QRV_OBJECT(TCommCommandSetAnalyticsConfigurationRealTimeMonitor, TCommCommand,
             QRV_F(Name));
  String Name;
};

class TCommCommandSetAnalyticsConfigurationRealTimeMonitorResponse : public TCommCommand {
  QRV_OBJECT(TCommCommandSetAnalyticsConfigurationRealTimeMonitorResponse, TCommCommand,
             QRV_F(ResponseCode));
  TAnalyticsConfigurationRealTimeMonitorResponseCode ResponseCode = amrOk;
};

class TCommCommandAnalyticsConfigurationRealTimeMonitorDataObjectList : public TCommCommand {
  QRV_OBJECT(TCommCommandAnalyticsConfigurationRealTimeMonitorDataObjectList, TCommCommand,
             QRV_UNSUPPORTED_F(ObjectsList));
  bool SaveParams(TCommParams& Params) const override;
  bool LoadParams(TCommParams& Params) override;

  TAnalyticsObjectsList ObjectsList;
};

class TCommCommandAnalyticsConfigurationRealTimeMonitorDataCounterList : public TCommCommand {
  QRV_OBJECT(TCommCommandAnalyticsConfigurationRealTimeMonitorDataCounterList, TCommCommand,
             QRV_UNSUPPORTED_F(CounterList));
  bool SaveParams(TCommParams& Params) const override;
  bool LoadParams(TCommParams& Params) override;

  TAnalyticsCounterList CounterList;
};

class TCommCommandAnalyticsConfigurationRealTimeMonitorDataZoneList : public TCommCommand {
  QRV_OBJECT(TCommCommandAnalyticsConfigurationRealTimeMonitorDataZoneList, TCommCommand,
             QRV_UNSUPPORTED_F(ZoneList));
  bool SaveParams(TCommParams& Params) const override;
  bool LoadParams(TCommParams& Params) override;

  TAnalyticsZoneList ZoneList;
};

// Starts with no event.
class TCommCommandAnalyticsConfigurationRealTimeMonitorDataEvent : public TCommCommand {
  QRV_OBJECT(TCommCommandAnalyticsConfigurationRealTimeMonitorDataEvent, TCommCommand,
             QRV_UNSUPPORTED_F(Event));
  // "EventType" (the event's type id), then "Event" (its Serialize). False when no event
  // is held, nothing written.
  bool SaveParams(TCommParams& Params) const override;
  // "EventType" is required (absent or of another type: False, the event kept). The event
  // held is dropped and one made for the type id as read (CreateAnalyticsEventByType): none
  // for an id outside 1 to 36 ("Invalid event type": False, no event held). The answer is
  // then the event's Deserialize of "Event" (empty when absent).
  bool LoadParams(TCommParams& Params) override;

  std::unique_ptr<TAnalyticsEvent> Event;
};

class TCommCommandAnalyticsConfigurationSetCounter : public TCommCommand {
  QRV_OBJECT(TCommCommandAnalyticsConfigurationSetCounter, TCommCommand,
             QRV_F(Name),
             QRV_F(ID),
             QRV_F(Value));
  String Name;
  int32_t ID = 0;
  uint32_t Value = 0;  // an Integer with the same 32 bits on the wire
};

class TCommCommandGetAnalyticsNetworkNames : public TCommCommand {
  QRV_OBJECT(TCommCommandGetAnalyticsNetworkNames, TCommCommand);
};

class TCommCommandAnalyticsNetworkNames : public TCommCommand {
  QRV_OBJECT(TCommCommandAnalyticsNetworkNames, TCommCommand,
             QRV_UNSUPPORTED_F(Networks));
  bool SaveParams(TCommParams& Params) const override;
  bool LoadParams(TCommParams& Params) override;

  TSerializableStringList Networks;
};

class TCommCommandGetAnalyticsConfigurationOptions : public TCommCommand {
  QRV_OBJECT(TCommCommandGetAnalyticsConfigurationOptions, TCommCommand);
};

class TCommCommandSetAnalyticsConfigurationOptions : public TCommCommand {
  QRV_OBJECT(TCommCommandSetAnalyticsConfigurationOptions, TCommCommand,
             QRV_F(Data));
  TAnalyticsConfigurationOptions Data;
};

class TCommCommandAnalyticsConfigurationOptions : public TCommCommand {
  QRV_OBJECT(TCommCommandAnalyticsConfigurationOptions, TCommCommand,
             QRV_F(Data));
  TAnalyticsConfigurationOptions Data;
};

class TCommCommandAnalyticsConfigurationOptionsOK : public TCommCommand {
  QRV_OBJECT(TCommCommandAnalyticsConfigurationOptionsOK, TCommCommand);
};

// Registers the 33 classes above, in this order; the server's modules hand it to
// AddCommandRegistration. A second run fails at its first class.
void RegisterAnalyticsConfigurationCommands();

}  // namespace ostravix
