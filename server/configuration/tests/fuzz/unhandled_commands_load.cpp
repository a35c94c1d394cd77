// The LPR session protocol and the analytics configuration commands are decoded from any
// peer's frames although nothing here acts on them: every class of both, created by name
// from the registry, must load any block or fail without a fault, and a command that
// loads must write a block that loads again. Blocks without a picture must also come back
// byte for byte; a plate's JPEG changes when it is written again.
#include <cstdlib>
#include <string_view>

#include "core/protocol/command_mapping.h"
#include "model/lpr/lpr_network_commands.h"
#include "platform/tests/guarded_pages.h"
#include "server/configuration/analytics_configuration_commands.h"

namespace ostravix {
namespace {

bool Setup() {
  test::GuardBitmapPixels(2048);
  RegisterLPRNetworkCommands();
  RegisterAnalyticsConfigurationCommands();
  return true;
}

bool CarriesAPicture(std::string_view name) {
  return name == CommandNameOf<TCommCommandLPRLicensePlateData>() ||
         name == CommandNameOf<TCommCommandLPRProcessSingleFrameResponse>();
}

void LoadAndResend(const TCommCommandClass& commandClass, TCommParams& params) {
  const auto loaded = commandClass.Create();
  if (!loaded->LoadParams(params)) return;
  TCommParams resent;
  if (!loaded->SaveParams(resent)) std::abort();
  const auto again = commandClass.Create();
  if (!again->LoadParams(resent)) std::abort();
  if (CarriesAPicture(commandClass.CommandName())) return;
  TCommParams resentAgain;
  if (!again->SaveParams(resentAgain) || resent.ToBytes() != resentAgain.ToBytes()) std::abort();
}

}  // namespace
}  // namespace ostravix

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostravix;
  if (size > 1 << 20) return 0;
  static const bool ready = Setup();
  (void)ready;
  TCommParams params;
  if (!params.DeserializeBorrowed(data, size)) return 0;
  const TCommCommandMapping& mapping = *CommandMapping();
  for (int i = 0; i < mapping.Count(); ++i) LoadAndResend(mapping.Items(i), params);
  return 0;
}
