// The LPR management commands come from any logged-in peer: every class of the module,
// created by its name, must load any block or fail without a fault, and a command that
// loads must write a block that loads again to the same bytes.
#include "model/lpr/lpr_library_commands.h"
#include "model/tests/fuzz_resend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostravix;
  if (size > 1 << 20) return 0;
  static const bool ready = RegisterOnly(RegisterLPRLibraryCommands);
  (void)ready;
  TCommParams params;
  if (params.Deserialize(data, size)) LoadEveryRegisteredAndCheckResend(params);
  return 0;
}
