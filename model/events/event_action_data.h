// What the system does when an event fires: the action kinds, the data record of each kind
// and the action item that pairs a kind's data with its week schedule.
//
// Every record here writes its own keys, in its field order, into a fresh block (types as
// noted per field); enumerations travel as Integer ordinals, Booleans as Boolean. Nothing in
// this system reads the data records back: they travel as the bytes of an action item.
//
// Item lists (actions, presets, outputs) share one block layout: Integer "Count", then one
// Bytes parameter per item, "Item1" ... "Item<Count>" (numbered from 1). An empty list is
// still a block holding "Count" 0.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/types.h"
#include "core/serialization/comm_params.h"
#include "core/serialization/enum_names.h"

namespace ostravix {

QRV_ENUM(TEventActionType, uint8_t, eaNone, eaSendEmail, eaShowObjects, eaShowSnapshots, eaPlaySound, eaSendMessage,
         eaRequestAck, eaSendAudioClip, eaCallPreset, eaActivateOutput, eaObjectActivation, eaHTTPRequest,
         eaCreateBookmark, eaDownloadMedia, eaCreateTimer);
QRV_ENUM(TEventActionSendEmailSMSType, uint8_t, smDefault, smPersonalized);
QRV_ENUM(TEventActionPlaySoundRepeatType, uint8_t, srTime, srLoop);
QRV_ENUM(TEventActionHTTPRequestMethod, uint8_t, rqHTTPGet, rqHTTPPost);

// The keyword under which an action of that kind travels ("SEND_EMAIL", ...); empty for
// eaNone and for a value outside the enumeration.
std::string_view EventActionTypeToKeyword(TEventActionType ActionType);

// Written flat into the e-mail data's block (see TEventActionSendEmailData).
struct TEventActionSendEmailAttachCameraImageData {
  bool AttachCameraImage = false;
  int32_t NumberOfImages = 1;
  String Cameras;

  void SetDefaults() { *this = {}; }
};

// "UseCustomServer" Boolean, "Address" String, "Port" Integer, "AutoLogin" Boolean,
// "Username" String, "Password" String. The password travels in clear: it is the peer's
// format.
struct TEventActionSendEmailAttachCameraImageDataPlaybackLinkCustomServer {
  bool UseCustomServer = false;
  String Address;
  int32_t Port = 8600;
  bool AutoLogin = false;
  String Username;
  String Password;

  void SetDefaults() { *this = {}; }
  TBytes Serialize() const;
};

// "AddPlaybackLink" Boolean, "CustomServer" Bytes (its own block).
struct TEventActionSendEmailAttachCameraImageDataPlaybackLink {
  bool AddPlaybackLink = true;
  TEventActionSendEmailAttachCameraImageDataPlaybackLinkCustomServer CustomServer;

  void SetDefaults() { *this = {}; }
  TBytes Serialize() const;
};

// "EmailGroup" String, "MessageText" String, "AttachCameraImage" Boolean,
// "AttachCameraImageQuantity" Integer (NumberOfImages), "AttachCameraImageCameras" String,
// "Playback" Bytes (its own block), "SMSType" Integer.
struct TEventActionSendEmailData {
  String EmailGroup;
  String MessageText;
  TEventActionSendEmailAttachCameraImageData AttachCameraImage;
  TEventActionSendEmailAttachCameraImageDataPlaybackLink Playback;
  TEventActionSendEmailSMSType SMSType = smDefault;

  void SetDefaults() { *this = {}; }
  TBytes Serialize() const;
};

// "Objects" String.
struct TEventActionShowObjectsData {
  String Objects;

  void SetDefaults() { *this = {}; }
  TBytes Serialize() const;
};

// "Filename" String, "RepeatType" Integer, "PlayTime" Integer.
struct TEventActionPlaySoundData {
  String Filename = "Alarm01.wav";
  TEventActionPlaySoundRepeatType RepeatType = srTime;
  int32_t PlayTime = 5;

  void SetDefaults() { *this = {}; }
  TBytes Serialize() const;
};

// "MessageText" String.
struct TEventActionSendMessageData {
  String MessageText;

