// The server's up-time: whole seconds since the process started, from the 64-bit tick
// count, so it keeps counting past the 49.7 days where the 32-bit count wraps.
#pragma once

#include <cstdint>

namespace ostravix {

// Takes the start tick; InitializeServerModules calls it at process start.
void MarkServerStartTick();
uint64_t ServerStartTick();
// Tests put their own start here.
void SetServerStartTick(uint64_t Tick);

uint32_t ServerUpTimeSeconds();

}  // namespace ostravix
