#include "server/service/cpu_health.h"

#include <algorithm>
#include <numeric>

#include "core/base/system_info.h"

namespace ostravix {

TCPUHealthSources TCPUHealthSources::System() { return {GetGlobalCPUUsage, GetUsedPhysicalMemory}; }

TCPUHealth::TCPUHealth(TCPUHealthSources Sources) : sources_(std::move(Sources)) {
  timer_ = CreateSharedTimer();
  timer_->SetInterval(kInterval);
  timer_->SetOnTimer([this](TSharedTimer*) { Sample(); });
  timer_->SetEnabled(true);
}

TCPUHealth::~TCPUHealth() { FreeSharedTimer(timer_); }

void TCPUHealth::SetSampleCount(int Count) {
  sampleCount_ = std::clamp(Count, 1, kMaxSamples);
  samples_.fill(0);
  position_ = 0;
}

void TCPUHealth::Sample() {
  cpuUsage_ = sources_.CPUUsage();
  usedMemory_ = sources_.UsedMemory();
  samples_[size_t(position_)] = cpuUsage_;
  position_ = (position_ + 1) % sampleCount_;
  const auto first = samples_.begin();
  averageCPUUsage_ = std::accumulate(first, first + sampleCount_, 0.0) / sampleCount_;
}

}  // namespace ostravix
