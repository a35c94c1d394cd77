// The audit commands come from any logged-in peer: any block must load or fail without a
// fault, and a command that loads must write a block that loads again to the same bytes.
#include <span>

#include "model/audit/audit_commands.h"
#include "model/tests/fuzz_resend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostravix;
  TCommParams params;
  if (params.Deserialize(data, size)) {
    LoadAndCheckResend<TCommCommandAuditSearchData>(params);
    LoadAndCheckResend<TCommCommandAuditInsert>(params);
    LoadAndCheckResend<TCommCommandAuditStartSearch>(params);
    LoadAndCheckResend<TCommCommandAuditQueryStartSearch>(params);
    LoadAndCheckResend<TCommCommandAuditQueryAvailableFilters>(params);
  }
  // The entry list as it arrives inflated.
  TAuditList list;
  list.Deserialize(std::span<const uint8_t>(data, size));
  return 0;
}
