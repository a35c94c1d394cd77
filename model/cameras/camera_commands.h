// The camera commands: clients ask for and send one camera's configuration, replace the
// camera list, ask for the cameras' status overview, live snapshots, the privacy-mode state,
// presets and PTZ usage. Registered so that frames bearing these names decode and encode; no
// handler of this server acts on them.
//
// Commands without a codec of their own travel by field list (Booleans and enumerations as
// the value's name, TPreset as its nested field-list block). "JPEGSnapshot" is carried as
// sent, never decoded here.
#pragma once

#include <cstdint>

#include "core/base/types.h"
#include "core/protocol/comm_command.h"
#include "core/serialization/common_types.h"
#include "model/cameras/camera_data.h"
#include "model/cameras/camera_status_data.h"
#include "model/cameras/camera_types.h"
#include "model/registration/registration_commands.h"

namespace ostravix {

class TCommCommandGetCameraData : public TCommCommand {
  QRV_OBJECT(TCommCommandGetCameraData, TCommCommand,
             QRV_F(Camera),
             QRV_F(Mode));
  String Camera;
  TCameraDataSerializationMode Mode = cdsFull;
};

// "Data" Bytes (the camera block in Mode) | "RegistrationError" Integer. Mode chooses how
// much of the camera is written and never travels: a received command keeps its own and
// reads whatever keys came. Loading reads "RegistrationError" first (required) and "Data"
// (absent: empty) only when that succeeded, answering the camera's load. A save lets an
// exception pass.
class TCommCommandCameraData : public TCommCommandRegistrationResult {
  QRV_OBJECT(TCommCommandCameraData, TCommCommandRegistrationResult,
             QRV_UNSUPPORTED_F(Data),
             QRV_F(Mode));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TCameraData Data;
  TCameraDataSerializationMode Mode = cdsFull;
};

// "Cameras" Bytes (the list, compressed) | "CustomAuditMsg" String. Loading reads both,
// the text even when the list fails, and answers the list's load.
class TCommCommandSetCameras : public TCommCommand {
  QRV_OBJECT(TCommCommandSetCameras, TCommCommand,
             QRV_UNSUPPORTED_F(Cameras),
             QRV_F(CustomAuditMsg));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TCameraDataList Cameras;
  String CustomAuditMsg;
};

class TCommCommandGetCamerasStatus : public TCommCommand {
  QRV_OBJECT(TCommCommandGetCamerasStatus, TCommCommand,
             QRV_F(ShowDeactivated),
             QRV_F(GroupFilter),
             QRV_F(Filter));
  bool ShowDeactivated = false;
  String GroupFilter;
  String Filter;
};

// The ten totals (Integer, each required), "DiskRateInfo" Bytes and "Cameras" Bytes (the
// status list, not compressed), in this order. A missing or mistyped total fails the load
// at once; otherwise the load answers the list's.
class TCommCommandCamerasStatus : public TCommCommand {
  QRV_OBJECT(TCommCommandCamerasStatus, TCommCommand,
             QRV_F(TotalActivated),
             QRV_F(TotalDeactivated),
             QRV_F(TotalWorking),
             QRV_F(TotalConfiguredToRecord),
             QRV_F(TotalWrittingToDisk),
             QRV_F(TotalFPS),
             QRV_F(TotalFPSRecording),
             QRV_F(HighestRecordingBuffer),
             QRV_F(ReceivedBPS),
             QRV_F(RecordedBPS),
             QRV_F(DiskRateInfo),
             QRV_UNSUPPORTED_F(Cameras));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  int32_t TotalActivated = 0;
  int32_t TotalDeactivated = 0;
  int32_t TotalWorking = 0;
  int32_t TotalConfiguredToRecord = 0;
  int32_t TotalWrittingToDisk = 0;
  int32_t TotalFPS = 0;
  int32_t TotalFPSRecording = 0;
  int32_t HighestRecordingBuffer = 0;
  int32_t ReceivedBPS = 0;
  int32_t RecordedBPS = 0;
  TBytes DiskRateInfo;  // in a form the servers choose
  TCameraStatusDataList Cameras;
};

class TCommCommandGetCameraSnapshot : public TCommCommand {
  QRV_OBJECT(TCommCommandGetCameraSnapshot, TCommCommand,
             QRV_F(Camera),
             QRV_F(Width),
             QRV_F(Height));
  String Camera;
  int32_t Width = 0;
  int32_t Height = 0;
};

class TCommCommandCameraSnapshot : public TCommCommand {
  QRV_OBJECT(TCommCommandCameraSnapshot, TCommCommand,
             QRV_F(Camera),
             QRV_F(JPEGSnapshot));
  String Camera;
  TBytes JPEGSnapshot;
};

class TCommCommandGetCameraPrivacyModeState : public TCommCommand {
  QRV_OBJECT(TCommCommandGetCameraPrivacyModeState, TCommCommand,
             QRV_F(Camera));
  String Camera;
};

class TCommCommandCameraPrivacyModeState : public TCommCommand {
  QRV_OBJECT(TCommCommandCameraPrivacyModeState, TCommCommand,
             QRV_F(Camera),
             QRV_F(State));
  String Camera;
  bool State = false;
};

class TCommCommandSetCameraPrivacyModeState : public TCommCommand {
  QRV_OBJECT(TCommCommandSetCameraPrivacyModeState, TCommCommand,
             QRV_F(Camera),
             QRV_F(State));
  String Camera;
  bool State = false;
};

class TCommCommandSetCameraPreset : public TCommCommand {
  QRV_OBJECT(TCommCommandSetCameraPreset, TCommCommand,
             QRV_F(Camera),
             QRV_F(VCam),
             QRV_F(Data));
  String Camera;
  int32_t VCam = 0;
  TPreset Data;
};

class TCommCommandSetCameraPresetResponse : public TCommCommand {
  QRV_OBJECT(TCommCommandSetCameraPresetResponse, TCommCommand,
             QRV_F(OK),
             QRV_F(Camera),
             QRV_F(VCam),
             QRV_F(Preset));
  bool OK = false;
  String Camera;
  int32_t VCam = 0;
  int32_t Preset = 0;
};

class TCommCommandNotifyCameraPTZUsage : public TCommCommand {
  QRV_OBJECT(TCommCommandNotifyCameraPTZUsage, TCommCommand,
             QRV_F(Camera),
             QRV_F(InUse));
  String Camera;
  bool InUse = false;
};

class TCommCommandGetCameraPTZUsage : public TCommCommand {
  QRV_OBJECT(TCommCommandGetCameraPTZUsage, TCommCommand,
             QRV_F(Camera));
  String Camera;
};

class TCommCommandCameraPTZUsage : public TCommCommand {
  QRV_OBJECT(TCommCommandCameraPTZUsage, TCommCommand,
             QRV_F(Camera),
             QRV_F(InUseByID),
             QRV_F(InUseBy));
  String Camera;
  int32_t InUseByID = 0;
  String InUseBy;
};

class TCommCommandCameraPTZOutOfSchedule : public TCommCommand {
  QRV_OBJECT(TCommCommandCameraPTZOutOfSchedule, TCommCommand,
             QRV_F(Camera));
  String Camera;
};

// Registers the sixteen classes above in the order declared here.
void RegisterCamerasLibraryCommands();

}  // namespace ostravix
