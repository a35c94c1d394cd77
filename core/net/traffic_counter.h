// TTrafficCounter: turns a running byte total into a bytes-per-second rate, recomputed at
// most once a second as the average since the previous computation.
#pragma once

#include <cstdint>

namespace ostravix {

// No lock of its own: TTrafego serializes it.
class TTrafficCounter {
public:
  TTrafficCounter();

  void AddTraffic(uint32_t Amount) { total_ += Amount; }
  uint32_t GetBytesPerSecond();
  int64_t Total() const { return total_; }

private:
  int64_t total_ = 0;
  int64_t sampleTotal_ = 0;
  uint32_t sampleTick_;
  uint32_t lastRate_ = 0;
};

}  // namespace ostravix
