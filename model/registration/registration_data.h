// What registration commands carry beside their own data: the outcome code of an add,
// change or delete, and the object-description and object-status lines of a listing,
// each description with its extra display columns.
//
// Records travel by field list (core/serialization/record_serialization.h), so field and
// value names are wire names: the column kinds keep their spelling, misspellings included
// ("rcRecordingMediaPofile", "rcWrittingToDisk"). Each list is "CO" plus one "REC<i>" per
// item holding the item's field-list block.
#pragma once

#include <cstdint>

#include "core/base/types.h"
#include "core/serialization/enum_names.h"
#include "core/serialization/quid.h"
#include "core/serialization/record_serialization.h"
#include "core/serialization/serializable_lists.h"

namespace ostravix {

QRV_ENUM(TRegistrationError, uint8_t, reNone, reObjectAlreadyExists, reObjectNotFound, reErrorReadingObjectData,
         reErrorWritingObjectData, reErrorSendingObjectData, reErrorAddingObject, reErrorModifyingObject,
         reErrorDeletingObject, reErrorSavingObject, reNoRights);

// Scoped: some kinds (rcBitrate) are also names of the encoders' rate-control modes.
QRV_ENUM_CLASS(TRegistrationExtendedColumnType, uint8_t,
               rcNone, rcQUID, rcName, rcDescription, rcModel, rcFirmware, rcChannel, rcAddress, rcPort, rcHTTPPort,
               rcTimeout, rcGroup, rcTransport, rcVisualizationTimeout, rcUsername, rcShortcut, rcLatitude,
               rcLongitude, rcRecordingPath, rcActivated, rcRecordingMediaPofile, rcLiveViewMediaProfile,
               rcMobileMediaProfile, rcRecordingType, rcRecordingDays, rcRecordingPreBuffer, rcRecordingPostBuffer,
               rcRecordingSnapshotBuffer, rcEdgeRecordingOnFailure, rcRecordingMetadataActive,
               rcRecordingMetadataMetadataType, rcRecordingMetadataSourceObject, rcArchivingActive, rcArchivingPath,
               rcArchivingDays, rcEventCommunicationFailure, rcEventCommunicationRestored, rcEventRecordingError,
               rcEventRecordingRestored, rcEventMotionDetection, rcEventAudioHigh, rcEventAudioLow, rcPrivacyMask,
               rcMotionDetectionType, rcMotionUseIFrameOnly, rcMotionCustomMediaProfile, rcMotionAutoDisableOnPTZ,
               rcMotionDetectionEndInterval, rcRelay, rcAlarmInputCount, rcAlarmOutputCount, rcContactName, rcPhone,
               rcCompanyName, rcEmail, rcStartDate, rcSchedule, rcType, rcUserBlockOnInvalidAuthentication,
               rcUserBlocked, rcUserCanChangePassword, rcExpiration, rcUserAuthenticationMethod,
               rcUserOTPAuthentication, rcUserInactivityLogout, rcUserForceLanguage, rcUserPolicyPTZPriority,
               rcUserPolicyLimitSimultaneosCameraView, rcUserPolicyRestrictMediaPlayback,
               rcUserPolicyForceEncryptedExporting, rcUserPolicyUserAccessLimit, rcUserPolicyIgnoreGroupPolicy,
               rcCamera, rcProcessing, rcMediaProfile, rcProcessNetwork, rcUseSSL, rcEngine,
               rcAnalyticsActivationType, rcOwner, rcRemarks, rcLPRSensorType, rcLPRImageResize, rcLPRImageCrop,
               rcLPRCharMask, rcLPRCharMaskDiscard, rcLPRCharMin, rcLPRCharMax,
               rcLPRTriggerNotRecognizedLicensePlates, rcLPRTriggerRepeatedLicensePlates, rcURL, rcRadius, rcStatus,
               rcFPS, rcWorking, rcActiveTime, rcInactiveTime, rcLostFrames, rcServerAddress, rcServerLostFrames,
               rcServerIgnoredFrames, rcServerProcessedFrames, rcServerErrorFrames, rcRecording,
               rcRecordedVideoFrames, rcRecordedAudioFrames, rcRecordedBytes, rcConfiguredToRecord, rcWrittingToDisk,
               rcDeviceEventStatus, rcEdgeRecordingEngineStatus, rcEdgeRecordingMergerStatus,
               rcRecordingDaysEstimated, rcRecordingLimit, rcUsedDiskSpace, rcRecordingBuffer, rcBitrate,
               rcRecordingBitrate, rcMemo, rcEventActions, rcOperationalMapIcon, rcMetadataOffset);
static_assert(EnumCount<TRegistrationExtendedColumnType>() == 122);

QRV_ENUM(TRegistrationExtendedColumnValueType, uint8_t, evString, evInteger, evFloat);

// A column's value: always as text, and as a number for the numeric kinds.
struct TRegistrationExtendedColumnValue {
  QRV_RECORD(TRegistrationExtendedColumnValue,
             QRV_F(ValueType),
             QRV_F(Str),
             QRV_F(Int64),
             QRV_F(Float));
  TRegistrationExtendedColumnValueType ValueType = evString;
  String Str;
  int64_t Int64 = 0;  // the value of an evInteger column
  double Float = 0;   // the value of an evFloat column

  bool operator==(const TRegistrationExtendedColumnValue&) const = default;
};

// One extra display column of an object description.
struct TRegistrationExtendedColumn {
  QRV_RECORD(TRegistrationExtendedColumn,
             QRV_F(ColumnType),
             QRV_F(Value),
             QRV_F(AutoShow),
             QRV_F(CanBeHidden),
             QRV_F(Width));
  TRegistrationExtendedColumnType ColumnType = TRegistrationExtendedColumnType::rcNone;
  TRegistrationExtendedColumnValue Value;
  bool AutoShow = false;
  bool CanBeHidden = false;
  int32_t Width = 0;

  bool operator==(const TRegistrationExtendedColumn&) const = default;
};

class TRegistrationExtendedColumns : public TSerializableSimpleDataList<TRegistrationExtendedColumn> {};

struct TSerializableObjectDescriptionListRecord {
  QRV_RECORD(TSerializableObjectDescriptionListRecord,
             QRV_F(QUID),
             QRV_F(Name),
             QRV_F(Description),
             QRV_F(ExtendedColumns));
  TQUID QUID;
  String Name;
  String Description;
  // A serialized TRegistrationExtendedColumns, kept as the sender made it.
  TBytes ExtendedColumns;

  bool operator==(const TSerializableObjectDescriptionListRecord&) const = default;
};

class TSerializableObjectDescriptionList
    : public TSerializableSimpleDataList<TSerializableObjectDescriptionListRecord> {};

struct TSerializableObjectStatusListRecord {
  QRV_RECORD(TSerializableObjectStatusListRecord,
             QRV_F(Name),
             QRV_F(Description),
             QRV_F(Address),
             QRV_F(Status));
  String Name;
  String Description;
  String Address;
  String Status;

  bool operator==(const TSerializableObjectStatusListRecord&) const = default;
};

class TSerializableObjectStatusList : public TSerializableSimpleDataList<TSerializableObjectStatusListRecord> {};

}  // namespace ostravix
