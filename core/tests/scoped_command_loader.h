// Test helpers for commands loaded apart: the process's command loader for a scope, and a
// gate that holds the loads reaching it, so a test decides when a load ends.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/protocol/command_loader.h"

namespace ostravix::testing_support {

struct ScopedCommandLoader {
  explicit ScopedCommandLoader(int Threads) {
    FreeCommandLoaderScheduler();
    CreateCommandLoaderScheduler(Threads);
  }
  ~ScopedCommandLoader() { FreeCommandLoaderScheduler(); }
  ScopedCommandLoader(const ScopedCommandLoader&) = delete;
  ScopedCommandLoader& operator=(const ScopedCommandLoader&) = delete;
};

// A load that waits longer than kPatience, or at a gate shut by its own thread (a load made
// where it should have been handed over: nothing would ever open the gate), fails the test
// and opens the gate, so that a regression of the loader fails where it is, not at the test
// runner's timeout.
class LoadGate {
public:
  static constexpr std::chrono::seconds kPatience{60};

  void Shut() {
    std::lock_guard lock(mutex_);
    open_ = false;
    shutBy_ = std::this_thread::get_id();
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    cv_.notify_all();
  }
  // Called by a load: waits while the gate is shut.
  void Pass() {
    std::unique_lock lock(mutex_);
    if (!open_ && shutBy_ == std::this_thread::get_id()) {
      ADD_FAILURE() << "a load reached the gate on the thread that shut it, which would wait for ever";
      open_ = true;
    }
    ++waiting_;
    cv_.notify_all();
    if (!cv_.wait_for(lock, kPatience, [&] { return open_; })) {
      ADD_FAILURE() << "a load waited at the shut gate for " << kPatience.count() << " s";
      open_ = true;
    }
    --waiting_;
    ++passed_;
    cv_.notify_all();
  }
  // Waits until Count loads wait at the gate (false after a generous time).
  bool AwaitWaiting(int Count) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, kPatience, [&] { return waiting_ >= Count; });
  }
  int Passed() {
    std::lock_guard lock(mutex_);
    return passed_;
  }

private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = true;
  std::thread::id shutBy_;
  int waiting_ = 0;
  int passed_ = 0;
};

}  // namespace ostravix::testing_support
