// A client connection's analytics sessions, by name, and the one scheduler every session of
// every connection runs on.
//
// Names are at most kMaxSessionNameLength characters and unique letter case aside (every
// script, as SameTextLocale compares); a look-up is one hash of the name. A manager holds at
// most its own cap of sessions, and the managers sharing a tally (a server's connections) at
// most the tally's. What the sessions hold, which their configurations decide (a fed
// session 2.9 to 24 MiB, session_memory.h), the memory budget bounds, not the caps.
//
// The sessions of one client (the managers sharing a client tally: a client's connections)
// share one group of the scheduler (worker_threads.h), and hold at most the client tally's
// cap together: the scheduler's turns go round the clients first, then round each client's
// sessions, so that a client's waiting session runs within one round of the clients however
// many sessions, over however many connections, another client feeds. A manager without a
// client tally is a client of its own.
//
// The manager is used on the service thread only and has no lock (nor has the tally).
// Deleting a session (and clearing, and freeing the manager) returns only after the
// session's running turn has ended, and no handler of the session runs afterwards: the
// connection relies on that to free its socket after its sessions. Clearing (and freeing
// the manager) first withdraws every session from the scheduler, so that none starts a
// turn whose answer would go nowhere, and then waits only for the turns already running:
// a client that leaves with hundreds of fed sessions holds the service thread for one turn
// at most, not for a turn of each in turn. The sessions themselves
// are freed on the session reaper (session_reaper.h): a client that closes with hundreds of
// them does not hold the service thread while they go. Until they are freed they still hold
// their memory: the cap in all lets them exceed it by one connection's worth (a client that
// clears its sessions and makes them anew is not refused while the old ones go), and no
// more, so clients that make and let go sessions faster than the reaper frees them meet the
// cap, not the machine's memory.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/base/text_helpers.h"
#include "core/base/types.h"
#include "core/threading/worker_threads.h"
#include "server/sessions/analytics_session.h"

namespace ostravix {

// The longest session name, in characters (UTF-16 units, as the product family counts),
// and the most bytes such a name takes in UTF-8 (three a unit at most).
inline constexpr size_t kMaxSessionNameLength = 255;
inline constexpr size_t kMaxSessionNameBytes = 3 * kMaxSessionNameLength;
// The most sessions one connection holds, and all connections together.
inline constexpr int kMaxSessionsPerConnection = 400;
inline constexpr int kMaxSessions = 2000;

// The sessions of every manager that shares it, and the most they may be.
struct TSessionTally {
  int Max = kMaxSessions;
  int Count = 0;
};

// Why CreateSession made no session.
enum class TSessionRefusal { None, NameTaken, NameTooLong, TooMany, TooManyInAll, TooManyForClient };

class TAnalyticsSessionsManager {
public:
  // Sessions run on Scheduler; null means the process's SessionScheduler() at the time each
  // session is created. Tally: shared with the managers counted together; null gives this
  // manager one of its own. Client: shared with the managers of the same client, whose
  // sessions take their turns together; null: the manager is a client of its own.
  explicit TAnalyticsSessionsManager(TWorkerThreadsScheduler* Scheduler = nullptr,
                                     std::shared_ptr<TSessionTally> Tally = nullptr,
                                     int MaxSessions = kMaxSessionsPerConnection,
                                     std::shared_ptr<TSessionTally> Client = nullptr);
  // Clears the sessions.
  ~TAnalyticsSessionsManager();
  TAnalyticsSessionsManager(const TAnalyticsSessionsManager&) = delete;
  TAnalyticsSessionsManager& operator=(const TAnalyticsSessionsManager&) = delete;

  // A new session, appended and owned; null, with Refusal (when given) saying why, when a
  // session of that name exists (letter case aside), the name is too long or a cap is
  // reached (the manager's, the one in all, the client's), in that order of checks. The
  // caller sets its handlers and calls Initialize.
  // Raises ESchedulerNotSupplied when there is no scheduler.
  TAnalyticsSession* CreateSession(const String& Name, TAnalyticsEngineType Engine,
                                   TSessionRefusal* Refusal = nullptr);
  // Why CreateSession would make no session of that name now; None when it would make one.
  TSessionRefusal Refusal(const String& Name) const;
  // The session of that name, letter case aside (every script); null when none.
  TAnalyticsSession* LocateSession(std::string_view Name) const;
  // Frees the named session, if any, after its running turn.
  void DeleteSession(std::string_view Name);
  // Frees every session in list order, after the running turns; none starts a turn once
  // it is called.
  void ClearSessions();
  // No session starts a turn from now on; those running go on. Returns at once. What is
  // left to do is clearing or freeing the manager, which then waits for the running turns
  // only: whoever clears several managers withdraws them all first.
  void WithdrawSessions();

  int Count() const { return static_cast<int>(sessions_.size()); }
  int MaxSessions() const { return maxSessions_; }
  const TSessionTally& Tally() const { return *tally_; }
  const TSessionTally& Client() const { return *client_; }

private:
  TWorkerThreadsScheduler* const scheduler_;
  const std::shared_ptr<TSessionTally> tally_;
  const std::shared_ptr<TSessionTally> client_;
  const int maxSessions_;
  std::vector<std::unique_ptr<TAnalyticsSession>> sessions_;  // in creation order
  // Keys view the sessions' own names.
  std::unordered_map<std::string_view, TAnalyticsSession*, TextLocaleHash, TextLocaleEqual> byName_;
};

// The session scheduler's setting: HKEY_LOCAL_MACHINE (else HKEY_CURRENT_USER) key
// kSessionSchedulerKey, Integer "SessionSchedulerThreadCount"; absent gives one thread per
// processor, below 1 gives 1.
inline constexpr const char* kSessionSchedulerKey = "Software\\Quorvane Analytics\\MultiThread";
inline constexpr const char* kSessionSchedulerThreadCountValue = "SessionSchedulerThreadCount";
inline constexpr const char* kSessionSchedulerDebugName = "Analytics Session Scheduler";

// The process's session scheduler, "Analytics Session Scheduler": null outside the deferred
// initialization and finalization (Create does nothing while it exists). The session
// reaper is made and freed with it.
TWorkerThreadsScheduler* SessionScheduler();
void CreateSessionScheduler();
// Every session must be freed or retired first.
void FreeSessionScheduler();
// Adds the two above to the deferred initialization and finalization lists.
void RegisterSessionScheduler();

}  // namespace ostravix
