// TCameraData: a camera's configuration, a tree of sub-records that travels as one flat
// parameter block. Every sub-record writes its keys under the names above it run together
// ("General" "Connection" "Address" is the key GeneralConnectionAddress), in an order of its
// own that is not always the declaration order (camera_data.cpp lists it, with the modes
// that write each key and the value read when a key is missing). Three modes choose how
// much is written: everything (209 keys), what a live-view client needs (79), or only the
// image attributes and filters (16).
//
// Value forms: Booleans as Boolean, enumerations as Integer ordinals (the low byte read
// back, unchecked), the two identifiers as their 16 stored bytes, the coordinates as
// Single, the joystick scales as prefix + "Min"/"Max" Integers, the virtual ports and the
// event actions by their own key-writing codecs, always last in their sub-record.
//
// A new record is zero and empty: the defaults are what a read of a block without the keys
// gives. Every key is optional; only the joystick scales keep what they held when their
// keys are missing. The defaults of two bookmark descriptions and of the media profile
// names follow the active language.
//
// Secrets travel in clear because peers expect them so: General.Connection.Password (full
// mode) and Streaming.Visualization.Password (full and view). Nothing in this system stores
// or shows them; keep them out of any log or dump. Directories, IconFilename, PTZ.Driver and
// IO.Output.Scripts are carried only: nothing here opens, loads or runs them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/base/types.h"
#include "core/serialization/comm_params.h"
#include "core/serialization/common_types.h"
#include "core/serialization/lat_lng.h"
#include "core/serialization/quid.h"
#include "core/serialization/serializable_lists.h"
#include "model/cameras/camera_key_layout.h"
#include "model/cameras/camera_types.h"
#include "model/devices/virtual_io_data.h"
#include "model/events/communication_events.h"
#include "model/events/event_actions.h"

