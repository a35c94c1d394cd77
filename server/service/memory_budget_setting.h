// The memory budget's setting (memory_budget.h): HKEY_LOCAL_MACHINE (else HKEY_CURRENT_USER)
// key kMemoryKey, Integer kMemoryBudgetValue, in MiB, read once when the server starts.
// Absent, or below 1: kDefaultMemoryBudgetPercent of the memory the process may take
// (GetMemoryLimit: the machine's, or its control group's when that is less).
#pragma once

#include <cstdint>

namespace ostravix {

inline constexpr const char* kMemoryKey = "Software\\Quorvane Analytics\\Memory";
inline constexpr const char* kMemoryBudgetValue = "MemoryBudgetMB";
inline constexpr int kDefaultMemoryBudgetPercent = 75;

// The default of a process that may take Limit bytes; 0 (no budget) when that is unknown.
int64_t DefaultMemoryBudget(int64_t Limit);
// The budget in bytes: the setting, else the default for Limit.
int64_t ReadMemoryBudget(int64_t Limit);

}  // namespace ostravix
