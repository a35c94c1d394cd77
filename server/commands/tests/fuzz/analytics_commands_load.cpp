// Every analytics command is loaded from peer input: any block must load or fail without a
// fault, and a command that loads must write a block that loads again to the same bytes.
// Create-session blocks whose configurations pass the zone limits (up to 200 KB) are seeds
// the target makes itself; the fuzzing script raises the input length to match
// (analytics_commands_load.options).
#include "core/tests/fuzz_seeds.h"
#include "model/tests/fuzz_resend.h"
#include "server/commands/analytics_network_commands.h"
#include "server/tests/zone_limit_records.h"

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

// --- create-session blocks past the zone limits -------------------------------------------

namespace ostravix::testing_support {
namespace {

template <class Configuration>
void AddSeeds(const std::string& Engine, std::vector<TFuzzSeed>& Seeds) {
  for (auto& [name, record] : ZoneLimitRecords<decltype(Configuration::Data)>()) {
    Configuration configuration;
    configuration.Data = std::move(record);
    TCommCommandAnalyticsCreateSession request("Cam1", configuration);
    const TBytes bytes = request.GetParams().ToBytes();
    Seeds.push_back({"create_session_" + Engine + "_" + name, std::vector<uint8_t>(bytes.begin(), bytes.end())});
  }
}

}  // namespace

// The QRVAnalytics engine's only: the VCA engine's records are twice as large, and the
// configuration target (analytics_configuration_load) holds both to the zone limits.
std::vector<TFuzzSeed> FuzzSeeds() {
  std::vector<TFuzzSeed> seeds;
  AddSeeds<TAnalyticsEngineConfigurationDataQuorvane>("quorvane", seeds);
  return seeds;
}

}  // namespace ostravix::testing_support
