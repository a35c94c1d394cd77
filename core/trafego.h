// TTrafego: the process-wide input and output byte counters that every socket feeds, and
// their current rates for the health answer.
//
// TrafegoCounters exists between CreateTrafegoCounters and FreeTrafegoCounters, which the
// deferred library initialization and finalization run; in between, every socket's life.
#pragma once

#include <cstdint>
#include <mutex>

#include "core/traffic_counter.h"

namespace ostravix {

class TTrafego {
public:
  // A negative amount is ignored.
  void IncInputTraffic(int Amount);
  void IncOutputTraffic(int Amount);
  // Bytes per second.
  int64_t GetInputTraffic();
  int64_t GetOutputTraffic();

private:
  std::mutex lock_;
  TTrafficCounter input_;
  TTrafficCounter output_;
};

// The process-wide counters; nullptr outside the deferred initialization.
TTrafego* TrafegoCounters();
void CreateTrafegoCounters();
void FreeTrafegoCounters();

}  // namespace ostravix
