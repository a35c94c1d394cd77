// The stored plate-recognition configuration and the records that travel beside it (the
// server-wide options, the running status of a configuration, the cameras offered for
// recognition), all by field list: one parameter per field in declaration order, nested
// records as nested blocks, Booleans and enumerations as their value names ("True",
// "lpEdgeServer"), identifiers as their 36-character text. The event actions inside travel
// in their field-list form ("Actions", "Receivers").
//
// The save location is data only: nothing here opens it. The edge server's record is shared
// with the analytics configurations (devices/edge_server_data.h).
#pragma once

#include <cstdint>
#include <span>

#include "core/base/types.h"
#include "core/serialization/quid.h"
#include "core/serialization/record_serialization.h"
#include "core/serialization/serializable_lists.h"
#include "model/devices/edge_server_data.h"
#include "model/events/communication_events.h"
#include "model/lpr/lpr_types.h"

namespace ostravix {

struct TLPRConfigurationServerData {
  QRV_RECORD(TLPRConfigurationServerData,
             QRV_F(MediaProfile),
             QRV_F(Network),
             QRV_F(UseSSL),
             QRV_F(Engine));
  String MediaProfile;
  String Network;
  bool UseSSL = false;
  TLPREngineType Engine = lprNone;
  bool operator==(const TLPRConfigurationServerData&) const = default;
};

using TLPRConfigurationEdgeServerData = TEdgeServerData;

struct TLPRMiddlewareAction {
  QRV_RECORD(TLPRMiddlewareAction,
             QRV_F(Name),
             QRV_F(Active));
  String Name;
  bool Active = false;
  bool operator==(const TLPRMiddlewareAction&) const = default;
};

using TLPRConfigurationDataEventsCommunicationFailure = TCommunicationFailureEvent;
using TLPRConfigurationDataEventsCommunicationRestored = TCommunicationRestoredEvent;
using TLPRConfigurationDataEventsCommunication = TCommunicationEvents;

struct TLPRConfigurationDataEvents {
  QRV_RECORD(TLPRConfigurationDataEvents,
             QRV_F(Communication));
  TLPRConfigurationDataEventsCommunication Communication;
  bool operator==(const TLPRConfigurationDataEvents&) const = default;
};

struct TLPRConfigurationData {
  QRV_RECORD(TLPRConfigurationData,
             QRV_F(Active),
             QRV_F(Name),
             QRV_F(Description),
             QRV_F(Camera),
             QRV_F(ProcessingType),
             QRV_F(ServerData),
             QRV_F(EdgeServerData),
             QRV_F(EngineData),
             QRV_F(OperationSchedule),
             QRV_F(SurroundingCameras),
             QRV_F(UserRights),
             QRV_F(UserGroupRights),
             QRV_F(MiddlewareAction),
             QRV_F(Events));
  bool Active = false;
  String Name;
  String Description;
  String Camera;
  TLPRProcessingType ProcessingType = lpNone;
  TLPRConfigurationServerData ServerData;
  TLPRConfigurationEdgeServerData EdgeServerData;
  TBytes EngineData;         // the engine's settings block, carried as it is
  TBytes OperationSchedule;  // carried as it is
  String SurroundingCameras;
  String UserRights;
  String UserGroupRights;
  TLPRMiddlewareAction MiddlewareAction;
  TLPRConfigurationDataEvents Events;
  bool operator==(const TLPRConfigurationData&) const = default;

  TBytes Serialize() const { return SerializeRecord(*this); }
  // Reads as every field list does (core/serialization/field_codecs.h). A nested block
  // that does not fully load does not fail the record: False only when reading raised.
  bool Deserialize(std::span<const uint8_t> Data) { return DeserializeRecord(*this, Data); }
};

struct TLPRMiddlewareServer {
  QRV_RECORD(TLPRMiddlewareServer,
             QRV_F(Host),
             QRV_F(Port),
             QRV_F(Active));
  String Host;
  int32_t Port = 0;
  bool Active = false;
  bool operator==(const TLPRMiddlewareServer&) const = default;
};

// The server-wide plate-recognition options.
struct TLPRConfigurationOptions {
  QRV_RECORD(TLPRConfigurationOptions,
             QRV_F(SaveMode),
             QRV_F(SaveLocation),
             QRV_F(SaveSurroundingCameraImages),
             QRV_F(ActivateRecordCleaner),
             QRV_F(RecordCleanerDays),
             QRV_F(ResizeImages),
             QRV_F(ResizeImagesWidth),
             QRV_F(ResizeImagesHeight),
             QRV_F(ImageBuffer),
             QRV_F(MiddlewareConfig),
             QRV_F(SpeedMetric));
  TLPRConfigurationOptionSaveMode SaveMode = lsmDatabase;
  String SaveLocation;
  bool SaveSurroundingCameraImages = false;
  bool ActivateRecordCleaner = false;
  int32_t RecordCleanerDays = 0;
  bool ResizeImages = false;
  int32_t ResizeImagesWidth = 0;
  int32_t ResizeImagesHeight = 0;
  int32_t ImageBuffer = 0;
  TLPRMiddlewareServer MiddlewareConfig;
  TLPRSpeedMetric SpeedMetric = smKMh;
  bool operator==(const TLPRConfigurationOptions&) const = default;
};

using TLPRServerStatus = TProcessingServerStatus;

// The running state of one configuration.
struct TLPRConfigurationStatus {
  QRV_RECORD(TLPRConfigurationStatus,
             QRV_F(Name),
             QRV_F(Description),
             QRV_F(Camera),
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
  String Description;
  String Camera;
  String MediaProfile;
  int32_t FPS = 0;
  int64_t ActiveTime = 0;
  int64_t InactiveTime = 0;
  bool Working = false;
  String Status;
  String Address;
  String ProcessingNetwork;
  int32_t LostFrames = 0;
  TLPRServerStatus CurrentServer;
  bool operator==(const TLPRConfigurationStatus&) const = default;
};

// A camera offered for plate recognition.
struct TLPRConfigurationCamera {
  QRV_RECORD(TLPRConfigurationCamera,
             QRV_F(Camera),
             QRV_F(Model),
             QRV_F(Firmware),
             QRV_F(Group),
             QRV_F(MediaProfiles));
  String Camera;
  String Model;
  String Firmware;
  TQUID Group;
  String MediaProfiles;
  bool operator==(const TLPRConfigurationCamera&) const = default;
};

class TLPRConfigurationDataList : public TSerializableSimpleDataList<TLPRConfigurationData> {};
class TLPRConfigurationStatusList : public TSerializableSimpleDataList<TLPRConfigurationStatus> {};
class TLPRConfigurationCameraList : public TSerializableSimpleDataList<TLPRConfigurationCamera> {};

}  // namespace ostravix
