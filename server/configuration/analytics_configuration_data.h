// The stored analytics configuration of the product family (which camera, which engine,
// where it is processed, when it is active, who may see it, what happens when the
// communication fails) and the records that travel beside it: the server-wide options, the
// running status of a configuration and the cameras offered for analytics. This server
// stores none of them; they travel in the configuration commands
// (analytics_configuration_commands.h).
//
// Every record travels by field list: one parameter per field in declaration order, nested
// records as nested blocks, Booleans and enumerations as their value names ("True",
// "apEdgeServer", "atVCA"). The event actions inside travel in their field-list form
// ("Actions", "Receivers"), not under the "EAC" key of the engines' records. ConfigData, the
// engine's configuration, is carried as opaque bytes.
//
// The edge server's record and the processing server's status are shared with the LPR
// configurations (model/devices/edge_server_data.h).
#pragma once

#include <cstdint>
#include <span>

#include "core/base/types.h"
#include "core/serialization/enum_names.h"
#include "core/serialization/record_serialization.h"
#include "core/serialization/serializable_lists.h"
#include "model/devices/edge_server_data.h"
#include "model/events/communication_events.h"
#include "server/engines/analytics_engine_configuration.h"

namespace ostravix {

// Where a configuration's analytics run.
QRV_ENUM(TAnalyticsProcessingType, uint8_t, apNone, apServer, apEdge, apEdgeServer);
QRV_ENUM(TAnalyticsActivationType, uint8_t, aaNone, aaContinuous, aaConditionalByPreset);
QRV_ENUM(TAnalyticsConfigurationRealTimeMonitorResponseCode, uint8_t, amrOk, amrNotFound, amrNoRights);

struct TAnalyticsConfigurationDataActivationByPreset {
  QRV_RECORD(TAnalyticsConfigurationDataActivationByPreset,
             QRV_F(Preset));
  int32_t Preset = 0;
  bool operator==(const TAnalyticsConfigurationDataActivationByPreset&) const = default;
};

struct TAnalyticsConfigurationDataActivation {
  QRV_RECORD(TAnalyticsConfigurationDataActivation,
             QRV_F(ActivationType),
             QRV_F(ActivationByPreset));
  TAnalyticsActivationType ActivationType = aaNone;
  TAnalyticsConfigurationDataActivationByPreset ActivationByPreset;
  bool operator==(const TAnalyticsConfigurationDataActivation&) const = default;
};

struct TAnalyticsConfigurationServerData {
  QRV_RECORD(TAnalyticsConfigurationServerData,
             QRV_F(MediaProfile),
             QRV_F(Network),
             QRV_F(UseSSL),
             QRV_F(Engine),
             QRV_F(Activation));
  String MediaProfile;
  String Network;  // the processing network's name
  bool UseSSL = false;
  TAnalyticsEngineType Engine = atNone;
  TAnalyticsConfigurationDataActivation Activation;
  bool operator==(const TAnalyticsConfigurationServerData&) const = default;
};

using TAnalyticsConfigurationEdgeServerData = TEdgeServerData;

struct TAnalyticsConfigurationDataOptions {
  QRV_RECORD(TAnalyticsConfigurationDataOptions,
             QRV_F(MetadataOffset));
  int32_t MetadataOffset = 0;
  bool operator==(const TAnalyticsConfigurationDataOptions&) const = default;
};

using TAnalyticsConfigurationDataEventsCommunicationFailure = TCommunicationFailureEvent;
using TAnalyticsConfigurationDataEventsCommunicationRestored = TCommunicationRestoredEvent;
using TAnalyticsConfigurationDataEventsCommunication = TCommunicationEvents;

struct TAnalyticsConfigurationDataEvents {
  QRV_RECORD(TAnalyticsConfigurationDataEvents,
             QRV_F(Communication));
  TAnalyticsConfigurationDataEventsCommunication Communication;
  bool operator==(const TAnalyticsConfigurationDataEvents&) const = default;
};

struct TAnalyticsConfigurationData {
  QRV_RECORD(TAnalyticsConfigurationData,
             QRV_F(Active),
             QRV_F(Name),
             QRV_F(Description),
             QRV_F(Camera),
             QRV_F(ProcessingType),
             QRV_F(ServerData),
             QRV_F(EdgeServerData),
             QRV_F(ConfigData),
             QRV_F(OperationSchedule),
             QRV_F(UserRights),
             QRV_F(UserGroupRights),
             QRV_F(Options),
             QRV_F(Events));
  bool Active = false;
  String Name;
  String Description;
  String Camera;  // the camera's name
  TAnalyticsProcessingType ProcessingType = apNone;
  TAnalyticsConfigurationServerData ServerData;
  TAnalyticsConfigurationEdgeServerData EdgeServerData;
  TBytes ConfigData;         // the engine's configuration, carried as it is
  TBytes OperationSchedule;  // carried as it is
  String UserRights;
  String UserGroupRights;
  TAnalyticsConfigurationDataOptions Options;
  TAnalyticsConfigurationDataEvents Events;
  bool operator==(const TAnalyticsConfigurationData&) const = default;