namespace ostravix {

struct TCameraDataGeneralConnection {
  QRV_KEY_PATH_RECORD(TCameraDataGeneralConnection);
  String Address;
  int32_t Port = 0;
  String Username;
  String Password;  // a secret
  bool UseSSL = false;
  int32_t Timeout = 0;
  TTransportType Transport = ttAuto;
};

struct TCameraDataGeneral {
  QRV_KEY_PATH_RECORD(TCameraDataGeneral);
  TQUID QUID;
  String Name;
  String Description;
  String Model;
  String Firmware;
  int32_t Channel = 0;
  TCameraDataGeneralConnection Connection;
  String Shortcut;
  TLatLngValue Latitude;
  TLatLngValue Longitude;
  String Memo;
  String Directory;
  bool Activate = false;
  TQUID Group;
};

struct TCameraDataMotionDetectionProfileData {
  QRV_KEY_PATH_RECORD(TCameraDataMotionDetectionProfileData);
  bool UseProfile = false;
  String Profile;
};

struct TCameraDataMotionDetectionSensorData {
  QRV_KEY_PATH_RECORD(TCameraDataMotionDetectionSensorData);
  String Area;
  TTipoDeteccaoMovimento DetectionType = tdmNone;
  int32_t Sensitivity = 0;
};

struct TCameraDataMotionDetectionAutoDisablePTZData {
  QRV_KEY_PATH_RECORD(TCameraDataMotionDetectionAutoDisablePTZData);
  bool DisableOnPTZOperation = false;
  bool DisableOnPTZPreset = false;
  int32_t HoldoffTime = 0;
};

struct TCameraDataMotionDetectionAutoDisableData {
  QRV_KEY_PATH_RECORD(TCameraDataMotionDetectionAutoDisableData);
  TCameraDataMotionDetectionAutoDisablePTZData PTZ;
};

struct TCameraDataMotionDetection {
  QRV_KEY_PATH_RECORD(TCameraDataMotionDetection);
  TMotionDetectionType DetectionType = mdSoftware;
  bool UseIFrameOnly = false;
  TCameraDataMotionDetectionProfileData Profile;
  TCameraDataMotionDetectionSensorData Sensor;
  TCameraDataMotionDetectionAutoDisableData AutoDisable;
  int32_t EndInterval = 0;
};

struct TCameraDataAudioInput {
  QRV_KEY_PATH_RECORD(TCameraDataAudioInput);
  bool Activate = false;
};

struct TCameraDataAudioOutput {
  QRV_KEY_PATH_RECORD(TCameraDataAudioOutput);
  bool Activate = false;
};

struct TCameraDataAudio {
  QRV_KEY_PATH_RECORD(TCameraDataAudio);
  TCameraDataAudioInput Input;
  TCameraDataAudioOutput Output;
};

struct TCameraDataImageAttributes {
  QRV_KEY_PATH_RECORD(TCameraDataImageAttributes);
  int32_t Red = 0;
  int32_t Green = 0;
  int32_t Blue = 0;
  int32_t Contrast = 0;
  int32_t Brightness = 0;
  int32_t Saturation = 0;
};

struct TCameraDataImageFiltersCrop {
  QRV_KEY_PATH_RECORD(TCameraDataImageFiltersCrop);
  bool Activate = false;
  bool BilinearStretch = false;
  TBytes Data;
};

struct TCameraDataImageFilters {
  QRV_KEY_PATH_RECORD(TCameraDataImageFilters);
  bool Flip = false;
  bool Flop = false;
  bool Grayscale = false;
  bool Invert = false;
  bool Sharpen = false;
  int32_t SharpenFactor = 0;
  bool Deinterlacing = false;
  TCameraDataImageFiltersCrop Crop;
};

struct TCameraDataImage {
  QRV_KEY_PATH_RECORD(TCameraDataImage);
  TCameraDataImageAttributes Attributes;
  TCameraDataImageFilters Filters;
};

struct TCameraDataLens {
  QRV_KEY_PATH_RECORD(TCameraDataLens);
  TCameraLensType LensType = ltNormal;
  TBytes LensData;  // key "Data"
};

struct TCameraDataStreamingRecordingProfileChangeOnEvent {
  QRV_KEY_PATH_RECORD(TCameraDataStreamingRecordingProfileChangeOnEvent);
  bool Active = false;
  String StartEvents;
  String EndEvents;
};

struct TCameraDataStreamingRecordingProfileChangeBookmark {
  QRV_KEY_PATH_RECORD(TCameraDataStreamingRecordingProfileChangeBookmark);
  bool Activate = false;
  int32_t Color = 0;  // a Windows colour value
  String Description;
};

struct TCameraDataStreamingRecordingProfileChange {
  QRV_KEY_PATH_RECORD(TCameraDataStreamingRecordingProfileChange);
  bool ChangeOnMotion = false;
  TCameraDataStreamingRecordingProfileChangeOnEvent ChangeOnEvent;
  String MediaProfile;
  TCameraDataStreamingRecordingProfileChangeBookmark Bookmark;
};

struct TCameraDataStreamingRecordingSnapshotBuffer {
  QRV_KEY_PATH_RECORD(TCameraDataStreamingRecordingSnapshotBuffer);
  bool Activate = false;
  int32_t Size = 0;
};

struct TCameraDataStreamingRecording {
  QRV_KEY_PATH_RECORD(TCameraDataStreamingRecording);
  String MediaProfile;
  TCameraDataStreamingRecordingProfileChange ProfileChange;
  TCameraDataStreamingRecordingSnapshotBuffer SnapshotBuffer;
};

struct TCameraDataStreamingVisualizationSelection {
  QRV_KEY_PATH_RECORD(TCameraDataStreamingVisualizationSelection);
  bool Active = false;
  String ChangeMediaProfile;
};

struct TCameraDataStreamingVisualization {
  QRV_KEY_PATH_RECORD(TCameraDataStreamingVisualization);
  String InternalAddress;
  int32_t InternalPort = 0;
  String ExternalAddress;
  int32_t ExternalPort = 0;
  String Username;
  String Password;  // a secret
  int32_t Timeout = 0;
  String MediaProfile;
  String MobileMediaProfile;
  TCameraDataStreamingVisualizationSelection CameraSelection;
  bool Relay = false;
};

struct TCameraDataStreaming {
  QRV_KEY_PATH_RECORD(TCameraDataStreaming);
  String MediaProfiles;  // a profile-list text (model/server/media_profiles.h)
  TCameraDataStreamingRecording Recording;
  TCameraDataStreamingVisualization Visualization;
};

struct TCameraDataRecordingConfigurationScheduling {
  QRV_KEY_PATH_RECORD(TCameraDataRecordingConfigurationScheduling);
  TBytes Schedule;
  String InitialEvents;
  String FinalEvents;
};

struct TCameraDataRecordingConfiguration {
  QRV_KEY_PATH_RECORD(TCameraDataRecordingConfiguration);
  TRecordingType RecordingType = rtUnknown;
  int32_t RecordingDays = 0;
  bool KeepConnectionOpen = false;
  int32_t BufferPre = 0;
  int32_t BufferPos = 0;
  TCameraDataRecordingConfigurationScheduling Scheduling;
};

struct TCameraDataRecordingEdgeBookmark {
  QRV_KEY_PATH_RECORD(TCameraDataRecordingEdgeBookmark);
  bool Activate = false;
  int32_t Color = 0;  // a Windows colour value
  String Description;
};

struct TCameraDataRecordingEdgeSelfHealing {
  QRV_KEY_PATH_RECORD(TCameraDataRecordingEdgeSelfHealing);
  bool Activate = false;
};

struct TCameraDataRecordingEdge {
  QRV_KEY_PATH_RECORD(TCameraDataRecordingEdge);
  bool Activate = false;
  TCameraDataRecordingEdgeSelfHealing SelfHealing;
  TCameraDataRecordingEdgeBookmark Bookmark;
};

struct TCameraDataRecordingArchiving {
  QRV_KEY_PATH_RECORD(TCameraDataRecordingArchiving);
  bool Activate = false;
  String Directory;
  bool WipeRecordings = false;
  int32_t WipeRecordingsDays = 0;
  int32_t SyncDays = 0;
  TBytes OperationSchedule;
  bool ArchivingErrorAlert = false;
  bool ArchivingCompleteAlert = false;
  String AlertGroup;
};

struct TCameraDataRecordingMetadata {
  QRV_KEY_PATH_RECORD(TCameraDataRecordingMetadata);
  bool Activate = false;
  TCameraMetadataType MetadataType = cmNone;
  String SourceObject;
};

struct TCameraDataRecording {
  QRV_KEY_PATH_RECORD(TCameraDataRecording);
  TCameraDataRecordingConfiguration Config;
  TCameraDataRecordingEdge Edge;
  TCameraDataRecordingArchiving Archiving;
  TCameraDataRecordingMetadata Metadata;
};

// Written in the full mode only, whatever mode is asked.
struct TCameraDataRightsData {
  String Users;
  String UserGroups;

