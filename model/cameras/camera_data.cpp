/*
 * Describes, for every camera sub-record, the keys it writes and reads, as constexpr KeyLayout
 * tables built from Key, Sub and OwnKeys entries, and binds each table to its record type with
 * QRV_KEY_PATH_CODEC. The root table kCamera nests the others through Sub, so one save or read on
 * TCameraData walks the whole tree in table order, the prefix growing at each level. A few pieces
 * are written by hand: TManualEventsKey picks what the manual events write by mode,
 * TCameraDataRightsData forwards to its table with the full mode fixed, and Serialize and
 * Deserialize run the walk over one block from an empty prefix.
 */
#include "model/cameras/camera_data.h"

#include <string>
#include <vector>

#include "core/base/text_helpers.h"
#include "core/serialization/field_strings.h"
#include "model/cameras/camera_bookmark_texts.h"
#include "model/devices/manual_events.h"
#include "model/events/block_bytes.h"
#include "model/server/default_profile_names.h"
#include "model/server/media_profiles.h"

namespace ostravix {
namespace {

using namespace key_layout;

// Each layout lists its keys in writing order (not always the declaration order), with the
// modes that write them and the value read when they are missing. Sub-records come before
// the records that hold them.

constexpr int32_t kPureRed = 255;  // a Windows colour value

using Connection = TCameraDataGeneralConnection;
// UseSSL is written between Port and Username, although the struct declares it after Password. The
// peers read Port 80 and Timeout 30000 when those keys are missing, while a freshly constructed
// record holds 0 in both.
constexpr auto kConnection = KeyLayout<Connection>(
    Key("Address", &Connection::Address, kF),
    Key("Port", &Connection::Port, kF, 80),
    Key("UseSSL", &Connection::UseSSL, kF, false),
    Key("Username", &Connection::Username, kF),
    Key("Password", &Connection::Password, kF),
    Key("Timeout", &Connection::Timeout, kF, 30000),
    Key("Transport", &Connection::Transport, kFV, ttAuto));

using General = TCameraDataGeneral;
// Memo, Activate, Group and Directory come before Connection, the only sub-record, which the
// struct declares after Channel. Connection therefore writes its keys last in this sub-record's
// part of the block.
constexpr auto kGeneral = KeyLayout<General>(
    Key("QUID", &General::QUID, kFV),
    Key("Name", &General::Name, kFV),
    Key("Description", &General::Description, kFV),
    Key("Model", &General::Model, kFV, "3S Vision N1071"),
    Key("Firmware", &General::Firmware, kFV, "1.01"),
    Key("Channel", &General::Channel, kFV, 1),
    Key("Shortcut", &General::Shortcut, kFV),
    Key("Latitude", &General::Latitude, kFV, 0),
    Key("Longitude", &General::Longitude, kFV, 0),
    Key("Memo", &General::Memo, kFV),
    Key("Activate", &General::Activate, kFV, true),
    Key("Group", &General::Group, kFV),
    Key("Directory", &General::Directory, kF),
    Sub("Connection", &General::Connection, kConnection));

using MotionProfile = TCameraDataMotionDetectionProfileData;
// UseProfile reads as false when missing, and Profile as the default recording profile name, the
// same name kStreamingRecording uses for its MediaProfile.
constexpr auto kMotionProfile = KeyLayout<MotionProfile>(
    Key("UseProfile", &MotionProfile::UseProfile, kF, false),
    Key("Profile", &MotionProfile::Profile, kF, DefaultRecordingProfileName));

using MotionSensor = TCameraDataMotionDetectionSensorData;
// A missing DetectionType reads as tdmIncluir and a missing Sensitivity as 80, not as the struct's
// tdmNone and 0.
constexpr auto kMotionSensor = KeyLayout<MotionSensor>(
    Key("Area", &MotionSensor::Area, kF),
    Key("DetectionType", &MotionSensor::DetectionType, kF, tdmIncluir),
    Key("Sensitivity", &MotionSensor::Sensitivity, kF, 80));

using AutoDisablePTZ = TCameraDataMotionDetectionAutoDisablePTZData;
// HoldoffTime reads as 3 when missing, and both disable flags read as false.
constexpr auto kAutoDisablePTZ = KeyLayout<AutoDisablePTZ>(
    Key("DisableOnPTZOperation", &AutoDisablePTZ::DisableOnPTZOperation, kF, false),
    Key("DisableOnPTZPreset", &AutoDisablePTZ::DisableOnPTZPreset, kF, false),
    Key("HoldoffTime", &AutoDisablePTZ::HoldoffTime, kF, 3));

using AutoDisable = TCameraDataMotionDetectionAutoDisableData;
// This table holds a Sub and no Key, so its only keys are the three of kAutoDisablePTZ, written
// under AutoDisable and then PTZ.
constexpr auto kAutoDisable = KeyLayout<AutoDisable>(Sub("PTZ", &AutoDisable::PTZ, kAutoDisablePTZ));

using Motion = TCameraDataMotionDetection;
// EndInterval is written before the three subs, although the struct declares it last. A missing
// EndInterval reads as 1500.
constexpr auto kMotion = KeyLayout<Motion>(
    Key("DetectionType", &Motion::DetectionType, kF, mdSoftware),
    Key("UseIFrameOnly", &Motion::UseIFrameOnly, kF, false),
    Key("EndInterval", &Motion::EndInterval, kF, 1500),
    Sub("Profile", &Motion::Profile, kMotionProfile),
    Sub("Sensor", &Motion::Sensor, kMotionSensor),
    Sub("AutoDisable", &Motion::AutoDisable, kAutoDisable));

// Input and Output use separate one-key tables because they are distinct record types. Both read
// Activate as true when missing.
constexpr auto kAudioInput = KeyLayout<TCameraDataAudioInput>(
    Key("Activate", &TCameraDataAudioInput::Activate, kFV, true));
constexpr auto kAudioOutput = KeyLayout<TCameraDataAudioOutput>(
    Key("Activate", &TCameraDataAudioOutput::Activate, kFV, true));
// This table holds two Subs and no Key, so every key it writes comes from kAudioInput and
// kAudioOutput.
constexpr auto kAudio = KeyLayout<TCameraDataAudio>(
    Sub("Input", &TCameraDataAudio::Input, kAudioInput),
    Sub("Output", &TCameraDataAudio::Output, kAudioOutput));

using Attributes = TCameraDataImageAttributes;
// Saturation reads as 255 when missing and every other attribute as 0. This table, kCrop and
// kFilters hold the only kFVX keys in the file: 6 + 3 + 7 = 16.
constexpr auto kAttributes = KeyLayout<Attributes>(
    Key("Red", &Attributes::Red, kFVX, 0),
    Key("Green", &Attributes::Green, kFVX, 0),
    Key("Blue", &Attributes::Blue, kFVX, 0),
    Key("Contrast", &Attributes::Contrast, kFVX, 0),
    Key("Brightness", &Attributes::Brightness, kFVX, 0),
    Key("Saturation", &Attributes::Saturation, kFVX, 255));

using Crop = TCameraDataImageFiltersCrop;
// Data carries its bytes unchanged and reads as empty when missing.
constexpr auto kCrop = KeyLayout<Crop>(
    Key("Activate", &Crop::Activate, kFVX, false),
    Key("BilinearStretch", &Crop::BilinearStretch, kFVX, false),
    Key("Data", &Crop::Data, kFVX));

using Filters = TCameraDataImageFilters;
// Crop is the last entry, so its three keys follow Deinterlacing. SharpenFactor reads as 2 when
// missing.
constexpr auto kFilters = KeyLayout<Filters>(
    Key("Flip", &Filters::Flip, kFVX, false),
    Key("Flop", &Filters::Flop, kFVX, false),
    Key("Grayscale", &Filters::Grayscale, kFVX, false),
    Key("Invert", &Filters::Invert, kFVX, false),
    Key("Sharpen", &Filters::Sharpen, kFVX, false),
    Key("SharpenFactor", &Filters::SharpenFactor, kFVX, 2),
    Key("Deinterlacing", &Filters::Deinterlacing, kFVX, false),
    Sub("Crop", &Filters::Crop, kCrop));

// This table holds two Subs and no Key, so Attributes' six keys come first, then the filters with
// their crop.
constexpr auto kImage = KeyLayout<TCameraDataImage>(
    Sub("Attributes", &TCameraDataImage::Attributes, kAttributes),
    Sub("Filters", &TCameraDataImage::Filters, kFilters));

// LensType reads as ltNormal when missing, and Data as empty bytes.
constexpr auto kLens = KeyLayout<TCameraDataLens>(
    Key("LensType", &TCameraDataLens::LensType, kFV, ltNormal),
    Key("Data", &TCameraDataLens::LensData, kFV));

using ChangeOnEvent = TCameraDataStreamingRecordingProfileChangeOnEvent;
// StartEvents and EndEvents are texts carried as stored; they read as empty when missing.
constexpr auto kChangeOnEvent = KeyLayout<ChangeOnEvent>(
    Key("Active", &ChangeOnEvent::Active, kF, false),
    Key("StartEvents", &ChangeOnEvent::StartEvents, kF),
    Key("EndEvents", &ChangeOnEvent::EndEvents, kF));

using ChangeBookmark = TCameraDataStreamingRecordingProfileChangeBookmark;
// The peers read Color as kPureRed and Description as the profile-change bookmark text when these
// keys are missing.
constexpr auto kChangeBookmark = KeyLayout<ChangeBookmark>(
    Key("Activate", &ChangeBookmark::Activate, kF, false),
    Key("Color", &ChangeBookmark::Color, kF, kPureRed),
    Key("Description", &ChangeBookmark::Description, kF, ProfileChangeBookmarkDescription));

using ProfileChange = TCameraDataStreamingRecordingProfileChange;
// MediaProfile is written before the ChangeOnEvent sub, although the struct declares it after that
// sub. Both subs come last, ChangeOnEvent first.
constexpr auto kProfileChange = KeyLayout<ProfileChange>(
    Key("ChangeOnMotion", &ProfileChange::ChangeOnMotion, kF, false),
    Key("MediaProfile", &ProfileChange::MediaProfile, kF),
    Sub("ChangeOnEvent", &ProfileChange::ChangeOnEvent, kChangeOnEvent),
    Sub("Bookmark", &ProfileChange::Bookmark, kChangeBookmark));

using SnapshotBuffer = TCameraDataStreamingRecordingSnapshotBuffer;
// Size reads as 5 when missing and Activate as false.
constexpr auto kSnapshotBuffer = KeyLayout<SnapshotBuffer>(
    Key("Activate", &SnapshotBuffer::Activate, kF, false),
    Key("Size", &SnapshotBuffer::Size, kF, 5));

using StreamingRecording = TCameraDataStreamingRecording;
// MediaProfile reads as the default recording profile name, the same default kMotionProfile gives
// Profile.
constexpr auto kStreamingRecording = KeyLayout<StreamingRecording>(
    Key("MediaProfile", &StreamingRecording::MediaProfile, kF, DefaultRecordingProfileName),
    Sub("ProfileChange", &StreamingRecording::ProfileChange, kProfileChange),
    Sub("SnapshotBuffer", &StreamingRecording::SnapshotBuffer, kSnapshotBuffer));

using Selection = TCameraDataStreamingVisualizationSelection;
// ChangeMediaProfile is a text that reads as empty when missing.
constexpr auto kSelection = KeyLayout<Selection>(
    Key("Active", &Selection::Active, kFV, false),
    Key("ChangeMediaProfile", &Selection::ChangeMediaProfile, kFV));

using Visualization = TCameraDataStreamingVisualization;
// Relay is written before the CameraSelection sub, although the struct declares Relay last. Both
// ports read as 80 and Timeout as 4000 when missing. Password sits among the keys marked kFV, so
// it is not limited to the kF marking its connection counterpart has.
constexpr auto kVisualization = KeyLayout<Visualization>(
    Key("InternalAddress", &Visualization::InternalAddress, kFV),
    Key("InternalPort", &Visualization::InternalPort, kFV, 80),
    Key("ExternalAddress", &Visualization::ExternalAddress, kFV),
    Key("ExternalPort", &Visualization::ExternalPort, kFV, 80),
    Key("Username", &Visualization::Username, kFV),
    Key("Password", &Visualization::Password, kFV),
    Key("Timeout", &Visualization::Timeout, kFV, 4000),
    Key("MediaProfile", &Visualization::MediaProfile, kFV, DefaultVisualizationProfileName),
    Key("MobileMediaProfile", &Visualization::MobileMediaProfile, kFV, DefaultVisualizationProfileName),
    Key("Relay", &Visualization::Relay, kFV, true),
    Sub("CameraSelection", &Visualization::CameraSelection, kSelection));

// The MediaProfiles default is given as the function GetDefaultMediaProfilesText, not as a called
// value. The default profile-list text therefore comes from that function when the key is missing.
constexpr auto kStreaming = KeyLayout<TCameraDataStreaming>(
    Key("MediaProfiles", &TCameraDataStreaming::MediaProfiles, kFV, GetDefaultMediaProfilesText),
    Sub("Recording", &TCameraDataStreaming::Recording, kStreamingRecording),
    Sub("Visualization", &TCameraDataStreaming::Visualization, kVisualization));

using Scheduling = TCameraDataRecordingConfigurationScheduling;
// Schedule is bytes, and InitialEvents and FinalEvents are texts. All three read as empty when
// missing.
constexpr auto kScheduling = KeyLayout<Scheduling>(
    Key("Schedule", &Scheduling::Schedule, kF),
    Key("InitialEvents", &Scheduling::InitialEvents, kF),
    Key("FinalEvents", &Scheduling::FinalEvents, kF));

using RecordingConfig = TCameraDataRecordingConfiguration;
// The peers read RecordingType as rtContinuous, RecordingDays as 30, and both buffers as 3 when
// these keys are missing, while a new record holds rtUnknown and zeros.
constexpr auto kRecordingConfig = KeyLayout<RecordingConfig>(
    Key("RecordingType", &RecordingConfig::RecordingType, kF, rtContinuous),
    Key("RecordingDays", &RecordingConfig::RecordingDays, kF, 30),
    Key("KeepConnectionOpen", &RecordingConfig::KeepConnectionOpen, kF, false),
    Key("BufferPre", &RecordingConfig::BufferPre, kF, 3),
    Key("BufferPos", &RecordingConfig::BufferPos, kF, 3),
    Sub("Scheduling", &RecordingConfig::Scheduling, kScheduling));

// A missing Activate reads as false.
constexpr auto kSelfHealing = KeyLayout<TCameraDataRecordingEdgeSelfHealing>(
    Key("Activate", &TCameraDataRecordingEdgeSelfHealing::Activate, kF, false));

using EdgeBookmark = TCameraDataRecordingEdgeBookmark;
// This table differs from kChangeBookmark only in Activate's default, true here and false there,
// and in the description text. Both read Color as kPureRed.
constexpr auto kEdgeBookmark = KeyLayout<EdgeBookmark>(
    Key("Activate", &EdgeBookmark::Activate, kF, true),
    Key("Color", &EdgeBookmark::Color, kF, kPureRed),
    Key("Description", &EdgeBookmark::Description, kF, EdgeRecordingBookmarkDescription));

using Edge = TCameraDataRecordingEdge;
// Activate is written first, then SelfHealing and then Bookmark, following the struct's order.
constexpr auto kEdge = KeyLayout<Edge>(
    Key("Activate", &Edge::Activate, kF, false),
    Sub("SelfHealing", &Edge::SelfHealing, kSelfHealing),
    Sub("Bookmark", &Edge::Bookmark, kEdgeBookmark));

using Archiving = TCameraDataRecordingArchiving;
// WipeRecordings and ArchivingErrorAlert read as true when missing, and ArchivingCompleteAlert as
// false. WipeRecordingsDays reads as 2 and SyncDays as 1.
constexpr auto kArchiving = KeyLayout<Archiving>(
    Key("Activate", &Archiving::Activate, kF, false),
    Key("Directory", &Archiving::Directory, kF),
    Key("WipeRecordings", &Archiving::WipeRecordings, kF, true),
    Key("WipeRecordingsDays", &Archiving::WipeRecordingsDays, kF, 2),
    Key("SyncDays", &Archiving::SyncDays, kF, 1),
    Key("OperationSchedule", &Archiving::OperationSchedule, kF),
    Key("ArchivingErrorAlert", &Archiving::ArchivingErrorAlert, kF, true),
    Key("ArchivingCompleteAlert", &Archiving::ArchivingCompleteAlert, kF, false),
    Key("AlertGroup", &Archiving::AlertGroup, kF));

using Metadata = TCameraDataRecordingMetadata;
// A missing MetadataType reads as cmNone, and a missing SourceObject as empty.
constexpr auto kMetadata = KeyLayout<Metadata>(
    Key("Activate", &Metadata::Activate, kF, false),
    Key("MetadataType", &Metadata::MetadataType, kF, cmNone),
    Key("SourceObject", &Metadata::SourceObject, kF));

// This table holds four Subs and no Key, so the recording keys are written in the order Config,
// Edge, Archiving, Metadata.
constexpr auto kRecording = KeyLayout<TCameraDataRecording>(
    Sub("Config", &TCameraDataRecording::Config, kRecordingConfig),
    Sub("Edge", &TCameraDataRecording::Edge, kEdge),
    Sub("Archiving", &TCameraDataRecording::Archiving, kArchiving),
    Sub("Metadata", &TCameraDataRecording::Metadata, kMetadata));

// This table is not bound with QRV_KEY_PATH_CODEC. TCameraDataRightsData reaches it through its
// own SaveParams and ReadParams at the end of the file.
constexpr auto kRightsData = KeyLayout<TCameraDataRightsData>(
    Key("Users", &TCameraDataRightsData::Users, kF),
    Key("UserGroups", &TCameraDataRightsData::UserGroups, kF));

// Listen and Speak share kRightsData, so both write the same two key names, told apart only by
// their prefixes.
constexpr auto kRightsAudio = KeyLayout<TCameraDataRightsAudio>(
    Sub("Listen", &TCameraDataRightsAudio::Listen, kRightsData),
    Sub("Speak", &TCameraDataRightsAudio::Speak, kRightsData));

// Playback, LiveView and PTZ reuse kRightsData, and Audio nests two more of them. Every key under
// Rights therefore comes from the same two-key table.
constexpr auto kRights = KeyLayout<TCameraDataRights>(
    Sub("Playback", &TCameraDataRights::Playback, kRightsData),
    Sub("LiveView", &TCameraDataRights::LiveView, kRightsData),
    Sub("PTZ", &TCameraDataRights::PTZ, kRightsData),
    Sub("Audio", &TCameraDataRights::Audio, kRightsAudio));

using OperationSchedule = TCameraDataPTZOperationSchedule;
// All three keys carry kFV.
constexpr auto kOperationSchedule = KeyLayout<OperationSchedule>(
    Key("Schedule", &OperationSchedule::Schedule, kFV),
    Key("ExcludedUserGroups", &OperationSchedule::ExcludedUserGroups, kFV),
    Key("ExcludedUsers", &OperationSchedule::ExcludedUsers, kFV));

// UsageTime reads as 60 when missing, and KeepLastUser as false.
constexpr auto kUsage = KeyLayout<TCameraDataPTZUsageData>(
    Key("UsageTime", &TCameraDataPTZUsageData::UsageTime, kF, 60),
    Key("KeepLastUser", &TCameraDataPTZUsageData::KeepLastUser, kF, false));

using Lock = TCameraDataPTZLockData;
// The mode mark is set per key, not per sub-record: UnlockOnDeselect carries kFV while its two
// neighbours carry kF. UnlockTime reads as 120 when missing.
constexpr auto kLock = KeyLayout<Lock>(
    Key("UnlockTimer", &Lock::UnlockTimer, kF, false),
    Key("UnlockTime", &Lock::UnlockTime, kF, 120),
    Key("UnlockOnDeselect", &Lock::UnlockOnDeselect, kFV, true));

using Patrol = TCameraDataPTZPatrolData;
// The four kFV keys are written first and the three kF keys after them, so ResumeOnExit, AllowStop
// and Schemes come before ResumeAfterTime, unlike the struct's order. ResumeAfterTimeInt reads as
// 60 when missing.
constexpr auto kPatrol = KeyLayout<Patrol>(
    Key("Active", &Patrol::Active, kFV, true),
    Key("ResumeOnExit", &Patrol::ResumeOnExit, kFV, true),
    Key("AllowStop", &Patrol::AllowStop, kFV, false),
    Key("Schemes", &Patrol::Schemes, kFV),
    Key("ResumeAfterTime", &Patrol::ResumeAfterTime, kF, true),
    Key("ResumeAfterTimeInt", &Patrol::ResumeAfterTimeInt, kF, 60),
    Key("Schedule", &Patrol::Schedule, kF));

// List is bytes carried unchanged; it reads as empty when missing.
constexpr auto kAuxiliary = KeyLayout<TCameraDataPTZAuxiliaryData>(
    Key("List", &TCameraDataPTZAuxiliaryData::List, kFV));

using Joystick = TCameraDataPTZJoystickAdjust;
// Delay reads as 200 when missing. Each scale writes through OwnKeys under its own name, so one
// scale gives two keys, and the five scales give ten after Delay.
constexpr auto kJoystick = KeyLayout<Joystick>(
    Key("Delay", &Joystick::Delay, kFV, 200),
    OwnKeys("PanScale", &Joystick::PanScale, kFV),
    OwnKeys("TiltScale", &Joystick::TiltScale, kFV),
    OwnKeys("ZoomScale", &Joystick::ZoomScale, kFV),
    OwnKeys("FocusScale", &Joystick::FocusScale, kFV),
    OwnKeys("IrisScale", &Joystick::IrisScale, kFV));

using PTZ = TCameraDataPTZ;
// In the full mode this table writes 34 keys: seven of its own, then 3 + 2 + 3 + 7 + 1 from the
// first five subs, then Delay and ten scale keys. These are the keys the connection data carries
// under PTZ, in the same order. Home reads as -1 when missing and COMPort as 1.
constexpr auto kPTZ = KeyLayout<PTZ>(
    Key("Activate", &PTZ::Activate, kFV, true),
    Key("PTZType", &PTZ::PTZType, kFV, ptzInternal),
    Key("Driver", &PTZ::Driver, kFV),
    Key("ID485", &PTZ::ID485, kFV, 0),
    Key("COMPort", &PTZ::COMPort, kFV, 1),
    Key("Presets", &PTZ::Presets, kFV),
    Key("Home", &PTZ::Home, kFV, -1),
    Sub("OperationSchedule", &PTZ::OperationSchedule, kOperationSchedule),
    Sub("Usage", &PTZ::Usage, kUsage),
    Sub("Lock", &PTZ::Lock, kLock),
    Sub("Patrol", &PTZ::Patrol, kPatrol),
    Sub("Auxiliary", &PTZ::Auxiliary, kAuxiliary),
    Sub("Joystick", &PTZ::Joystick, kJoystick));

using IOInput = TCameraDataIOInput;
// PoolingInterval reads as 2000 when missing and Timeout as 10000. Scheduling is bytes, while
// InputEvents is a text.
constexpr auto kIOInput = KeyLayout<IOInput>(
    Key("InputEvents", &IOInput::InputEvents, kF),
    Key("PoolingInterval", &IOInput::PoolingInterval, kF, 2000),
    Key("Timeout", &IOInput::Timeout, kF, 10000),
    Key("Scheduling", &IOInput::Scheduling, kF));

// Scripts is a text carried as stored, marked kF.
constexpr auto kIOOutput = KeyLayout<TCameraDataIOOutput>(Key("Scripts", &TCameraDataIOOutput::Scripts, kF));

// VPorts uses OwnKeys and is the last entry, so the virtual-port keys follow both subs.
constexpr auto kIO = KeyLayout<TCameraDataIO>(
    Sub("Input", &TCameraDataIO::Input, kIOInput),
    Sub("Output", &TCameraDataIO::Output, kIOOutput),
    OwnKeys("VPorts", &TCameraDataIO::VPorts, kF));

using CommunicationFailure = TCameraDataEventsCommunicationFailure;
// Activate and Retrigger read as true and FailureTime as 60 when missing. EventActions is written
// last through OwnKeys.
constexpr auto kCommunicationFailure = KeyLayout<CommunicationFailure>(
    Key("Activate", &CommunicationFailure::Activate, kF, true),
    Key("FailureTime", &CommunicationFailure::FailureTime, kF, 60),
    Key("Retrigger", &CommunicationFailure::Retrigger, kF, true),
    OwnKeys("EventActions", &CommunicationFailure::EventActions, kF));

using CommunicationRestore = TCameraDataEventsCommunicationRestore;
// TriggerOnFailureOnly reads as true when missing, as Activate does.
constexpr auto kCommunicationRestore = KeyLayout<CommunicationRestore>(
    Key("Activate", &CommunicationRestore::Activate, kF, true),
    Key("TriggerOnFailureOnly", &CommunicationRestore::TriggerOnFailureOnly, kF, true),
    OwnKeys("EventActions", &CommunicationRestore::EventActions, kF));

// The key path uses "Restored" for the member of that name, whose type is the
// communication-restore event.
constexpr auto kCommunication = KeyLayout<TCameraDataEventsCommunication>(
    Sub("Failure", &TCameraDataEventsCommunication::Failure, kCommunicationFailure),
    Sub("Restored", &TCameraDataEventsCommunication::Restored, kCommunicationRestore));

using RecordingError = TCameraDataEventsRecordingError;
// RearmTime reads as 3600 when missing, and Activate as true.
constexpr auto kRecordingError = KeyLayout<RecordingError>(
    Key("Activate", &RecordingError::Activate, kF, true),
    Key("RearmTime", &RecordingError::RearmTime, kF, 3600),
    OwnKeys("EventActions", &RecordingError::EventActions, kF));

using RecordingRestored = TCameraDataEventsRecordingRestored;
// Activate reads as true when missing, and EventActions is written last.
constexpr auto kRecordingRestored = KeyLayout<RecordingRestored>(
    Key("Activate", &RecordingRestored::Activate, kF, true),
    OwnKeys("EventActions", &RecordingRestored::EventActions, kF));

// Failure is written first, then Restored.
constexpr auto kRecordingEvents = KeyLayout<TCameraDataEventsRecording>(
    Sub("Failure", &TCameraDataEventsRecording::Failure, kRecordingError),
    Sub("Restored", &TCameraDataEventsRecording::Restored, kRecordingRestored));

using MotionEvents = TCameraDataEventsMotionDetection;
// Scheduling is written before EventActions, although the struct declares it after them. RearmTime
// reads as 10 and RearmTimeEmail as 300 when missing.
constexpr auto kMotionEvents = KeyLayout<MotionEvents>(
    Key("Activate", &MotionEvents::Activate, kF, false),
    Key("RearmTime", &MotionEvents::RearmTime, kF, 10),
    Key("RearmTimeEmail", &MotionEvents::RearmTimeEmail, kF, 300),
    Key("Scheduling", &MotionEvents::Scheduling, kF),
    OwnKeys("EventActions", &MotionEvents::EventActions, kF));

using AudioLevel = TCameraDataEventsAudioDetectionData;
// The entry order follows the struct's order. DetectionTime is a double, so its default is written
// as 1.0, and Threshold reads as 50.
constexpr auto kAudioLevel = KeyLayout<AudioLevel>(
    Key("Activate", &AudioLevel::Activate, kF, false),
    Key("Threshold", &AudioLevel::Threshold, kF, 50),
    Key("DetectionTime", &AudioLevel::DetectionTime, kF, 1.0),
    Key("Scheduling", &AudioLevel::Scheduling, kF),
    OwnKeys("EventActions", &AudioLevel::EventActions, kF));

// High and Low share kAudioLevel, so both get the same defaults and the same key names under
// different prefixes.
constexpr auto kAudioDetection = KeyLayout<TCameraDataEventsAudioDetection>(
    Sub("High", &TCameraDataEventsAudioDetection::High, kAudioLevel),
    Sub("Low", &TCameraDataEventsAudioDetection::Low, kAudioLevel));

// Events is bytes carried unchanged; Activate reads as false when missing.
constexpr auto kDeviceEvents = KeyLayout<TCameraDataEventsDeviceEvents>(
    Key("Activate", &TCameraDataEventsDeviceEvents::Activate, kF, false),
    Key("Events", &TCameraDataEventsDeviceEvents::Events, kF));

// The stored text in the full mode, its live-view form in the view mode; read as stored.
struct TManualEventsKey {
  // The key name is the prefix joined with ManualEvents, the same in both modes.
  void Save(const TCameraDataEvents& r, TCommParams& p, const std::string& prefix,
            TCameraDataSerializationMode mode) const {
    // The two conditions exclude each other. In any mode other than cdsFull and cdsView, nothing
    // is written for the manual events.
    if (mode == cdsFull) p.CreateStringParam(KeyOf(prefix, "ManualEvents"), r.ManualEvents);
    // MakeLiveViewManualEvents builds the view text at save time, so its event list reflects the
    // stored text as it is when the block is built.
    if (mode == cdsView) p.CreateStringParam(KeyOf(prefix, "ManualEvents"), r.MakeLiveViewManualEvents());
  }
  // Takes no mode, so whatever text sits under the key is stored. After a view-mode block is read,
  // ManualEvents holds the live-view form, not the stored text.
  void Read(TCameraDataEvents& r, TCommParams& p, const std::string& prefix) const {
    r.ManualEvents = p.ReadStringParam(KeyOf(prefix, "ManualEvents"), true);
  }
};

using Events = TCameraDataEvents;
// TManualEventsKey is the first entry, so ManualEvents is written before every event sub-record,
// although the struct declares it last.
constexpr auto kEvents = KeyLayout<Events>(
    TManualEventsKey{},
    Sub("Communication", &Events::Communication, kCommunication),
    Sub("Recording", &Events::Recording, kRecordingEvents),
    Sub("MotionDetection", &Events::MotionDetection, kMotionEvents),
    Sub("AudioDetection", &Events::AudioDetection, kAudioDetection),
    Sub("DeviceEvents", &Events::DeviceEvents, kDeviceEvents));

using PrivacyMaskData = TCameraDataPrivacyMask;
// MaskType reads as pmOpaque and BlurFactor as 1 when missing. Users and UserGroups carry kF,
// while the other three keys carry kFV.
constexpr auto kMask = KeyLayout<PrivacyMaskData>(
    Key("Mask", &PrivacyMaskData::Mask, kFV),
    Key("MaskType", &PrivacyMaskData::MaskType, kFV, pmOpaque),
    Key("BlurFactor", &PrivacyMaskData::BlurFactor, kFV, 1),
    Key("Users", &PrivacyMaskData::Users, kF),
    Key("UserGroups", &PrivacyMaskData::UserGroups, kF));

using PrivacyModeData = TCameraDataPrivacyMode;
// UserGroups is written before Users here, while kMask writes Users first. AutoDeactivateTime
// reads as 600 when missing.
constexpr auto kMode = KeyLayout<PrivacyModeData>(
    Key("Logic", &PrivacyModeData::Logic, kF, cpBlock),
    Key("AutoDeactivate", &PrivacyModeData::AutoDeactivate, kF, false),
    Key("AutoDeactivateTime", &PrivacyModeData::AutoDeactivateTime, kF, 600),
    Key("AutoOperationOnPTZUsage", &PrivacyModeData::AutoOperationOnPTZUsage, kF, false),
    Key("AutoOperationOnPTZPatrol", &PrivacyModeData::AutoOperationOnPTZPatrol, kF, false),
    Key("UserGroups", &PrivacyModeData::UserGroups, kF),
    Key("Users", &PrivacyModeData::Users, kF));

// PrivacyMask is written first, then PrivacyMode.
constexpr auto kPrivacy = KeyLayout<TCameraDataPrivacy>(
    Sub("PrivacyMask", &TCameraDataPrivacy::PrivacyMask, kMask),
    Sub("PrivacyMode", &TCameraDataPrivacy::PrivacyMode, kMode));

// ObjectLinks is bytes carried unchanged, marked kFV.
constexpr auto kObjectLinks = KeyLayout<TCameraDataObjectLinks>(
    Key("ObjectLinks", &TCameraDataObjectLinks::ObjectLinks, kFV));

// A missing IconFilename reads as the shown default file name.
constexpr auto kOperationalMaps = KeyLayout<TCameraDataOperationalMaps>(
    Key("IconFilename", &TCameraDataOperationalMaps::IconFilename, kFV, "Camera_3dRight_Blue.png"));

using Camera = TCameraData;
// The order of these Subs is the order of the sub-records in every camera block. Moving one entry
// moves all of that sub-record's keys within the block.
constexpr auto kCamera = KeyLayout<Camera>(
    Sub("General", &Camera::General, kGeneral),
    Sub("MotionDetection", &Camera::MotionDetection, kMotion),
    Sub("Audio", &Camera::Audio, kAudio),
    Sub("Image", &Camera::Image, kImage),
    Sub("Lens", &Camera::Lens, kLens),
    Sub("Streaming", &Camera::Streaming, kStreaming),
    Sub("Recording", &Camera::Recording, kRecording),
    Sub("Rights", &Camera::Rights, kRights),
    Sub("PTZ", &Camera::PTZ, kPTZ),
    Sub("IO", &Camera::IO, kIO),
    Sub("Events", &Camera::Events, kEvents),
    Sub("Privacy", &Camera::Privacy, kPrivacy),
    Sub("ObjectLinks", &Camera::ObjectLinks, kObjectLinks),
    Sub("OperationalMaps", &Camera::OperationalMaps, kOperationalMaps));

}  // namespace

// Every record declared with QRV_KEY_PATH_RECORD in camera_data.h has its line here. The
// communication-event types, declared elsewhere, have none, and neither does
// TCameraDataRightsData, which has its own methods below.
QRV_KEY_PATH_CODEC(TCameraDataGeneralConnection, kConnection)
QRV_KEY_PATH_CODEC(TCameraDataGeneral, kGeneral)
QRV_KEY_PATH_CODEC(TCameraDataMotionDetectionProfileData, kMotionProfile)
QRV_KEY_PATH_CODEC(TCameraDataMotionDetectionSensorData, kMotionSensor)
QRV_KEY_PATH_CODEC(TCameraDataMotionDetectionAutoDisablePTZData, kAutoDisablePTZ)
QRV_KEY_PATH_CODEC(TCameraDataMotionDetectionAutoDisableData, kAutoDisable)
QRV_KEY_PATH_CODEC(TCameraDataMotionDetection, kMotion)
QRV_KEY_PATH_CODEC(TCameraDataAudioInput, kAudioInput)
QRV_KEY_PATH_CODEC(TCameraDataAudioOutput, kAudioOutput)
QRV_KEY_PATH_CODEC(TCameraDataAudio, kAudio)
QRV_KEY_PATH_CODEC(TCameraDataImageAttributes, kAttributes)
QRV_KEY_PATH_CODEC(TCameraDataImageFiltersCrop, kCrop)
QRV_KEY_PATH_CODEC(TCameraDataImageFilters, kFilters)
QRV_KEY_PATH_CODEC(TCameraDataImage, kImage)
QRV_KEY_PATH_CODEC(TCameraDataLens, kLens)
QRV_KEY_PATH_CODEC(TCameraDataStreamingRecordingProfileChangeOnEvent, kChangeOnEvent)
QRV_KEY_PATH_CODEC(TCameraDataStreamingRecordingProfileChangeBookmark, kChangeBookmark)
QRV_KEY_PATH_CODEC(TCameraDataStreamingRecordingProfileChange, kProfileChange)
QRV_KEY_PATH_CODEC(TCameraDataStreamingRecordingSnapshotBuffer, kSnapshotBuffer)
QRV_KEY_PATH_CODEC(TCameraDataStreamingRecording, kStreamingRecording)
QRV_KEY_PATH_CODEC(TCameraDataStreamingVisualizationSelection, kSelection)
QRV_KEY_PATH_CODEC(TCameraDataStreamingVisualization, kVisualization)
QRV_KEY_PATH_CODEC(TCameraDataStreaming, kStreaming)
QRV_KEY_PATH_CODEC(TCameraDataRecordingConfigurationScheduling, kScheduling)
QRV_KEY_PATH_CODEC(TCameraDataRecordingConfiguration, kRecordingConfig)
QRV_KEY_PATH_CODEC(TCameraDataRecordingEdgeBookmark, kEdgeBookmark)
QRV_KEY_PATH_CODEC(TCameraDataRecordingEdgeSelfHealing, kSelfHealing)
QRV_KEY_PATH_CODEC(TCameraDataRecordingEdge, kEdge)
QRV_KEY_PATH_CODEC(TCameraDataRecordingArchiving, kArchiving)
QRV_KEY_PATH_CODEC(TCameraDataRecordingMetadata, kMetadata)
QRV_KEY_PATH_CODEC(TCameraDataRecording, kRecording)
QRV_KEY_PATH_CODEC(TCameraDataRightsAudio, kRightsAudio)
QRV_KEY_PATH_CODEC(TCameraDataRights, kRights)
QRV_KEY_PATH_CODEC(TCameraDataPTZOperationSchedule, kOperationSchedule)
QRV_KEY_PATH_CODEC(TCameraDataPTZUsageData, kUsage)
QRV_KEY_PATH_CODEC(TCameraDataPTZLockData, kLock)
QRV_KEY_PATH_CODEC(TCameraDataPTZPatrolData, kPatrol)
QRV_KEY_PATH_CODEC(TCameraDataPTZAuxiliaryData, kAuxiliary)
QRV_KEY_PATH_CODEC(TCameraDataPTZJoystickAdjust, kJoystick)
QRV_KEY_PATH_CODEC(TCameraDataPTZ, kPTZ)
QRV_KEY_PATH_CODEC(TCameraDataIOInput, kIOInput)
QRV_KEY_PATH_CODEC(TCameraDataIOOutput, kIOOutput)
QRV_KEY_PATH_CODEC(TCameraDataIO, kIO)
QRV_KEY_PATH_CODEC(TCameraDataEventsRecordingError, kRecordingError)
QRV_KEY_PATH_CODEC(TCameraDataEventsRecordingRestored, kRecordingRestored)
QRV_KEY_PATH_CODEC(TCameraDataEventsRecording, kRecordingEvents)
QRV_KEY_PATH_CODEC(TCameraDataEventsMotionDetection, kMotionEvents)
QRV_KEY_PATH_CODEC(TCameraDataEventsAudioDetectionData, kAudioLevel)
QRV_KEY_PATH_CODEC(TCameraDataEventsAudioDetection, kAudioDetection)
QRV_KEY_PATH_CODEC(TCameraDataEventsDeviceEvents, kDeviceEvents)
QRV_KEY_PATH_CODEC(TCameraDataEvents, kEvents)
QRV_KEY_PATH_CODEC(TCameraDataPrivacyMask, kMask)
QRV_KEY_PATH_CODEC(TCameraDataPrivacyMode, kMode)
QRV_KEY_PATH_CODEC(TCameraDataPrivacy, kPrivacy)
QRV_KEY_PATH_CODEC(TCameraDataObjectLinks, kObjectLinks)
QRV_KEY_PATH_CODEC(TCameraDataOperationalMaps, kOperationalMaps)
QRV_KEY_PATH_CODEC(TCameraData, kCamera)

void TCameraDataRightsData::SaveParams(TCommParams& Params, std::string Prefix) const {
  // Passes cdsFull whatever mode the camera is being serialized in, since this method takes no
  // mode. The Prefix is moved into the call, so it is not copied again.
  kRightsData.Save(*this, Params, std::move(Prefix), cdsFull);
}

void TCameraDataRightsData::ReadParams(TCommParams& Params, std::string Prefix) {
  // Reads both keys under the given prefix, with no mode, as every read in this file does.
  kRightsData.Read(*this, Params, std::move(Prefix));
}

String TCameraDataEvents::MakeLiveViewManualEvents() const {
  // Filled by ReadManualEvents from the compressed stored text. Its result is ignored, so a failed
  // read still yields whatever events it produced, or none.
  TManualEventArray events;
  ReadManualEvents(ManualEvents, events, true);
  std::vector<String> items;
  // One item for the count plus one per event. Two events give three items.
  items.reserve(events.size() + 1);
  // The count comes first. With events named A and B it is "CO:2", followed by EV1 for A and EV2
  // for B.
  items.push_back("CO:" + std::to_string(events.size()));
  for (size_t i = 0; i < events.size(); ++i) {
    const String fields[] = {"NO:" + events[i].Name, "DE:" + events[i].Description};
    // The event number starts at 1, not at the index. Each event's name and description are packed
    // as an inner field string inside the outer one.
    items.push_back("EV" + std::to_string(i + 1) + ":" + PackStringList(fields));
  }
  // The result is a field string, uncompressed, unlike the stored ManualEvents text.
  return PackStringList(items);
}

TBytes TCameraData::Serialize(TCameraDataSerializationMode Mode) const {
  TCommParams block;
  // The empty prefix makes each top-level key start with its sub-record's name from kCamera, for
  // example General.
  SaveParams(block, {}, Mode);
  // An exception from saving passes out before ToBytes is reached.
  return block.ToBytes();
}

bool TCameraData::Deserialize(std::span<const uint8_t> Data) {
  // EmptyIfMalformed makes bytes that do not parse read as an empty block, so every field takes
  // its default and the joystick scales keep their values.
  return ReadBlock(Data, TBlockForm::EmptyIfMalformed, [this](TCommParams& block) {
    ReadParams(block, {});
    // The lambda always returns true, so a False answer comes from ReadBlock itself.
    return true;
  });
}

int TCameraDataList::Compare(const TCameraData& a, const TCameraData& b) const {
  // Only General.Name decides the order. Two cameras whose names compare equal count as equal,
  // whatever their other fields hold.
  return CompareTextLocale(a.General.Name, b.General.Name);
}

}  // namespace ostravix
