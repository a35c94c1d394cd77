/*
 * Builds the message counter, stamped with its creation tick, and the monitor, whose executor
 * binds to the constructing thread's message loop.
 */
#include "core/threading/msg_loop_monitor.h"

#include "core/base/ticks.h"

namespace ostravix {

TMsgCounter::TMsgCounter() : creationTick_(GetTicks()) {}

TMsgLoopMonitor::TMsgLoopMonitor(const String& AName)
    : name_(AName), executor_(std::make_unique<TDeferredExecute>()) {}

}  // namespace ostravix
