// The server-information commands come from peers: every class of the module, created by
// its name, must load any block or fail without a fault, and one that loads must write and
// load back to the same values.
#include "model/server/server_info_commands.h"
#include "model/tests/fuzz_resend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostravix;
  static const bool ready = RegisterOnly(RegisterServerInfoLibraryCommands);
  (void)ready;
  TCommParams params;
  if (!params.Deserialize(data, size)) return 0;
  LoadEveryRegisteredAndCheckResend(params);
  TServerInfo info;
  DeserializeRecord(info, std::span<const uint8_t>(data, size));
  return 0;
}
