// TTrafego: the process-wide input and output byte counters that every socket feeds, and
// their current rates for the health answer.
//
// TrafegoCounters exists between CreateTrafegoCounters and FreeTrafegoCounters, which the
// deferred library initialization and finalization run; in between, every socket's life.
// It is held by a shared pointer, so a socket thread still counting when the finalization
// frees it counts into the old counters, never into freed memory.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "core/serialization/common_types.h"
#include "core/base/data_list.h"
#include "core/net/traffic_counter.h"

namespace ostravix {

// Frames of one media kind received and stored, as the product family counts them.
struct TMediaFrameCountInfo {
  TMediaKind MediaKind = mkVideo;
  int64_t Received = 0;
  int64_t Stored = 0;
};

class TTrafego {
public:
  // A negative amount is ignored.
  void IncInputTraffic(int Amount);
  void IncOutputTraffic(int Amount);
  // Bytes per second.
  int64_t GetInputTraffic();
  int64_t GetOutputTraffic();

  // Kept for the family's other servers; nothing in this one fills it.
  TSimpleDataList<TMediaFrameCountInfo>& MediaFrameCounts() { return mediaFrameCounts_; }

private:
  std::mutex lock_;
  TTrafficCounter input_;
  TTrafficCounter output_;
  TSimpleDataList<TMediaFrameCountInfo> mediaFrameCounts_;
};

// The process-wide counters; nullptr outside the deferred initialization. Any thread.
std::shared_ptr<TTrafego> TrafegoCounters();
void CreateTrafegoCounters();
void FreeTrafegoCounters();
// Count into TrafegoCounters when it exists (sockets call these for every read and write).
void CountInputTraffic(int Amount);
void CountOutputTraffic(int Amount);

// Adds the two above to the deferred initialization and finalization lists.
void RegisterTrafegoCounters();

}  // namespace ostravix
