// The engines' configuration records come from any client logged in for control, inside a
// create-session command: any bytes must load or fail without a fault, and a record that
// loads must write bytes that load back to the same bytes.
#include <cstdlib>
#include <span>

#include "server/configuration/analytics_quorvane_configuration.h"
#include "server/configuration/analytics_vca_configuration.h"

namespace ostravix {
namespace {

template <class R>
void LoadAndResend(std::span<const uint8_t> data) {
  R loaded;
  if (!loaded.Deserialize(data)) return;
  const TBytes resent = loaded.Serialize();
  R again;
  if (!again.Deserialize(resent) || again.Serialize() != resent) std::abort();
}

}  // namespace
}  // namespace ostravix

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostravix;
  const std::span<const uint8_t> bytes(data, size);
  LoadAndResend<TAnalyticsConfigurationDataVCA>(bytes);
  LoadAndResend<TAnalyticsConfigurationDataQuorvane>(bytes);
  return 0;
}
