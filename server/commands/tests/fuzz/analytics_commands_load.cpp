// Every analytics command is loaded from peer input: any block must load or fail without a
// fault, and a command that loads must write a block that loads again to the same bytes.
// Each command reads the block as the connection reads a frame's, under the frame's
// parameter and inflate budgets (a frame over either is refused, and is not checked
// further). Create-session blocks one past each zone limit (up to 600 KB), and in the old
// form with compressed alarm-action texts that convert, break or pass the budgets, are
// seeds the target makes itself; the fuzzing script raises the input length to match
// (analytics_commands_load.options).
#include <cstdlib>
#include <type_traits>

#include "core/base/base64.h"
#include "core/base/compression.h"
#include "core/base/legacy_numbers.h"
#include "core/tests/fuzz_frame_budget.h"
#include "core/tests/fuzz_seeds.h"
#include "model/tests/fuzz_resend.h"
#include "server/commands/analytics_network_commands.h"
#include "server/engines/zone_limits.h"
#include "server/tests/old_form_configuration.h"
#include "server/tests/zone_limit_records.h"

namespace ostravix {
namespace {

// The server holds a create-session's configuration to the zone limits before it makes the
// session: the configuration resent must get the same verdict.
void JudgeAgainAfterResend(const TCommCommandAnalyticsCreateSession& loaded) {
  TCommParams resent;
  TCommCommandAnalyticsCreateSession again;
  if (!loaded.SaveParams(resent) || !again.LoadParams(resent)) std::abort();
  if (ZoneLimitsExcess(*loaded.Data) != ZoneLimitsExcess(*again.Data)) std::abort();
}

template <class Command>
void LoadAndResend(const uint8_t* data, size_t size) {
  TCommParams params;
  Command command;
  {
    const testing_support::TFuzzFrameBudget budget;
    if (!params.DeserializeBorrowed(data, size)) return;
    const bool loaded = command.LoadParams(params);
    budget.AbortIfOverspent();
    if (budget.Exceeded()) return;
    // The server judges every configuration it is sent against the limits, loaded whole or
    // not (one that did not load whole still makes a session).
    if constexpr (std::is_same_v<Command, TCommCommandAnalyticsCreateSession>) {
      if (command.Data) ZoneLimitsExcess(*command.Data);
    }
    if (!loaded) return;
  }
  AbortUnlessResendIsStable(command);
  if constexpr (std::is_same_v<Command, TCommCommandAnalyticsCreateSession>) JudgeAgainAfterResend(command);
}

template <class... Commands>
void LoadAndResendEach(const uint8_t* data, size_t size) {
  (LoadAndResend<Commands>(data, size), ...);
}

}  // namespace
}  // namespace ostravix

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostravix;
  LoadAndResendEach<TCommCommandAnalyticsLoginRequired, TCommCommandAnalyticsLogin, TCommCommandAnalyticsLoginResponse,
                    TCommCommandOstravixHealth, TCommCommandOstravixConfig, TCommCommandAnalyticsSetServerConfig,
                    TCommCommandAnalyticsSetServerConfigResponse, TCommCommandAnalyticsCreateSession,
                    TCommCommandAnalyticsCreateSessionResponse, TCommCommandAnalyticsDeleteSession,
                    TCommCommandAnalyticsDeleteSessionResponse, TCommCommandAnalyticsSessionReady,
                    TCommCommandAnalyticsSessionInputData, TCommCommandAnalyticsSessionInputDataResponse,
                    TCommCommandAnalyticsSessionSetCounter, TCommCommandAnalyticsObjectsList,
                    TCommCommandAnalyticsCounterList, TCommCommandAnalyticsZoneList, TCommCommandAnalyticsEvent>(data, size);
  return 0;
}

// --- create-session blocks past the zone limits, and of the old form -------------------

namespace ostravix::testing_support {
namespace {

TFuzzSeed Seed(std::string Name, const TCommParams& Params) {
  const TBytes bytes = Params.ToBytes();
  return {std::move(Name), std::vector<uint8_t>(bytes.begin(), bytes.end())};
}

template <class Configuration>
void AddLimitSeeds(const std::string& Engine, std::vector<TFuzzSeed>& Seeds) {
  for (auto& [name, record] : ZoneLimitRecords<decltype(Configuration::Data)>()) {
    Configuration configuration;
    configuration.Data = std::move(record);
    TCommCommandAnalyticsCreateSession request("Cam1", configuration);
    Seeds.push_back(Seed("create_session_" + Engine + "_" + name, request.GetParams()));
  }
}

// Create-sessions as a client of the old form writes them, every rule's actions the
// compressed text: texts that convert (every action with its lists, or a message), a text
// whose stream is cut short, one past the inflate bound alone and texts past it together,
// and short texts whose lists count more records than the parameter bound.
void AddOldFormSeeds(std::vector<TFuzzSeed>& Seeds) {
  const auto seed = [&](const char* Name, const TAnalyticsEngineConfigurationData& Data, const String& Text) {
    Seeds.push_back(Seed(std::string("create_session_old_form_") + Name, OldFormCreateSession("Cam1", Data, Text)));
  };
  const auto packed = [](const String& Text) { return CompressTextToBase64(Text); };
  const auto message = [&](size_t Length) { return packed(OldMessageText(String(Length, 'm'))); };
  const String full = FullOldActionText();
  seed("quorvane", *QuorvaneWithZones(2, {}), packed(full));
  seed("vca", *VCAWithZones(2, {}), packed(OldMessageText("Objeto na zona")));
  const TBytes stream = CompressBytes(TBytes(full.begin(), full.end()));
  seed("text_cut_short", *QuorvaneWithZones(1, {}), BytesToBase64({stream.data(), stream.size() / 2}));
  seed("text_past_the_inflate_bound", *QuorvaneWithZones(1, {}), message(kDefaultMaxCommandFrameInflate + 1));
  seed("texts_past_the_inflate_bound_together", *QuorvaneWithZones(3, {}), message(kDefaultMaxCommandFrameInflate / 4));
  const String counted = Pack({"PR:" + Pack({"AT:1", "DPR:" + Pack({"CO:" + std::to_string(kMaxLegacyListCount)})})});
  const int64_t zones = kDefaultMaxCommandFrameParams / (2 * 3 * kMaxLegacyListCount) + 1;
  seed("lists_past_the_parameter_bound", *QuorvaneWithZones(int32_t(zones), {}), packed(counted));
}

}  // namespace

std::vector<TFuzzSeed> FuzzSeeds() {
  std::vector<TFuzzSeed> seeds;
  AddLimitSeeds<TAnalyticsEngineConfigurationDataQuorvane>("quorvane", seeds);
  AddLimitSeeds<TAnalyticsEngineConfigurationDataVCA>("vca", seeds);
  AddOldFormSeeds(seeds);
  return seeds;
}

}  // namespace ostravix::testing_support
