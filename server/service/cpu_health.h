// TCPUHealth: samples the system's CPU usage, used physical memory and this process's
// working set every second on the thread that creates it (a shared timer), keeps the mean
// CPU usage of the last ten samples, and reads the machine's physical memory once. A health
// answer is made from these alone: however many a client asks for, /proc is read once a
// second.
//
// Threads: created, sampled, read and freed on one thread (the service thread).
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "core/threading/shared_timer.h"

namespace ostravix {

// Where the readings come from; tests give their own. A source left empty reads 0.
struct TCPUHealthSources {
  std::function<int()> CPUUsage;         // percent since the previous reading
  std::function<int64_t()> UsedMemory;   // bytes: total minus available physical memory
  std::function<int64_t()> WorkingSet;   // bytes: this process's resident memory
  std::function<int64_t()> TotalMemory;  // bytes of physical memory (read once)

  static TCPUHealthSources System();
};

class TCPUHealth {
public:
  static constexpr int kInterval = 1000;
  static constexpr int kMaxSamples = 10;

  // The timer runs from now; the ring holds ten zero samples. The total memory and a first
  // working set are read at once.
  explicit TCPUHealth(TCPUHealthSources Sources = TCPUHealthSources::System());
  ~TCPUHealth();
  TCPUHealth(const TCPUHealth&) = delete;
  TCPUHealth& operator=(const TCPUHealth&) = delete;

  int CPUUsage() const { return cpuUsage_; }
  int64_t UsedMemory() const { return usedMemory_; }
  int64_t WorkingSet() const { return workingSet_; }
  int64_t TotalMemory() const { return totalMemory_; }
  // The mean of the whole ring: until it is full, the samples not taken yet count as 0.
  double AverageCPUUsage() const { return averageCPUUsage_; }

  // The ring's length, 1 to 10 (other requests are clamped); a change empties the ring.
  int SampleCount() const { return sampleCount_; }
  void SetSampleCount(int Count);

  // The timer's work: one reading of each source, into the ring; then OnSample.
  void Sample();
  // Called after each sample, on the same thread; may be empty.
  std::function<void()> OnSample;

private:
  TCPUHealthSources sources_;
  TSharedTimer* timer_ = nullptr;
  int cpuUsage_ = 0;
  int64_t usedMemory_ = 0;
  int64_t workingSet_ = 0;
  int64_t totalMemory_ = 0;
  double averageCPUUsage_ = 0;
  std::array<double, kMaxSamples> samples_{};
  int sampleCount_ = kMaxSamples;
  int position_ = 0;
};

}  // namespace ostravix
