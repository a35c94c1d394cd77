// The global-event commands come from any logged-in peer: any block must load or fail
// without a fault, and a command that loads must write a block that loads again to the same
// bytes.
#include "model/events/global_events.h"
#include "model/tests/fuzz_resend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostravix;
  TCommParams params;
  if (!params.Deserialize(data, size)) return 0;
  LoadEachAndCheckResend<TCommCommandGetGlobalEventList,
                         TCommCommandGlobalEventList,
                         TCommCommandGetGlobalEvent,
                         TCommCommandGlobalEvent,
                         TCommCommandSetGlobalEvent,
                         TCommCommandDelGlobalEvents,
                         TCommCommandGlobalEventOK,
                         TCommCommandSetGlobalEventActive,
                         TCommCommandSetGlobalEventObjectsRights,
                         TCommCommandTriggerGlobalEvent>(params);
  return 0;
}
