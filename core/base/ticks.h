// Millisecond tick arithmetic over the 32-bit tick counter, which wraps every 49.7 days:
// differences are taken modulo 2^32, so an interval shorter than that is right across a
// wrap. Ticks come from the process clock of platform/tick_clock.h (injectable in tests).
#pragma once

#include <cstdint>

#include "platform/tick_clock.h"

namespace ostravix {

inline uint32_t GetTicks() { return GetTickCount(); }

// Milliseconds from start to now: (now - start) modulo 2^32.
constexpr uint32_t TickDiff(uint32_t start, uint32_t now) { return now - start; }

inline uint32_t TicksSince(uint32_t start) { return TickDiff(start, GetTicks()); }

}  // namespace ostravix
