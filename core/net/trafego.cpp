#include "core/net/trafego.h"

#include <atomic>

#include "core/base/library_init.h"

namespace ostravix {
namespace {

std::atomic<std::shared_ptr<TTrafego>> gTrafegoCounters;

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

std::shared_ptr<TTrafego> TrafegoCounters() { return gTrafegoCounters.load(); }

void CreateTrafegoCounters() {
  std::shared_ptr<TTrafego> none;
  gTrafegoCounters.compare_exchange_strong(none, std::make_shared<TTrafego>());
}

void FreeTrafegoCounters() { gTrafegoCounters.store(nullptr); }

void CountInputTraffic(int Amount) {
  if (const std::shared_ptr<TTrafego> counters = TrafegoCounters()) counters->IncInputTraffic(Amount);
}

void CountOutputTraffic(int Amount) {
  if (const std::shared_ptr<TTrafego> counters = TrafegoCounters()) counters->IncOutputTraffic(Amount);
}

void RegisterTrafegoCounters() {
  RegisterUnitInitProc(CreateTrafegoCounters);
  RegisterUnitFinalizeProc(FreeTrafegoCounters);
}

}  // namespace ostravix