  TBytes Serialize() const { return SerializeRecord(*this); }
  // Reads as every field list does (core/serialization/field_codecs.h): bytes that are no
  // block read as an empty one, and a nested block that does not fully load does not fail
  // the record.
  bool Deserialize(std::span<const uint8_t> Data) { return DeserializeRecord(*this, Data); }
};

struct TAnalyticsConfigurationOptionsDatabase {
  QRV_RECORD(TAnalyticsConfigurationOptionsDatabase,
             QRV_F(ActivateRecordCleaner),
             QRV_F(RecordCleanerDays));
  bool ActivateRecordCleaner = false;
  int32_t RecordCleanerDays = 0;
  bool operator==(const TAnalyticsConfigurationOptionsDatabase&) const = default;
};

// The server-wide analytics options.
struct TAnalyticsConfigurationOptions {
  QRV_RECORD(TAnalyticsConfigurationOptions,
             QRV_F(Database));
  TAnalyticsConfigurationOptionsDatabase Database;
  bool operator==(const TAnalyticsConfigurationOptions&) const = default;
};

// The frame counts of the analytics server now processing a configuration.
using TOstravixStatus = TProcessingServerStatus;

// The running state of one configuration.
struct TAnalyticsConfigurationStatus {
  QRV_RECORD(TAnalyticsConfigurationStatus,
             QRV_F(Name),
             QRV_F(Camera),
             QRV_F(Description),
             QRV_F(MediaProfile),
             QRV_F(FPS),
             QRV_F(ActiveTime),
             QRV_F(InactiveTime),
             QRV_F(Working),
             QRV_F(Status),
             QRV_F(Address),
             QRV_F(ProcessingNetwork),
             QRV_F(LostFrames),
             QRV_F(CurrentServer));
  String Name;
  String Camera;
  String Description;
  String MediaProfile;
  int32_t FPS = 0;
  int64_t ActiveTime = 0;
  int64_t InactiveTime = 0;
  bool Working = false;
  String Status;
  String Address;
  String ProcessingNetwork;
  int32_t LostFrames = 0;
  TOstravixStatus CurrentServer;
  bool operator==(const TAnalyticsConfigurationStatus&) const = default;
};

// A camera offered for analytics.
struct TAnalyticsConfigurationCamera {
  QRV_RECORD(TAnalyticsConfigurationCamera,
             QRV_F(Camera),
             QRV_F(Model),
             QRV_F(Firmware),
             QRV_F(MediaProfiles),
             QRV_F(Presets));
  String Camera;
  String Model;
  String Firmware;
  String MediaProfiles;
  String Presets;
  bool operator==(const TAnalyticsConfigurationCamera&) const = default;
};

class TAnalyticsConfigurationDataList : public TSerializableSimpleDataList<TAnalyticsConfigurationData> {};
class TAnalyticsConfigurationStatusList : public TSerializableSimpleDataList<TAnalyticsConfigurationStatus> {};
class TAnalyticsConfigurationCameraList : public TSerializableSimpleDataList<TAnalyticsConfigurationCamera> {};

}  // namespace ostravix