  void SetDefaults() { *this = {}; }
  TBytes Serialize() const;
};

// "Mandatory" Boolean.
struct TEventActionRequestAcknowledgeData {
  bool Mandatory = false;

  void SetDefaults() { *this = {}; }
  TBytes Serialize() const;
};

// One item of a preset list: "Camera" String, "Preset" Integer.
struct TEventActionCallPresetRecord {
  String Camera;
  int32_t Preset = 0;

  TBytes Serialize() const;
};
using TEventActionCallPresetRecordArray = std::vector<TEventActionCallPresetRecord>;

// "Presets" Bytes: the preset list block.
struct TEventActionCallPresetData {
  TBytes Presets;

  void SetDefaults() { *this = {}; }
  TBytes Serialize() const;
  // Stores the list block of PresetsArray; an exception passes to the caller.
  void SetPresets(std::span<const TEventActionCallPresetRecord> PresetsArray);
};

// One item of an output list: "DeviceName" String, "DeviceType" Integer (sign-extended; 0 is
// a camera), "Output" String.
struct TEventActionActivateOutputRecord {
  String DeviceName;
  int8_t DeviceType = 0;
  String Output;

  TBytes Serialize() const;
};
using TEventActionActivateOutputRecordArray = std::vector<TEventActionActivateOutputRecord>;

// "Outputs" Bytes: the output list block.
struct TEventActionActivateOutputData {
  TBytes Outputs;

  void SetDefaults() { *this = {}; }
  TBytes Serialize() const;
  // Stores the list block of OutputsArray; an exception passes to the caller.
  void SetOutputs(std::span<const TEventActionActivateOutputRecord> OutputsArray);
};

// "HTTPMethod" Integer, "URL", "Username", "Password", "Data" String. The password travels
// in clear: it is the peer's format.
struct TEventActionHTTPRequestData {
  TEventActionHTTPRequestMethod HTTPMethod = rqHTTPGet;
  String URL;
  String Username;
  String Password;
  String Data;

  void SetDefaults() { *this = {}; }
  TBytes Serialize() const;
};

// "Timers" String.
struct TEventActionCreateTimerData {
  String Timers;

  void SetDefaults() { *this = {}; }
  TBytes Serialize() const;
};

// Kinds whose data has no codec in this system: only their fields are known.
struct TEventActionShowSnapshotsData {
  String Objects;
  int32_t NumberOfImages = 0;
};

struct TEventActionSendAudioClipData {
  String AudioFile;
  String Devices;
  bool Loop = false;
  int32_t LoopTimes = 0;
};

struct TEventActionObjectActivationData {
  String ActivateObjects;
  String DeactivateObjects;
};

struct TEventActionCreateBookmarkData {
  String Cameras;
  int32_t StartTime = 0;
  String Title;
  int32_t Color = 0;
  bool LockRecordings = false;
  bool LockExpiration = false;
  int32_t LockExpirationDays = 0;
};

struct TEventActionDownloadMediaData {
  int32_t Seconds = 0;
  String Cameras;
};

// One action: "ActionType" String (the kind's keyword), "ActionData" Bytes (the kind's data
// block), "Schedule" Bytes (the week-schedule block, model/devices/week_schedule.h).
struct TEventActionRecord {
  TEventActionType ActionType = eaNone;
  TBytes ActionData;
  TBytes Schedule;

  TBytes Serialize() const;
};
using TEventActionRecordArray = std::vector<TEventActionRecord>;

// The item list block of Items, each item's block by its Serialize. An exception passes to
// the caller.
template <class T>
TBytes EventActionItemListBlock(std::span<const T> Items) {
  TCommParams block;
  block.CreateIntegerParam("Count", static_cast<int32_t>(Items.size()));
  for (size_t i = 0; i < Items.size(); ++i) {
    block.CreateBytesParam("Item" + std::to_string(i + 1), Items[i].Serialize());
  }
  return block.ToBytes();
}

}  // namespace ostravix
