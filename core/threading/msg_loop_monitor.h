// TMsgLoopMonitor: counts the messages a thread's loop has handled, for performance
// figures. The loop's runner brackets each message with BeginProcessMessage and
// EndProcessMessage; the monitor's executor reaches the monitored thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/threading/deferred_execute.h"
#include "core/base/types.h"

namespace ostravix {

class TMsgCounter {
public:
  TMsgCounter();  // records the tick of its creation
  void AccountMsg(uint32_t Amount) { total_.fetch_add(Amount, std::memory_order_relaxed); }
  uint64_t Total() const { return total_.load(std::memory_order_relaxed); }
  uint32_t CreationTick() const { return creationTick_; }

private:
  std::atomic<uint64_t> total_{0};
  const uint32_t creationTick_;
};

class TMsgLoopMonitor {
public:
  // Create on the monitored thread: the executor belongs to the creating thread.
  explicit TMsgLoopMonitor(const String& AName);

  void BeginProcessMessage() {}
  void EndProcessMessage() { counter_.AccountMsg(1); }
  // For a runner that handles messages in batches.
  void AccountMessages(uint32_t Count) { counter_.AccountMsg(Count); }

  const String& Name() const { return name_; }
  const TMsgCounter& Counter() const { return counter_; }
  TDeferredExecute& Executor() { return *executor_; }

private:
  const String name_;
  std::unique_ptr<TDeferredExecute> executor_;
  TMsgCounter counter_;
};

}  // namespace ostravix
