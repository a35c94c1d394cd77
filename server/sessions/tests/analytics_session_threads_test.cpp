// The hand-over of frames between the service thread and the session scheduler's threads.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "server/sessions/analytics_session.h"
#include "server/sessions/session_reaper.h"
#include "server/sessions/tests/session_fakes.h"

namespace ostravix::test {
namespace {

using AnalyticsSessionThreads = SessionFixture;

TEST_F(AnalyticsSessionThreads, FramesPutInDuringATurnNeverWaitAndOnlyTheNewestRuns) {
  TAnalyticsSession& session = *LiveSession("cam");
  script.QueueEngine({aeOK, false, true});
  Put(session, "A");
  ASSERT_TRUE(script.WaitUntilHeld());

  // The service thread's calls on a thread of their own, so that a call blocked by the
  // running turn fails the test instead of hanging it. B is longer than C: C decoded with
  // any of B's bytes would show.
  std::future<void> calls = std::async(std::launch::async, [&] {
    Put(session, "B, a frame replaced before its turn");
    Put(session, "C");
  });
  const bool returned = calls.wait_for(kPatience) == std::future_status::ready;
  script.Release();
  calls.get();
  EXPECT_TRUE(returned) << "a frame for a busy session waited for its turn";
  ASSERT_TRUE(script.WaitForReports(2));

  manager.reset();
  scheduler.reset();  // nothing more can run
  EXPECT_EQ(script.Decoded(), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(script.Reports(), (std::vector<std::string>{"report seOK", "report seOK"}));
}

TEST_F(AnalyticsSessionThreads, DeletingASessionWaitsForItsTurnAndEndsItsWork) {
  TAnalyticsSession& session = *LiveSession("cam");
  script.QueueEngine({aeOK, false, true});
  Put(session, "A");
  ASSERT_TRUE(script.WaitUntilHeld());
  Put(session, "B");  // waiting, and never to run

  std::future<void> deleted = std::async(std::launch::async, [&] {
    manager->DeleteSession("cam");
    script.Log("deleted");
  });
  // Release only once the deletion is under way (the session is then terminated).
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!session.Terminated() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  script.Log("released");
  script.Release();
  deleted.get();

  scheduler.reset();  // nothing more can run
  EXPECT_EQ(script.Logged(), (std::vector<std::string>{"decode A", "released", "report seOK", "deleted"}));
  EXPECT_EQ(manager->Count(), 0);
}

// A client that clears, or leaves with, many fed sessions: once the clear has begun none of
// them starts a turn (its answer would go nowhere), and the clear waits for the turns
// already running only, not for a turn of each session in turn.
TEST_F(AnalyticsSessionThreads, ClearingStartsNoTurnAndWaitsOnlyForTheTurnsRunning) {
  constexpr int kSessions = 16;
  std::vector<TAnalyticsSession*> sessions;
  for (int i = 0; i < kSessions; ++i) sessions.push_back(LiveSession("s" + std::to_string(i)));
  // One held turn per scheduler thread; a later turn would run through.
  const int running = scheduler->ThreadCount();
  for (int i = 0; i < running; ++i) script.QueueEngine({aeOK, false, true});
  for (int i = 0; i < kSessions; ++i) Put(*sessions[size_t(i)], "s" + std::to_string(i));
  ASSERT_TRUE(script.WaitUntilHolding(running));
  ASSERT_EQ(scheduler->WaitingWorkers(), kSessions - running);

  std::future<void> cleared = std::async(std::launch::async, [&] {
    manager->ClearSessions();
    script.Log("cleared");
  });
  // Released once nothing waits any more: a clear that withdrew the sessions one at a time
  // would have them wait behind the held turns, and run once those end.
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (scheduler->WaitingWorkers() > 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(scheduler->WaitingWorkers(), 0) << "sessions still waited for a turn while the clear waited";
  const bool returnedEarly = cleared.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
  script.Log("released");
  for (int i = 0; i < running; ++i) script.Release();
  cleared.get();
  scheduler.reset();  // nothing more can run

  EXPECT_FALSE(returnedEarly) << "the clear returned while turns were running";
  EXPECT_EQ(script.Decoded().size(), size_t(running)) << "turns started after the clear began";
  // The running turns' reports all come before the clear returns.
  std::vector<std::string> logged = script.Logged();
  std::erase_if(logged, [](const std::string& entry) { return entry.rfind("decode", 0) == 0; });
  std::vector<std::string> expected = {"released"};
  expected.insert(expected.end(), size_t(running), "report seOK");
  expected.push_back("cleared");
  EXPECT_EQ(logged, expected);
  EXPECT_EQ(manager->Count(), 0);
}

// What the sessions a client lets go cost to free is paid on the reaper: the service thread
// returns while an engine is still being freed, and what follows their going (the memory
// trim) runs after the last of them.
TEST_F(AnalyticsSessionThreads, LetGoSessionsAreFreedOnTheReaperWithoutHoldingTheServiceThread) {
  CreateSessionReaper();
  LiveSession("a");
  LiveSession("b");
  script.WatchFrees(true);
  std::future<void> cleared = std::async(std::launch::async, [&] {
    manager->ClearSessions();
    script.Log("cleared");
  });
  ASSERT_TRUE(script.WaitUntilHeld());
  const bool returned = cleared.wait_for(kPatience) == std::future_status::ready;
  std::promise<void> followed;
  AfterFreedSessions([&] {
    script.Log("after");
    followed.set_value();
  });
  script.Release();
  const bool ran = followed.get_future().wait_for(kPatience) == std::future_status::ready;
  FreeSessionReaper();
  cleared.get();
  EXPECT_TRUE(returned) << "clearing the sessions waited for an engine's destructor";
  ASSERT_TRUE(ran);
  std::vector<std::string> logged = script.Logged();
  // "cleared" is logged while the first engine is held: after it or before it.
  std::erase(logged, "cleared");
  EXPECT_EQ(logged, (std::vector<std::string>{"engine freed on Session Reaper", "engine freed on Session Reaper", "after"}));
  EXPECT_EQ(manager->Count(), 0);
}

// Freeing the reaper (before the session scheduler and the engines' libraries go) frees
// every session still queued.
TEST_F(AnalyticsSessionThreads, FreeingTheReaperFreesTheSessionsStillQueued) {
  CreateSessionReaper();
  LiveSession("a");
  LiveSession("b");
  script.WatchFrees(true);
  manager->DeleteSession("a");
  manager->DeleteSession("b");  // queued behind a's held free
  std::future<void> released = std::async(std::launch::async, [&] {
    if (script.WaitUntilHeld()) script.Release();
  });
  FreeSessionReaper();
  released.get();
  EXPECT_FALSE(SessionReaperExists());
  EXPECT_EQ(script.Logged(), (std::vector<std::string>{"engine freed on Session Reaper", "engine freed on Session Reaper"}));
}

// A job that raises (the lazy start of the memory trim's thread, when no thread can be
// made) leaves the reaper running: the sessions handed over behind it are freed and counted
// out, or every create-session would be refused once the count reached the cap.
TEST_F(AnalyticsSessionThreads, AJobThatRaisesLeavesTheReaperRunningAndTheCountRight) {
  CreateSessionReaper();
  LiveSession("a");
  LiveSession("b");
  AfterFreedSessions([] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); });
  manager->ClearSessions();
  std::promise<void> freed;
  AfterFreedSessions([&] { freed.set_value(); });
  EXPECT_EQ(freed.get_future().wait_for(kPatience), std::future_status::ready) << "the reaper ended";
  EXPECT_EQ(SessionsBeingFreed(), 0);
  FreeSessionReaper();
}

// Sessions let go still hold their memory until the reaper has freed them: the cap in all
// lets them exceed it by one connection's worth and no more. A client that clears its
// sessions and makes them anew is not refused while the old ones go; sessions made beyond
// that are.
TEST_F(AnalyticsSessionThreads, SessionsBeingFreedExceedTheCapInAllByOneConnectionsWorthAtMost) {
  CreateSessionReaper();
  auto tally = std::make_shared<TSessionTally>();
  tally->Max = 2;
  TAnalyticsSessionsManager first(scheduler.get(), tally, 1), second(scheduler.get(), tally, 1);
  const auto create = [&](TAnalyticsSessionsManager& manager, const char* name) {
    TSessionRefusal refusal = TSessionRefusal::None;
    manager.CreateSession(name, atQuorvane, &refusal);
    return refusal;
  };
  ASSERT_EQ(create(first, "a"), TSessionRefusal::None);
  ASSERT_EQ(create(second, "b"), TSessionRefusal::None);
  script.WatchFrees(true);
  first.ClearSessions();
  second.ClearSessions();
  ASSERT_TRUE(script.WaitUntilHeld());
  EXPECT_EQ(SessionsBeingFreed(), 2);
  EXPECT_EQ(create(first, "c"), TSessionRefusal::None);  // 1 held and 2 going: within 2 + 1
  EXPECT_EQ(create(second, "d"), TSessionRefusal::TooManyInAll);
  std::promise<void> freed;
  AfterFreedSessions([&] { freed.set_value(); });
  script.Release();
  ASSERT_EQ(freed.get_future().wait_for(kPatience), std::future_status::ready);
  EXPECT_EQ(SessionsBeingFreed(), 0);
  EXPECT_EQ(create(second, "d"), TSessionRefusal::None);
  first.ClearSessions();
  second.ClearSessions();
  FreeSessionReaper();
}

TEST_F(AnalyticsSessionThreads, ABusySessionDoesNotHoldUpAnother) {
  TAnalyticsSession& busy = *LiveSession("busy");
  TAnalyticsSession& other = *LiveSession("other");
  script.QueueEngine({aeOK, false, true});
  Put(busy, "held");
  ASSERT_TRUE(script.WaitUntilHeld());
  Put(other, "free");
  const bool otherAnswered = script.WaitForReports(1);
  script.Release();
  EXPECT_TRUE(otherAnswered);
  ASSERT_TRUE(script.WaitForReports(2));
}

// A client's sessions take their turns as one, over all its connections' managers (which
// share its client tally): a calm client's session runs within one round of the clients,
// not after a turn of each connection another client has opened.
TEST_F(AnalyticsSessionThreads, AClientsSessionsTakeTheirTurnsAsOneOverAllItsConnections) {
  // One thread, so that turns run strictly in the scheduler's order.
  manager.reset();
  scheduler = std::make_unique<TWorkerThreadsScheduler>(1, tpNormal, "Test Sessions", false);
  auto busyClient = std::make_shared<TSessionTally>();
  constexpr int kConnections = 4, kPerConnection = 2;
  std::vector<std::unique_ptr<TAnalyticsSessionsManager>> busy;
  for (int i = 0; i < kConnections; ++i) {
    busy.push_back(std::make_unique<TAnalyticsSessionsManager>(scheduler.get(), nullptr, kMaxSessionsPerConnection,
                                                               busyClient));
  }
  TAnalyticsSessionsManager calmClient(scheduler.get());
  const auto live = [&](TAnalyticsSessionsManager& Manager, const std::string& Name) -> TAnalyticsSession& {
    TAnalyticsSession& session = *Manager.CreateSession(Name, atQuorvane);
    EXPECT_EQ(Initialize(session), seOK);
    return session;
  };

  script.QueueEngine({aeOK, false, true});
  Put(live(*busy[0], "held"), "held");
  ASSERT_TRUE(script.WaitUntilHeld());
  std::vector<std::string> expected = {"held"};
  for (int i = 0; i < kConnections * kPerConnection; ++i) {
    const std::string name = "busy " + std::to_string(i);
    Put(live(*busy[size_t(i % kConnections)], name), name);
    expected.push_back(name);
  }
  Put(live(calmClient, "calm"), "calm");
  expected.insert(expected.begin() + 2, "calm");
  script.Release();

  ASSERT_TRUE(script.WaitForDecodes(expected.size()));
  EXPECT_EQ(script.Decoded(), expected);
  EXPECT_EQ(busyClient->Count, kConnections * kPerConnection + 1);
  busy.clear();
  EXPECT_EQ(busyClient->Count, 0);
}

}  // namespace
}  // namespace ostravix::test
