/*
 * Turns the MiB setting into bytes. When the setting is absent or below 1, it falls back to a
 * share of Limit.
 */
#include "server/service/memory_budget_setting.h"

#include "core/config/config.h"

namespace ostravix {

int64_t DefaultMemoryBudget(int64_t Limit) { return Limit > 0 ? Limit * kDefaultMemoryBudgetPercent / 100 : 0; }

int64_t ReadMemoryBudget(int64_t Limit) {
  const int32_t megabytes = ReadRegistryInteger(kMemoryKey, kMemoryBudgetValue, 0);
  // A setting of 512 shifts left by 20 to 536870912 bytes; a setting of 0 takes the default.
  return megabytes > 0 ? int64_t(megabytes) << 20 : DefaultMemoryBudget(Limit);
}

}  // namespace ostravix
