// TDebugThread: a diagnostic of the process's handling of exceptions on its threads. Every
// five seconds a low-priority thread looks for the marker file "RaiseDebugException" in the
// program folder; when it can delete the marker, it starts one TExceptionThread, which
// raises "Debug Exception" and ends (the thread base reports it on stderr with the
// thread's name; the process goes on).
//
// The marker is only acted on when it could be deleted: a service user who cannot delete a
// marker (a root-owned program folder) would otherwise raise an exception every five
// seconds. Such a marker is reported once.
#pragma once

#include <cstdint>
#include <memory>

#include "core/base/types.h"
#include "core/threading/simple_thread.h"
#include "core/threading/thread_timer.h"

namespace ostravix {

class TDebugThread {
public:
  static constexpr uint32_t kInterval = 5000;
  static constexpr char kMarkerName[] = "RaiseDebugException";

  // Looks for the marker in Folder (ending in '/'; the program folder by default) every
  // Interval milliseconds, from now.
  explicit TDebugThread(uint32_t Interval = kInterval, const String& Folder = String());
  // Stops and waits for the thread.
  ~TDebugThread();
  TDebugThread(const TDebugThread&) = delete;
  TDebugThread& operator=(const TDebugThread&) = delete;

  const String& MarkerFile() const { return marker_; }

private:
  void CheckMarker();

  const String marker_;
  bool reportedUndeletable_ = false;  // the timer's thread only
  std::unique_ptr<TThreadTimer> timer_;
};

// Raises "Debug Exception" on a thread of its own, which frees itself when it ends.
class TExceptionThread final : public TSimpleThread {
public:
  static constexpr char kMessage[] = "Debug Exception";

  // Starts a new one; nobody may touch it afterwards.
  static void Raise();

protected:
  void Execute() override;

private:
  TExceptionThread();
};

}  // namespace ostravix
