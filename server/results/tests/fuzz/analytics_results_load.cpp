// Result lists and events come from peers when a command carrying them is loaded: any block
// must load or fail without a fault, and one that loads must write and load back to the
// same bytes.
#include <cstdlib>

#include "server/results/analytics_counters.h"
#include "server/results/analytics_events.h"
#include "server/results/analytics_objects.h"
#include "server/results/analytics_zones.h"

namespace ostravix {
namespace {

// Loads Fresh() from data; when that works, its bytes must survive a second round.
template <class Make>
void LoadAndResend(std::span<const uint8_t> data, Make&& fresh) {
  auto loaded = fresh();
  if (!loaded->Deserialize(data)) return;
  const TBytes resent = loaded->Serialize();
  auto again = fresh();
  if (!again->Deserialize(resent)) std::abort();
  const TBytes resentAgain = again->Serialize();
  auto third = fresh();
  if (!third->Deserialize(resentAgain) || third->Serialize() != resentAgain) std::abort();
}

}  // namespace
}  // namespace ostravix

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostravix;
  const std::span<const uint8_t> bytes(data, size);
  LoadAndResend(bytes, [] { return std::make_unique<TAnalyticsObjectsList>(); });
  LoadAndResend(bytes, [] { return std::make_unique<TAnalyticsCounterList>(); });
  LoadAndResend(bytes, [] { return std::make_unique<TAnalyticsZoneList>(); });
  LoadAndResend(bytes, [] { return std::make_unique<TAnalyticsObjectPropertyList>(); });
  // The event kinds share one block; the type id travels beside it, so try a plain kind and
  // each picture kind.
  for (int id : {1, 11, 13, 36}) LoadAndResend(bytes, [id] { return CreateAnalyticsEventByType(id); });
  return 0;
}
