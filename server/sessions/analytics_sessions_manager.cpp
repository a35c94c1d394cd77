#include "server/sessions/analytics_sessions_manager.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "core/base/library_init.h"
#include "core/base/system_info.h"
#include "core/base/text_helpers.h"
#include "core/config/config.h"

namespace ostravix {
namespace {

// Written by the deferred initialization and finalization, read when sessions are made.
std::atomic<TWorkerThreadsScheduler*> gSessionScheduler{nullptr};

}  // namespace

TAnalyticsSessionsManager::TAnalyticsSessionsManager(TWorkerThreadsScheduler* Scheduler) : scheduler_(Scheduler) {}

TAnalyticsSessionsManager::~TAnalyticsSessionsManager() { ClearSessions(); }

TAnalyticsSession* TAnalyticsSessionsManager::CreateSession(const String& Name, TAnalyticsEngineType Engine) {
  if (LocateSession(Name) != nullptr) return nullptr;
  TWorkerThreadsScheduler* scheduler = scheduler_ != nullptr ? scheduler_ : SessionScheduler();
  sessions_.push_back(std::make_unique<TAnalyticsSession>(Engine, Name, scheduler));
  return sessions_.back().get();
}

size_t TAnalyticsSessionsManager::IndexOf(const String& Name) const {
  const auto found = std::find_if(sessions_.begin(), sessions_.end(),
                                  [&](const auto& session) { return SameTextLocale(session->Name(), Name); });
  return static_cast<size_t>(found - sessions_.begin());
}

TAnalyticsSession* TAnalyticsSessionsManager::LocateSession(const String& Name) const {
  const size_t index = IndexOf(Name);
  return index < sessions_.size() ? sessions_[index].get() : nullptr;
}

void TAnalyticsSessionsManager::DeleteSession(const String& Name) {
  const size_t index = IndexOf(Name);
  if (index == sessions_.size()) return;
  std::unique_ptr<TAnalyticsSession> session = std::move(sessions_[index]);
  sessions_.erase(sessions_.begin() + static_cast<std::ptrdiff_t>(index));
  session.reset();  // waits for its running turn
}

void TAnalyticsSessionsManager::ClearSessions() {
  // Taken out first, so the list never holds a session that is being freed.
  std::vector<std::unique_ptr<TAnalyticsSession>> sessions = std::move(sessions_);
  sessions_.clear();
  for (auto& session : sessions) session.reset();
}

TWorkerThreadsScheduler* SessionScheduler() { return gSessionScheduler.load(std::memory_order_acquire); }

void CreateSessionScheduler() {
  if (SessionScheduler() != nullptr) return;
  const int count = ReadRegistryInteger(kSessionSchedulerKey, kSessionSchedulerThreadCountValue, GetProcessorCount());
  gSessionScheduler.store(new TWorkerThreadsScheduler(std::max(count, 1), tpNormal, kSessionSchedulerDebugName, false),
                          std::memory_order_release);
}

void FreeSessionScheduler() { delete gSessionScheduler.exchange(nullptr, std::memory_order_acq_rel); }

void RegisterSessionScheduler() {
  RegisterUnitInitProc(CreateSessionScheduler);
  RegisterUnitFinalizeProc(FreeSessionScheduler);
}

}  // namespace ostravix
