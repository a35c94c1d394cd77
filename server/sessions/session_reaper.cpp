#include "server/sessions/session_reaper.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

#include "core/threading/simple_thread.h"

namespace ostravix {
namespace {

class TSessionReaper final : public TSimpleThread {
public:
  TSessionReaper() : TSimpleThread(kSessionReaperDebugName) {
    SetPriority(tpLower);
    Start();
  }

  // Runs what is queued, then ends the thread.
  ~TSessionReaper() override {
    {
      std::lock_guard lock(lock_);
      ending_ = true;
    }
    wake_.notify_one();
    TerminateAndWait();
  }

  void Queue(std::function<void()> Job) {
    {
      std::lock_guard lock(lock_);
      jobs_.push_back(std::move(Job));
    }
    wake_.notify_one();
  }

protected:
  void Execute() override {
    std::unique_lock lock(lock_);
    for (;;) {
      wake_.wait(lock, [this] { return ending_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // ending, and nothing left
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      try {
        job();
      } catch (...) {
        // One failed job (a trim thread that could not start) concerns itself only: the
        // reaper goes on, or the sessions queued behind it would never be freed nor counted
        // out, and every create-session would be refused once they reach the cap.
      }
      job = nullptr;  // what it holds goes here too, outside the lock
      lock.lock();
    }
  }

private:
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool ending_ = false;
};

std::mutex gLock;  // guards gReaper; held while queueing, so the reaper outlives the call
TSessionReaper* gReaper = nullptr;
std::atomic<int> gBeingFreed{0};

}  // namespace

void CreateSessionReaper() {
  std::lock_guard lock(gLock);
  if (!gReaper) gReaper = new TSessionReaper;
}

void FreeSessionReaper() {
  TSessionReaper* reaper;
  {
    std::lock_guard lock(gLock);
    reaper = std::exchange(gReaper, nullptr);
  }
  delete reaper;  // outside the lock: what it runs may hand over more
}

bool SessionReaperExists() {
  std::lock_guard lock(gLock);
  return gReaper != nullptr;
}

void FreeSessionsApart(std::vector<std::unique_ptr<TAnalyticsSession>> Sessions) {
  if (Sessions.empty()) return;
  // std::function copies what it holds: the sessions go in a shared vector.
  auto held = std::make_shared<std::vector<std::unique_ptr<TAnalyticsSession>>>(std::move(Sessions));
  std::unique_lock lock(gLock);
  if (gReaper) {
    gBeingFreed.fetch_add(static_cast<int>(held->size()), std::memory_order_relaxed);
    gReaper->Queue([held] {
      for (auto& session : *held) {
        session.reset();
        gBeingFreed.fetch_sub(1, std::memory_order_relaxed);
      }
    });
    return;
  }
  lock.unlock();
  held->clear();
}

int SessionsBeingFreed() { return gBeingFreed.load(std::memory_order_relaxed); }

void AfterFreedSessions(std::function<void()> Then) {
  std::unique_lock lock(gLock);
  if (gReaper) {
    gReaper->Queue(std::move(Then));
    return;
  }
  lock.unlock();
  Then();
}

}  // namespace ostravix
