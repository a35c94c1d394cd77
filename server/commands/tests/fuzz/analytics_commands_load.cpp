// Every analytics command is loaded from peer input: any block must load or fail without a
// fault, and a command that loads must write a block that loads again to the same bytes.
#include "model/tests/fuzz_resend.h"
#include "server/commands/analytics_network_commands.h"

namespace ostravix {
namespace {

template <class Command>
void LoadAndResend(TCommParams& params) {
  Command command;
  if (command.LoadParams(params)) AbortUnlessResendIsStable(command);
}

template <class... Commands>
void LoadAndResendEach(TCommParams& params) {
  (LoadAndResend<Commands>(params), ...);
}

}  // namespace
}  // namespace ostravix

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostravix;
  TCommParams params;
  if (!params.DeserializeBorrowed(data, size)) return 0;
  LoadAndResendEach<TCommCommandAnalyticsLoginRequired, TCommCommandAnalyticsLogin, TCommCommandAnalyticsLoginResponse,
                    TCommCommandOstravixHealth, TCommCommandOstravixConfig, TCommCommandAnalyticsSetServerConfig,
                    TCommCommandAnalyticsSetServerConfigResponse, TCommCommandAnalyticsCreateSession,
                    TCommCommandAnalyticsCreateSessionResponse, TCommCommandAnalyticsDeleteSession,
                    TCommCommandAnalyticsDeleteSessionResponse, TCommCommandAnalyticsSessionReady,
                    TCommCommandAnalyticsSessionInputData, TCommCommandAnalyticsSessionInputDataResponse,
                    TCommCommandAnalyticsSessionSetCounter, TCommCommandAnalyticsObjectsList,
                    TCommCommandAnalyticsCounterList, TCommCommandAnalyticsZoneList, TCommCommandAnalyticsEvent>(params);
  return 0;
}
