#include "core/threading/simple_thread.h"

#include <chrono>
#include <cstdio>
#include <exception>

#include "core/base/exceptions.h"

namespace ostravix {

TSimpleThread::TSimpleThread(const String& ADebugName) : debugName_(ADebugName) {}

TSimpleThread::~TSimpleThread() {
  if (freeOnTerminate_) return;  // the thread itself is deleting us
  TerminateAndWait();
}

void TSimpleThread::Start() {
  std::lock_guard start(startLock_);
  std::lock_guard lock(joinLock_);
  if (started_) return;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  startedDetached_ = freeOnTerminate_;
  if (startedDetached_) pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  const int rc = pthread_create(&thread_, &attr, &TSimpleThread::ThreadEntry, this);
  pthread_attr_destroy(&attr);
  if (rc != 0) throw Exception("Thread creation error");
  started_ = true;
}

void* TSimpleThread::ThreadEntry(void* self) {
  static_cast<TSimpleThread*>(self)->Run();
  return nullptr;
}

void TSimpleThread::Run() {
  // Start is done with the object before the thread goes on (a thread that frees itself
  // could otherwise be gone before Start returns).
  { std::lock_guard lock(startLock_); }
  SetCurrentThreadName(debugName_);
  SetCurrentThreadAffinity(affinity_);
  {
    std::lock_guard lock(threadLock_);
    kernelId_ = CurrentThreadKernelId();
    baseNice_ = CurrentThreadNice();
  }
  ApplyPriority();
  // A thread's failure must not end the process; it is told, with the thread's name.
  try {
    Execute();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Thread \"%s\" ended by an exception: %s\n", debugName_.c_str(), e.what());
  } catch (...) {
    std::fprintf(stderr, "Thread \"%s\" ended by an unknown exception\n", debugName_.c_str());
  }
  {
    // Once cleared, nobody adjusts this thread's priority: its id may soon be reused.
    std::lock_guard lock(threadLock_);
    kernelId_ = 0;
  }
  finished_.store(true, std::memory_order_release);
  if (!freeOnTerminate_) return;
  // Told to free itself from Execute: nobody will join the thread, so it must not linger.
  if (!startedDetached_) pthread_detach(pthread_self());
  delete this;
}

void TSimpleThread::Terminate() {
  terminated_.store(true, std::memory_order_release);
  WakeUp();
}

void TSimpleThread::WaitFor() {
  std::lock_guard lock(joinLock_);
  if (!started_ || joined_ || freeOnTerminate_) return;
  if (pthread_equal(thread_, pthread_self())) return;
  pthread_join(thread_, nullptr);
  joined_ = true;
}

void TSimpleThread::TerminateAndWait() {
  Terminate();
  WaitFor();
}

void TSimpleThread::WakeUp() {
  {
    std::lock_guard lock(wakeLock_);
    wakePending_ = true;
  }
  wakeSignal_.notify_all();
}

bool TSimpleThread::SleepAlertable(uint32_t ms) {
  std::unique_lock lock(wakeLock_);
  const auto woken = [this] { return wakePending_; };
  if (ms == kUntilWoken) {
    wakeSignal_.wait(lock, woken);
  } else {
    wakeSignal_.wait_for(lock, std::chrono::milliseconds(ms), woken);
  }
  const bool wasWoken = wakePending_;
  wakePending_ = false;
  return wasWoken;
}

void TSimpleThread::SetPriority(TThreadPriority priority) {
  priority_.store(priority, std::memory_order_release);
  ApplyPriority();
}

void TSimpleThread::ApplyPriority() {
  std::lock_guard lock(threadLock_);
  if (kernelId_ == 0) return;
  SetThreadPriorityOf(kernelId_, baseNice_, Priority());
}

}  // namespace ostravix
