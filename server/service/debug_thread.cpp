/*
 * A thread timer calls CheckMarker every Interval milliseconds on a low-priority thread. The
 * unlink succeeds only when the marker exists and can be removed, and only then does Raise start a
 * TExceptionThread that frees itself and whose Execute throws.
 */
#include "server/service/debug_thread.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/base/exceptions.h"
#include "core/base/module_info.h"

namespace ostravix {

TDebugThread::TDebugThread(uint32_t Interval, const String& Folder)
    : marker_((Folder.empty() ? GetApplicationFolder() : Folder) + kMarkerName),
      timer_(std::make_unique<TThreadTimer>(pcLow, "Debug thread")) {
  timer_->SetPriority(tpLowest);
  timer_->SetInterval(Interval);
  timer_->SetOnTimer([this](TThreadTimer*) { CheckMarker(); });
  timer_->SetEnabled(true);
}

TDebugThread::~TDebugThread() = default;

void TDebugThread::CheckMarker() {
  // Deleting is the test for the marker: no gap between looking and deleting.
  if (unlink(marker_.c_str()) == 0) {
    TExceptionThread::Raise();
    return;
  }
  // errno is saved first because fprintf and strerror below may change it.
  const int error = errno;
  // A missing file, or a path that is not a folder, is the normal case and stays quiet. Any other
  // error, such as a permission error, is reported only once for each TDebugThread.
  if (error == ENOENT || error == ENOTDIR || reportedUndeletable_) return;
  reportedUndeletable_ = true;
  std::fprintf(stderr, "Debug thread: %s cannot be deleted (%s); no debug exception is raised for it\n",
               marker_.c_str(), std::strerror(error));
}

TExceptionThread::TExceptionThread() : TSimpleThread("Debug exception thread") { SetFreeOnTerminate(true); }

void TExceptionThread::Raise() {
  std::unique_ptr<TExceptionThread> thread(new TExceptionThread);
  thread->Start();
  // Ownership passes to the running thread, which deletes itself when it ends. If Start throws,
  // the unique_ptr still deletes the object.
  thread.release();  // it frees itself
}

void TExceptionThread::Execute() { throw Exception(kMessage); }

}  // namespace ostravix
