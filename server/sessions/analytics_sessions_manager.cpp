#include "server/sessions/analytics_sessions_manager.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "core/base/library_init.h"
#include "core/base/system_info.h"
#include "core/base/text_helpers.h"
#include "core/base/utf8.h"
#include "core/config/config.h"
#include "server/sessions/session_reaper.h"

namespace ostravix {
namespace {

// Written by the deferred initialization and finalization, read when sessions are made.
std::atomic<TWorkerThreadsScheduler*> gSessionScheduler{nullptr};

}  // namespace

TAnalyticsSessionsManager::TAnalyticsSessionsManager(TWorkerThreadsScheduler* Scheduler,
                                                     std::shared_ptr<TSessionTally> Tally, int MaxSessions,
                                                     std::shared_ptr<TSessionTally> Client)
    : scheduler_(Scheduler),
      tally_(Tally ? std::move(Tally) : std::make_shared<TSessionTally>()),
      client_(Client ? std::move(Client) : std::make_shared<TSessionTally>()),
      maxSessions_(MaxSessions) {}

TAnalyticsSessionsManager::~TAnalyticsSessionsManager() { ClearSessions(); }

TAnalyticsSession* TAnalyticsSessionsManager::CreateSession(const String& Name, TAnalyticsEngineType Engine,
                                                            TSessionRefusal* Refusal) {
  const TSessionRefusal refusal = this->Refusal(Name);
  if (Refusal) *Refusal = refusal;
  if (refusal != TSessionRefusal::None) return nullptr;
  TWorkerThreadsScheduler* scheduler = scheduler_ != nullptr ? scheduler_ : SessionScheduler();
  // One group for all of the client's: a client that feeds more sessions than the machine
  // can analyse gets its sessions' frames replaced, not other clients' turns.
  auto session = std::make_unique<TAnalyticsSession>(Engine, Name, scheduler, client_.get());
  sessions_.reserve(sessions_.size() + 1);  // nothing can fail once the name is in
  byName_.emplace(session->Name(), session.get());
  sessions_.push_back(std::move(session));
  ++tally_->Count;
  ++client_->Count;
  return sessions_.back().get();
}

TSessionRefusal TAnalyticsSessionsManager::Refusal(const String& Name) const {
  if (LocateSession(Name) != nullptr) return TSessionRefusal::NameTaken;
  if (Utf16Length(Name) > kMaxSessionNameLength) return TSessionRefusal::NameTooLong;
  if (Count() >= maxSessions_) return TSessionRefusal::TooMany;
  if (tally_->Count >= tally_->Max || tally_->Count + SessionsBeingFreed() >= tally_->Max + maxSessions_) {
    return TSessionRefusal::TooManyInAll;
  }
  if (client_->Count >= client_->Max) return TSessionRefusal::TooManyForClient;
  return TSessionRefusal::None;
}

TAnalyticsSession* TAnalyticsSessionsManager::LocateSession(std::string_view Name) const {
  // No name that long can be in (a character takes at most 3 bytes, or 4 for two units):
  // a peer's long name costs no hashing.
  if (Name.size() > kMaxSessionNameBytes) return nullptr;
  const auto found = byName_.find(Name);
  return found != byName_.end() ? found->second : nullptr;
}

void TAnalyticsSessionsManager::DeleteSession(std::string_view Name) {
  TAnalyticsSession* named = LocateSession(Name);
  if (named == nullptr) return;
  byName_.erase(named->Name());
  const auto it = std::find_if(sessions_.begin(), sessions_.end(), [&](const auto& s) { return s.get() == named; });
  std::unique_ptr<TAnalyticsSession> session = std::move(*it);
  sessions_.erase(it);
  --tally_->Count;
  --client_->Count;
  session->Retire();  // waits for its running turn
  std::vector<std::unique_ptr<TAnalyticsSession>> gone;
  gone.push_back(std::move(session));
  FreeSessionsApart(std::move(gone));
}

void TAnalyticsSessionsManager::ClearSessions() {
  // Retired one by one, each would wait for a turn that the scheduler's threads, taking the
  // sessions not yet retired in the same order, start just before.
  WithdrawSessions();
  // Taken out first, so the list never holds a session that is being freed.
  std::vector<std::unique_ptr<TAnalyticsSession>> sessions = std::move(sessions_);
  sessions_.clear();
  byName_.clear();
  tally_->Count -= static_cast<int>(sessions.size());
  client_->Count -= static_cast<int>(sessions.size());
  for (auto& session : sessions) session->Retire();
  FreeSessionsApart(std::move(sessions));
}

void TAnalyticsSessionsManager::WithdrawSessions() {
  std::vector<TWorkerThread*> workers;
  workers.reserve(sessions_.size());
  for (const auto& session : sessions_) workers.push_back(session.get());
  TWorkerThread::Withdraw(workers);
}

TWorkerThreadsScheduler* SessionScheduler() { return gSessionScheduler.load(std::memory_order_acquire); }

void CreateSessionScheduler() {
  if (SessionScheduler() != nullptr) return;
  CreateSessionReaper();
  const int count = ReadRegistryInteger(kSessionSchedulerKey, kSessionSchedulerThreadCountValue, GetProcessorCount());
  gSessionScheduler.store(new TWorkerThreadsScheduler(std::max(count, 1), tpNormal, kSessionSchedulerDebugName, false),
                          std::memory_order_release);
}

void FreeSessionScheduler() {
  // The sessions still waiting to be freed go first: they belong to the scheduler and to
  // the engines' libraries, which go after it.
  FreeSessionReaper();
  delete gSessionScheduler.exchange(nullptr, std::memory_order_acq_rel);
}

void RegisterSessionScheduler() {
  RegisterUnitInitProc(CreateSessionScheduler);
  RegisterUnitFinalizeProc(FreeSessionScheduler);
}

}  // namespace ostravix
