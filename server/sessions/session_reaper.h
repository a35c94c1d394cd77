// The "Session Reaper": a thread of its own that frees the sessions a client lets go, so
// that the service thread, which serves every client, is not held while hundreds of them
// (a closed connection's) give back their engines, decoders and pictures. The service
// thread only retires them (TAnalyticsSession::Retire: at most a wait for a turn in
// progress); what freeing them costs falls on this thread, below normal priority.
//
// It lives with the session scheduler (made after it, freed before it), and freeing it
// first frees every session still queued: none outlives the engines' libraries. Without it
// (a program or test that never made it) sessions are freed by the caller, at once.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "server/sessions/analytics_session.h"

namespace ostravix {

inline constexpr const char* kSessionReaperDebugName = "Session Reaper";

// Do nothing when the reaper already exists, or does not.
void CreateSessionReaper();
void FreeSessionReaper();
bool SessionReaperExists();

// Frees the sessions, which must be retired, in order.
void FreeSessionsApart(std::vector<std::unique_ptr<TAnalyticsSession>> Sessions);
// The sessions handed over and not freed yet: they still hold their memory, so the cap on
// sessions in all counts them (analytics_sessions_manager.h).
int SessionsBeingFreed();
// Runs Then once every session handed over before has been freed: on the reaper's thread,
// or at once on the caller's without a reaper. For what should follow their going (giving
// their memory back). On the reaper, what Then raises is dropped and the reaper goes on.
void AfterFreedSessions(std::function<void()> Then);

}  // namespace ostravix
