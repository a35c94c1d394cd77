// The server-information answers come from peers: any block must load or fail without a
// fault, and an answer that loads must write and load back to the same values.
#include "model/server/server_info_commands.h"
#include "model/tests/fuzz_resend.h"

namespace ostravix {
namespace {

template <class Command>
void LoadAndResend(TCommParams& params) {
  Command command;
  if (command.LoadParams(params)) AbortUnlessResendIsStable(command);
}

}  // namespace
}  // namespace ostravix

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostravix;
  TCommParams params;
  if (!params.Deserialize(data, size)) return 0;
  LoadAndResend<TCommCommandServerInfo>(params);
  LoadAndResend<TCommCommandServerFeatures>(params);
  LoadAndResend<TCommCommandServerDiskUsage>(params);
  LoadAndResend<TCommCommandServerIPList>(params);
  TServerInfo info;
  DeserializeRecord(info, std::span<const uint8_t>(data, size));
  return 0;
}
