#include "core/threading/window_allocation.h"

#include <mutex>
#include <utility>

namespace ostravix {

namespace {

// Constant-initialized and never destroyed in effect: usable from any static
// initializer or destructor.
std::mutex gWindowAllocationLock;

}  // namespace

LoopHandle AllocateWindowLocked(MessageHandler handler) {
  MessageLoop& loop = MessageLoop::Current();
  std::lock_guard lock(gWindowAllocationLock);
  return loop.CreateHandle(std::move(handler));
}

void DeallocateWindowLocked(LoopHandle window) {
  if (window == 0) return;
  std::lock_guard lock(gWindowAllocationLock);
  MessageLoop::DestroyHandle(window);
}

}  // namespace ostravix
