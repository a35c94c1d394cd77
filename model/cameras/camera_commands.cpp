/*
 * Writes and reads the camera commands whose fields do not fit the plain field list, and registers
 * all sixteen camera command classes. Camera data goes as one bytes block next to the registration
 * result. The two list commands hand their list to the field-list walk, which calls back at the
 * list's place, and each of their loads answers true only when both the walk and the list succeed.
 */
#include "model/cameras/camera_commands.h"

#include <exception>
#include <string_view>

#include "core/protocol/command_mapping.h"
#include "model/registration/registration_params.h"

namespace ostravix {

bool TCommCommandCameraData::SaveParams(TCommParams& params) const {
  // Data is written before the registration result, and Mode decides how much of the camera goes
  // into the block.
  params.CreateBytesParam("Data", Data.Serialize(Mode));
  return SaveRegistrationResult(params);
}

bool TCommCommandCameraData::LoadParams(TCommParams& params) {
  // A missing or failing registration result stops the load here and leaves Data untouched.
  if (!LoadRegistrationResult(params)) return false;
  try {
    // A missing "Data" reads as empty bytes, and any exception while reading the camera turns into
    // false.
    return Data.Deserialize(params.ReadBytesView("Data", true));
  } catch (const std::exception&) {
    return false;
  }
}

// The list and the plain fields keep their places through the field list: the walk hands
// the list's name to the callback where it stands.

bool TCommCommandSetCameras::SaveParams(TCommParams& params) const {
  return SaveFieldParams(params, [this](std::string_view, TCommParams& p) { WriteListParam(p, "Cameras", Cameras, true); });
}

bool TCommCommandSetCameras::LoadParams(TCommParams& params) {
  // listLoaded stays false if the walk never reaches the list, so a walk that stops early also
  // fails the load.
  bool listLoaded = false;
  const bool walked = LoadFieldParams(
      params, [&](std::string_view, TCommParams& p) { listLoaded = ReadListParam(p, "Cameras", Cameras, true); });
  return walked && listLoaded;
}

bool TCommCommandCamerasStatus::SaveParams(TCommParams& params) const {
  // With the flag false the status list is written uncompressed, unlike the list of SetCameras.
  return SaveFieldParams(params, [this](std::string_view, TCommParams& p) { WriteListParam(p, "Cameras", Cameras, false); });
}

// A missing total raises inside the walk before the list is reached.
bool TCommCommandCamerasStatus::LoadParams(TCommParams& params) {
  bool listLoaded = false;
  const bool walked = LoadFieldParams(
      params, [&](std::string_view, TCommParams& p) { listLoaded = ReadListParam(p, "Cameras", Cameras, false); });
  return walked && listLoaded;
}

void RegisterCamerasLibraryCommands() {
  RegisterCommCommand<TCommCommandGetCameraData>();
  RegisterCommCommand<TCommCommandCameraData>();
  RegisterCommCommand<TCommCommandSetCameras>();
  RegisterCommCommand<TCommCommandGetCamerasStatus>();
  RegisterCommCommand<TCommCommandCamerasStatus>();
  RegisterCommCommand<TCommCommandGetCameraSnapshot>();
  RegisterCommCommand<TCommCommandCameraSnapshot>();
  RegisterCommCommand<TCommCommandGetCameraPrivacyModeState>();
  RegisterCommCommand<TCommCommandCameraPrivacyModeState>();
  RegisterCommCommand<TCommCommandSetCameraPrivacyModeState>();
  RegisterCommCommand<TCommCommandSetCameraPreset>();
  RegisterCommCommand<TCommCommandSetCameraPresetResponse>();
  RegisterCommCommand<TCommCommandNotifyCameraPTZUsage>();
  RegisterCommCommand<TCommCommandGetCameraPTZUsage>();
  RegisterCommCommand<TCommCommandCameraPTZUsage>();
  RegisterCommCommand<TCommCommandCameraPTZOutOfSchedule>();
}

}  // namespace ostravix