  void SaveParams(TCommParams& Params, std::string Prefix) const;
  void ReadParams(TCommParams& Params, std::string Prefix);
  bool operator==(const TCameraDataRightsData&) const = default;
};

struct TCameraDataRightsAudio {
  QRV_KEY_PATH_RECORD(TCameraDataRightsAudio);
  TCameraDataRightsData Listen;
  TCameraDataRightsData Speak;
};

struct TCameraDataRights {
  QRV_KEY_PATH_RECORD(TCameraDataRights);
  TCameraDataRightsData Playback;
  TCameraDataRightsData LiveView;
  TCameraDataRightsData PTZ;
  TCameraDataRightsAudio Audio;
};

struct TCameraDataPTZOperationSchedule {
  QRV_KEY_PATH_RECORD(TCameraDataPTZOperationSchedule);
  TBytes Schedule;
  String ExcludedUserGroups;
  String ExcludedUsers;
};

struct TCameraDataPTZUsageData {
  QRV_KEY_PATH_RECORD(TCameraDataPTZUsageData);
  int32_t UsageTime = 0;
  bool KeepLastUser = false;
};

struct TCameraDataPTZLockData {
  QRV_KEY_PATH_RECORD(TCameraDataPTZLockData);
  bool UnlockTimer = false;
  int32_t UnlockTime = 0;
  bool UnlockOnDeselect = false;
};

struct TCameraDataPTZPatrolData {
  QRV_KEY_PATH_RECORD(TCameraDataPTZPatrolData);
  bool Active = false;
  bool ResumeAfterTime = false;
  int32_t ResumeAfterTimeInt = 0;
  bool ResumeOnExit = false;
  bool AllowStop = false;
  TBytes Schedule;
  TBytes Schemes;
};

struct TCameraDataPTZAuxiliaryData {
  QRV_KEY_PATH_RECORD(TCameraDataPTZAuxiliaryData);
  TBytes List;
};

// The scales keep their values when their keys are missing.
struct TCameraDataPTZJoystickAdjust {
  QRV_KEY_PATH_RECORD(TCameraDataPTZJoystickAdjust);
  int32_t Delay = 0;
  TScale PanScale;
  TScale TiltScale;
  TScale ZoomScale;
  TScale FocusScale;
  TScale IrisScale;
};

// Also part of the camera connection data (camera_connection_data.h), under "PTZ".
struct TCameraDataPTZ {
  QRV_KEY_PATH_RECORD(TCameraDataPTZ);
  bool Activate = false;
  TPTZType PTZType = ptzUnknown;
  String Driver;  // a driver's name, never loaded here
  int32_t ID485 = 0;
  int32_t COMPort = 0;
  String Presets;
  int32_t Home = 0;
  TCameraDataPTZOperationSchedule OperationSchedule;
  TCameraDataPTZUsageData Usage;
  TCameraDataPTZLockData Lock;
  TCameraDataPTZPatrolData Patrol;
  TCameraDataPTZAuxiliaryData Auxiliary;
  TCameraDataPTZJoystickAdjust Joystick;
};

struct TCameraDataIOInput {
  QRV_KEY_PATH_RECORD(TCameraDataIOInput);
  String InputEvents;
  int32_t PoolingInterval = 0;
  int32_t Timeout = 0;
  TBytes Scheduling;
};

struct TCameraDataIOOutput {
  QRV_KEY_PATH_RECORD(TCameraDataIOOutput);
  String Scripts;  // carried only, never run
};

struct TCameraDataIO {
  QRV_KEY_PATH_RECORD(TCameraDataIO);
  TCameraDataIOInput Input;
  TCameraDataIOOutput Output;
  TVirtualIOData VPorts;
};

// The communication events every device family carries (model/events/communication_events.h);
// here they travel under key paths, written by the layouts of camera_data.cpp.
using TCameraDataEventsCommunicationFailure = TCommunicationFailureEvent;
using TCameraDataEventsCommunicationRestore = TCommunicationRestoredEvent;
using TCameraDataEventsCommunication = TCommunicationEvents;

struct TCameraDataEventsRecordingError {
  QRV_KEY_PATH_RECORD(TCameraDataEventsRecordingError);
  bool Activate = false;
  int32_t RearmTime = 0;
  TEventActions EventActions;
};

struct TCameraDataEventsRecordingRestored {
  QRV_KEY_PATH_RECORD(TCameraDataEventsRecordingRestored);
  bool Activate = false;
  TEventActions EventActions;
};

struct TCameraDataEventsRecording {
  QRV_KEY_PATH_RECORD(TCameraDataEventsRecording);
  TCameraDataEventsRecordingError Failure;
  TCameraDataEventsRecordingRestored Restored;
};

struct TCameraDataEventsMotionDetection {
  QRV_KEY_PATH_RECORD(TCameraDataEventsMotionDetection);
  bool Activate = false;
  int32_t RearmTime = 0;
  int32_t RearmTimeEmail = 0;
  TEventActions EventActions;
  TBytes Scheduling;
};

struct TCameraDataEventsAudioDetectionData {
  QRV_KEY_PATH_RECORD(TCameraDataEventsAudioDetectionData);
  bool Activate = false;
  int32_t Threshold = 0;
  double DetectionTime = 0;
  TBytes Scheduling;
  TEventActions EventActions;
};

struct TCameraDataEventsAudioDetection {
  QRV_KEY_PATH_RECORD(TCameraDataEventsAudioDetection);
  TCameraDataEventsAudioDetectionData High;
  TCameraDataEventsAudioDetectionData Low;
};

struct TCameraDataEventsDeviceEvents {
  QRV_KEY_PATH_RECORD(TCameraDataEventsDeviceEvents);
  bool Activate = false;
  TBytes Events;
};

struct TCameraDataEvents {
  QRV_KEY_PATH_RECORD(TCameraDataEvents);
  TCameraDataEventsCommunication Communication;
  TCameraDataEventsRecording Recording;
  TCameraDataEventsMotionDetection MotionDetection;
  TCameraDataEventsAudioDetection AudioDetection;
  TCameraDataEventsDeviceEvents DeviceEvents;
  // The manual-event text, compressed (model/devices/manual_events.h). The full mode sends
  // it as stored, the view mode MakeLiveViewManualEvents instead.
  String ManualEvents;

