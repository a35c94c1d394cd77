/*
 * Every reading goes through Read, which treats an empty source as 0. The constructor reads the
 * total memory and a first working set, then starts a shared timer that calls Sample every
 * kInterval milliseconds. Sample puts each CPU reading into a ring of sampleCount_ slots and works
 * out the mean of the whole ring again.
 */
#include "server/service/cpu_health.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "core/base/system_info.h"

namespace ostravix {

TCPUHealthSources TCPUHealthSources::System() {
  return {GetGlobalCPUUsage, GetUsedPhysicalMemory, GetProcessWorkingSetSize, GetTotalPhysicalMemory};
}

namespace {

template <class T>
T Read(const std::function<T()>& Source) {
  return Source ? Source() : T{};
}

}  // namespace

TCPUHealth::TCPUHealth(TCPUHealthSources Sources)
    : sources_(std::move(Sources)),
      workingSet_(Read(sources_.WorkingSet)),
      totalMemory_(Read(sources_.TotalMemory)) {
  timer_ = CreateSharedTimer();
  timer_->SetInterval(kInterval);
  timer_->SetOnTimer([this](TSharedTimer*) { Sample(); });
  timer_->SetEnabled(true);
}

TCPUHealth::~TCPUHealth() { FreeSharedTimer(timer_); }

void TCPUHealth::SetSampleCount(int Count) {
  // A count of 0 becomes 1 and a count of 25 becomes 10. The ring and its position are reset so
  // the mean never uses readings from outside the new window.
  sampleCount_ = std::clamp(Count, 1, kMaxSamples);
  samples_.fill(0);
  position_ = 0;
}

void TCPUHealth::Sample() {
  cpuUsage_ = Read(sources_.CPUUsage);
  usedMemory_ = Read(sources_.UsedMemory);
  workingSet_ = Read(sources_.WorkingSet);
  samples_[size_t(position_)] = cpuUsage_;
  position_ = (position_ + 1) % sampleCount_;
  const auto first = samples_.begin();
  // Slots not yet filled count as 0: with 10 slots and a first reading of 50, the mean is 5.
  averageCPUUsage_ = std::accumulate(first, first + sampleCount_, 0.0) / sampleCount_;
  if (OnSample) OnSample();
}

}  // namespace ostravix
