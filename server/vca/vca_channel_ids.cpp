/*
 * Keeps a mutex-guarded list of the SDK channel ids in use, plus the process-wide pointer that
 * holds one such list between create and free.
 */
#include "server/vca/vca_channel_ids.h"

#include <atomic>

namespace ostravix {

int TAnalyticsEngineVCAIDList::Add(int32_t ID) {
  // The mutex is recursive, so Locate can take it again while Add, Remove and GetFreeID already
  // hold it.
  std::lock_guard lock(lock_);
  if (Locate(ID) >= 0) return -1;
  return ids_.Add(ID);
}

int TAnalyticsEngineVCAIDList::Locate(int32_t ID) const {
  std::lock_guard lock(lock_);
  return ids_.IndexOfMatch(ID, [](int32_t a, int32_t b) { return a == b; });
}

void TAnalyticsEngineVCAIDList::Remove(int32_t ID) {
  std::lock_guard lock(lock_);
  const int index = Locate(ID);
  if (index >= 0) ids_.Delete(index);
}

// Scans upward from 0. With ids {0, 1, 3} in the pool the loop stops at 2, which is added and
// returned.
int32_t TAnalyticsEngineVCAIDList::GetFreeID() {
  std::lock_guard lock(lock_);
  int32_t id = 0;
  while (Locate(id) >= 0) ++id;
  ids_.Add(id);
  return id;
}

int TAnalyticsEngineVCAIDList::Count() const {
  std::lock_guard lock(lock_);
  return ids_.Count();
}

namespace {

// Swapped on the service thread only; atomic so that a reader elsewhere sees a whole value.
std::atomic<TAnalyticsEngineVCAIDList*> pool{nullptr};

}  // namespace

TAnalyticsEngineVCAIDList* AnalyticsEngineVCAIDs() { return pool.load(); }

void CreateAnalyticsEngineVCAIDs() {
  if (pool.load() == nullptr) pool.store(new TAnalyticsEngineVCAIDList);
}

// The pointer is cleared before the list is deleted, so a second call deletes nullptr and does
// nothing.
void FreeAnalyticsEngineVCAIDs() { delete pool.exchange(nullptr); }

}  // namespace ostravix
