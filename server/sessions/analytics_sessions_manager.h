// A client connection's analytics sessions, by name, and the one scheduler every session of
// every connection runs on.
//
// The manager is used on the service thread only and has no lock. Deleting a session (and
// clearing, and freeing the manager) returns only after the session's running turn has
// ended, and no handler of the session runs afterwards: the connection relies on that to
// free its socket after its sessions.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "core/base/types.h"
#include "core/threading/worker_threads.h"
#include "server/sessions/analytics_session.h"

namespace ostravix {

class TAnalyticsSessionsManager {
public:
  // Sessions run on Scheduler; null means the process's SessionScheduler() at the time each
  // session is created.
  explicit TAnalyticsSessionsManager(TWorkerThreadsScheduler* Scheduler = nullptr);
  // Clears the sessions.
  ~TAnalyticsSessionsManager();
  TAnalyticsSessionsManager(const TAnalyticsSessionsManager&) = delete;
  TAnalyticsSessionsManager& operator=(const TAnalyticsSessionsManager&) = delete;

  // A new session, appended and owned; null when a session of that name exists (letter
  // case aside). The caller sets its handlers and calls Initialize. Raises
  // ESchedulerNotSupplied when there is no scheduler.
  TAnalyticsSession* CreateSession(const String& Name, TAnalyticsEngineType Engine);
  // The first session of that name, letter case aside (every script); null when none.
  TAnalyticsSession* LocateSession(const String& Name) const;
  // Frees the named session, if any, after its running turn.
  void DeleteSession(const String& Name);
  // Frees every session in list order.
  void ClearSessions();

  int Count() const { return static_cast<int>(sessions_.size()); }

private:
  // The index of the first session of that name; the count when none.
  size_t IndexOf(const String& Name) const;

  TWorkerThreadsScheduler* const scheduler_;
  std::vector<std::unique_ptr<TAnalyticsSession>> sessions_;
};

// The session scheduler's setting: HKEY_LOCAL_MACHINE (else HKEY_CURRENT_USER) key
// kSessionSchedulerKey, Integer "SessionSchedulerThreadCount"; absent gives one thread per
// processor, below 1 gives 1.
inline constexpr const char* kSessionSchedulerKey = "Software\\Quorvane Analytics\\MultiThread";
inline constexpr const char* kSessionSchedulerThreadCountValue = "SessionSchedulerThreadCount";
inline constexpr const char* kSessionSchedulerDebugName = "Analytics Session Scheduler";

// The process's session scheduler, "Analytics Session Scheduler": null outside the deferred
// initialization and finalization (Create does nothing while it exists).
TWorkerThreadsScheduler* SessionScheduler();
void CreateSessionScheduler();
// Every session must be gone first.
void FreeSessionScheduler();
// Adds the two above to the deferred initialization and finalization lists.
void RegisterSessionScheduler();

}  // namespace ostravix
