#include "core/net/trafego.h"

#include "core/base/library_init.h"

namespace ostravix {
namespace {

// A plain lock around the pointer: cheap beside the counters' own lock, and understood by
// ThreadSanitizer, which the standard library's atomic shared pointer is not.
std::mutex gTrafegoLock;
std::shared_ptr<TTrafego> gTrafegoCounters;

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

std::shared_ptr<TTrafego> TrafegoCounters() {
  std::lock_guard lock(gTrafegoLock);
  return gTrafegoCounters;
}

void CreateTrafegoCounters() {
  std::lock_guard lock(gTrafegoLock);
  if (!gTrafegoCounters) gTrafegoCounters = std::make_shared<TTrafego>();
}

void FreeTrafegoCounters() {
  std::shared_ptr<TTrafego> freed;  // deleted after the lock is let go
  std::lock_guard lock(gTrafegoLock);
  freed.swap(gTrafegoCounters);
}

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
