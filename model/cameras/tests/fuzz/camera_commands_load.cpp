// The camera commands come from any logged-in peer: any block must load or fail without a
// fault, and a command that loads must write a block that loads again to the same bytes.
// A camera read from whatever keys came is written back in full, a form that reads back to
// itself.
#include "model/cameras/camera_commands.h"
#include "model/tests/fuzz_resend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostravix;
  TCommParams params;
  if (!params.Deserialize(data, size)) return 0;
  LoadEachAndCheckResend<TCommCommandGetCameraData,
                         TCommCommandCameraData,
                         TCommCommandSetCameras,
                         TCommCommandGetCamerasStatus,
                         TCommCommandCamerasStatus,
                         TCommCommandGetCameraSnapshot,
                         TCommCommandCameraSnapshot,
                         TCommCommandGetCameraPrivacyModeState,
                         TCommCommandCameraPrivacyModeState,
                         TCommCommandSetCameraPrivacyModeState,
                         TCommCommandSetCameraPreset,
                         TCommCommandSetCameraPresetResponse,
                         TCommCommandNotifyCameraPTZUsage,
                         TCommCommandGetCameraPTZUsage,
                         TCommCommandCameraPTZUsage,
                         TCommCommandCameraPTZOutOfSchedule>(params);
  return 0;
}
