// Test helpers for commands loaded apart: the process's command loader for a scope, and a
// gate that holds the loads reaching it, so a test decides when a load ends.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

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

class LoadGate {
public:
  void Shut() {
    std::lock_guard lock(mutex_);
    open_ = false;
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    cv_.notify_all();
  }
  // Called by a load: waits while the gate is shut.
  void Pass() {
    std::unique_lock lock(mutex_);
    ++waiting_;
    cv_.notify_all();
    cv_.wait(lock, [&] { return open_; });
    --waiting_;
    ++passed_;
    cv_.notify_all();
  }
  // Waits until Count loads wait at the gate (false after a generous time).
  bool AwaitWaiting(int Count) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(60), [&] { return waiting_ >= Count; });
  }
  int Passed() {
    std::lock_guard lock(mutex_);
    return passed_;
  }

private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = true;
  int waiting_ = 0;
  int passed_ = 0;
};

}  // namespace ostravix::testing_support
