// TSimpleThread: an operating-system thread that carries a debug name.
//
// The thread runs Execute once it is started. Start is never called from the base
// constructor: a virtual Execute is only safe to run once the most-derived object is
// complete, so a class that wants to run at once calls Start as the last step of its own
// (final) constructor, and otherwise its creator calls Start.
//
// Destruction: the base destructor terminates and joins the thread, but by then the
// derived parts are gone. A class whose Execute touches its own members therefore calls
// TerminateAndWait first in its own destructor.
//
// Every exception that leaves Execute is caught at the thread's entry and reported on stderr
// with the thread's debug name; the process goes on.
#pragma once

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "core/base/types.h"
#include "platform/os_thread.h"

namespace ostravix {

class TSimpleThread {
public:
  explicit TSimpleThread(const String& ADebugName);
  virtual ~TSimpleThread();
  TSimpleThread(const TSimpleThread&) = delete;
  TSimpleThread& operator=(const TSimpleThread&) = delete;

  // Creates the operating-system thread; only the first call does anything. Raises an
  // Exception when the system refuses to create a thread.
  void Start();

  // Asks Execute to end (it polls Terminated) and wakes an alertable sleep.
  void Terminate();
  bool Terminated() const { return terminated_.load(std::memory_order_acquire); }

  // Waits until Execute has ended. Does nothing before Start, on the thread itself, or
  // for a thread that frees itself.
  void WaitFor();
  void TerminateAndWait();
  bool Finished() const { return finished_.load(std::memory_order_acquire); }

  // The wake-up call: ends the thread's alertable sleep in progress, or the next one
  // when it is not sleeping now.
  void WakeUp();

  const String& DebugName() const { return debugName_; }

  // May be changed at any time; applied when the thread starts and, when it runs, at once.
  TThreadPriority Priority() const { return priority_.load(std::memory_order_acquire); }
  void SetPriority(TThreadPriority priority);

  // Binds the thread to one processor (-1: unbound). Takes effect at Start.
  void SetAffinity(int processor) { affinity_ = processor; }

  // The object deletes itself after Execute ends; set before Start (nobody may touch the
  // object after starting it then), or by Execute itself once nobody else will touch it.
  void SetFreeOnTerminate(bool value) { freeOnTerminate_ = value; }

protected:
  virtual void Execute() = 0;

  // Sleeps up to ms milliseconds on the calling thread, which must be this thread
  // (kUntilWoken: until WakeUp or Terminate). Returns true when WakeUp or Terminate ended
  // the sleep early.
  static constexpr uint32_t kUntilWoken = UINT32_MAX;
  bool SleepAlertable(uint32_t ms);

private:
  static void* ThreadEntry(void* self);
  void Run();
  void ApplyPriority();

  const String debugName_;
  std::atomic<TThreadPriority> priority_{tpNormal};
  int affinity_ = -1;
  bool freeOnTerminate_ = false;
  bool startedDetached_ = false;  // set by Start before the thread goes on

  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};

  std::mutex startLock_;  // held by Start; the new thread passes it before going on
  std::mutex joinLock_;   // guards the three fields below; held while joining
  pthread_t thread_{};
  bool started_ = false;
  bool joined_ = false;

  std::mutex threadLock_;  // guards the two fields below; the thread itself takes it
  int kernelId_ = 0;       // 0 while the thread does not run
  int baseNice_ = 0;

  std::mutex wakeLock_;
  std::condition_variable wakeSignal_;
  bool wakePending_ = false;
};

}  // namespace ostravix
