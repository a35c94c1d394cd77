// The SDK channel ids in use by the VCA engines of all sessions. One process-wide pool,
// created by the deferred library initialization and freed by its finalization, with a
// lock of its own: sessions on the service thread and elsewhere share it.
#pragma once

#include <cstdint>
#include <mutex>

#include "core/base/data_list.h"

namespace ostravix {

class TAnalyticsEngineVCAIDList {
public:
  // Appends an id not yet present and answers its index; -1 when present.
  int Add(int32_t ID);
  // The index of the id; -1 when absent.
  int Locate(int32_t ID) const;
  // Removes the id when present.
  void Remove(int32_t ID);
  // The smallest id of 0 or more not in the pool, added to it in the same locked step.
  int32_t GetFreeID();
  int Count() const;

  // Holds the pool's lock across several calls (the calls above take it too).
  void Lock() { lock_.lock(); }
  void Unlock() { lock_.unlock(); }

private:
  mutable std::recursive_mutex lock_;
  TSimpleDataList<int32_t> ids_;
};

// The process's pool; nullptr outside the deferred initialization.
TAnalyticsEngineVCAIDList* AnalyticsEngineVCAIDs();
// The deferred initialization's pair: create (when absent) and free the pool.
void CreateAnalyticsEngineVCAIDs();
void FreeAnalyticsEngineVCAIDs();

}  // namespace ostravix
