/*
 * Keeps the start tick in an atomic, so any thread can compute up-time as whole seconds since that
 * tick.
 */
#include "server/service/server_uptime.h"

#include <atomic>

#include "platform/tick_clock.h"

namespace ostravix {

namespace {
std::atomic<uint64_t> gServerStartTick{0};
}  // namespace

void MarkServerStartTick() { gServerStartTick.store(GetTickCount64()); }

uint64_t ServerStartTick() { return gServerStartTick.load(); }

void SetServerStartTick(uint64_t Tick) { gServerStartTick.store(Tick); }

// Truncated to 32 bits, which wraps only after about 136 years.
uint32_t ServerUpTimeSeconds() { return static_cast<uint32_t>((GetTickCount64() - ServerStartTick()) / 1000); }

}  // namespace ostravix