  // The events' names and descriptions only, as an uncompressed field string: "CO:<n>",
  // then per event k from 1 "EV<k>:" + the field string of "NO:<name>" and "DE:<description>".
  // Built from whatever events the stored text reads to, even when its read fails.
  String MakeLiveViewManualEvents() const;
};

struct TCameraDataPrivacyMask {
  QRV_KEY_PATH_RECORD(TCameraDataPrivacyMask);
  String Mask;
  TCameraPrivacyMaskType MaskType = pmOpaque;
  int32_t BlurFactor = 0;
  String Users;
  String UserGroups;
};

struct TCameraDataPrivacyMode {
  QRV_KEY_PATH_RECORD(TCameraDataPrivacyMode);
  TCameraPrivacyModeLogic Logic = cpBlock;
  bool AutoDeactivate = false;
  int32_t AutoDeactivateTime = 0;
  bool AutoOperationOnPTZUsage = false;
  bool AutoOperationOnPTZPatrol = false;
  String UserGroups;
  String Users;
};

struct TCameraDataPrivacy {
  QRV_KEY_PATH_RECORD(TCameraDataPrivacy);
  TCameraDataPrivacyMask PrivacyMask;
  TCameraDataPrivacyMode PrivacyMode;
};

struct TCameraDataObjectLinks {
  QRV_KEY_PATH_RECORD(TCameraDataObjectLinks);
  TBytes ObjectLinks;
};

struct TCameraDataOperationalMaps {
  QRV_KEY_PATH_RECORD(TCameraDataOperationalMaps);
  String IconFilename;  // a file name carried only, never opened here
};

struct TCameraData {
  QRV_KEY_PATH_RECORD(TCameraData);
  TCameraDataGeneral General;
  TCameraDataMotionDetection MotionDetection;
  TCameraDataAudio Audio;
  TCameraDataImage Image;
  TCameraDataLens Lens;
  TCameraDataStreaming Streaming;
  TCameraDataRecording Recording;
  TCameraDataRights Rights;
  TCameraDataPTZ PTZ;
  TCameraDataIO IO;
  TCameraDataEvents Events;
  TCameraDataPrivacy Privacy;
  TCameraDataObjectLinks ObjectLinks;
  TCameraDataOperationalMaps OperationalMaps;

  // A fresh block of the keys Mode writes. An exception passes to the caller.
  TBytes Serialize(TCameraDataSerializationMode Mode) const;
  // Reads every key of the block; bytes that do not parse read as an empty block. False
  // only when reading raised (a block holding two names equal ignoring case).
  bool Deserialize(std::span<const uint8_t> Data);
};

using TCameraDataArray = std::vector<TCameraData>;

// Items travel as full-mode camera blocks. Not sorted unless asked (it keeps the sender's
// order); sorted, by General.Name ignoring case (CompareTextLocale).
class TCameraDataList : public TSerializableSimpleDataList<TCameraData> {
public:
  int Compare(const TCameraData& a, const TCameraData& b) const override;
  TBytes SerializeItem(const TCameraData& value) const override { return value.Serialize(cdsFull); }
  bool DeserializeItem(TCameraData& value, std::span<const uint8_t> data) override { return value.Deserialize(data); }
};

}  // namespace ostravix
