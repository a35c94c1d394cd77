#include "platform/memory_manager.h"

#include <malloc.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/os_thread.h"

namespace ostravix {

namespace {

// Lives as long as the process: a static object would be destroyed at exit under the
// thread that waits on it.
class TTrimThread {
public:
  TTrimThread() { std::thread([this] { Run(); }).detach(); }

  void Request() {
    {
      std::lock_guard guard(lock_);
      wanted_ = true;
    }
    wake_.notify_one();
  }

private:
  void Run() {
    SetCurrentThreadName("Memory trim");
    std::unique_lock guard(lock_);
    for (;;) {
      wake_.wait(guard, [this] { return wanted_; });
      wanted_ = false;
      guard.unlock();
      TrimProcessMemory();
      guard.lock();
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  bool wanted_ = false;
};

}  // namespace

void ConfigureProcessMemoryManager() {
  // Frames up to a few MiB come from the heap and stay there for the next frame.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
}

void TrimProcessMemory() { malloc_trim(0); }

void TrimProcessMemoryInBackground() {
  static TTrimThread* const thread = new TTrimThread;
  thread->Request();
}

}  // namespace ostravix
