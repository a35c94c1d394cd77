// The audit commands come from any logged-in peer: every class of the module, created by
// its name, must load any block or fail without a fault, and a command that loads must write a block that loads again to the same bytes.
#include <span>

#include "model/audit/audit_commands.h"
#include "model/tests/fuzz_resend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostravix;
  static const bool ready = RegisterOnly(RegisterAuditLibraryCommands);
  (void)ready;
  TCommParams params;
  if (params.Deserialize(data, size)) LoadEveryRegisteredAndCheckResend(params);
  // The entry list as it arrives inflated.
  TAuditList list;
  list.Deserialize(std::span<const uint8_t>(data, size));
  return 0;
}
