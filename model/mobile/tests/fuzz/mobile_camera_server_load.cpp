// The mobile camera server's commands come from any peer speaking its protocol: any block
// must load or fail without a fault, and a command that loads must write a block that loads
// again to the same bytes.
#include "model/mobile/mobile_camera_server_commands.h"
#include "model/tests/fuzz_resend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostravix;
  TCommParams params;
  if (!params.Deserialize(data, size)) return 0;
  LoadEachAndCheckResend<TCommCommandMCSLoginRequired,
                         TCommCommandMCSLogin,
                         TCommCommandMCSLoginResponse,
                         TCommCommandMCSPing,
                         TCommCommandMCSPong,
                         TCommCommandMCSGetMobileDeviceList,
                         TCommCommandMCSMobileDeviceList,
                         TCommCommandMCSGetMobileDevice,
                         TCommCommandMCSMobileDevice,
                         TCommCommandMCSSetMobileDevice,
                         TCommCommandMCSDelMobileDevice,
                         TCommCommandMCSMobileDeviceResponse,
                         TCommCommandMCSSetMobileDeviceActive,
                         TCommCommandMCSGetConfig,
                         TCommCommandMCSConfig,
                         TCommCommandMCSSetConfig,
                         TCommCommandMCSSetConfigResponse,
                         TCommCommandMCSResetAdminPassword,
                         TCommCommandMCSResetAdminPasswordResponse,
                         TCommCommandMCSGetStatus,
                         TCommCommandMCSStatus>(params);
  return 0;
}
