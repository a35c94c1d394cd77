#include "core/net/trafego.h"

#include <atomic>

#include "core/base/library_init.h"

namespace ostravix {
namespace {

std::atomic<TTrafego*> gTrafegoCounters{nullptr};

}  // namespace

void TTrafego::IncInputTraffic(int Amount) {
  if (Amount < 0) return;
  std::lock_guard lock(lock_);
  input_.AddTraffic(static_cast<uint32_t>(Amount));
}

void TTrafego::IncOutputTraffic(int Amount) {
  if (Amount < 0) return;
  std::lock_guard lock(lock_);
  output_.AddTraffic(static_cast<uint32_t>(Amount));
}

int64_t TTrafego::GetInputTraffic() {
  std::lock_guard lock(lock_);
  return input_.GetBytesPerSecond();
}

int64_t TTrafego::GetOutputTraffic() {
  std::lock_guard lock(lock_);
  return output_.GetBytesPerSecond();
}

TTrafego* TrafegoCounters() { return gTrafegoCounters.load(std::memory_order_acquire); }

void CreateTrafegoCounters() {
  TTrafego* fresh = new TTrafego();
  TTrafego* none = nullptr;
  if (!gTrafegoCounters.compare_exchange_strong(none, fresh)) delete fresh;
}

void FreeTrafegoCounters() { delete gTrafegoCounters.exchange(nullptr); }

void CountInputTraffic(int Amount) {
  if (TTrafego* counters = TrafegoCounters()) counters->IncInputTraffic(Amount);
}

void CountOutputTraffic(int Amount) {
  if (TTrafego* counters = TrafegoCounters()) counters->IncOutputTraffic(Amount);
}

void RegisterTrafegoCounters() {
  RegisterUnitInitProc(CreateTrafegoCounters);
  RegisterUnitFinalizeProc(FreeTrafegoCounters);
}

}  // namespace ostravix
