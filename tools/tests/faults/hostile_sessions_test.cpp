// Hostile sessions against the running program, each attack beside the calm clients
// (hostile_test_support.h): ten thousand session creates on one connection, a thousand
// sessions of 16 KB names with frames for names that are none of them, and VCA sessions
// of 1,200 counters with long descriptions fed ten frames a second each.
#include <random>

#include "tools/tests/faults/hostile_test_support.h"

namespace ostravix::faults::hostile {
namespace {

TEST_F(HeavyHostileTest, TenThousandSessionCreatesOnOneConnection) {
  constexpr int kSessions = 10000;
  std::vector<TBytes> creates;
  for (int i = 0; i < kSessions; ++i) {
    String name = "s";
    name += std::to_string(i);
    creates.push_back(CreateSessionFrame(name, *SessionConfiguration()));
  }
  AttackPlan plan;
  plan.Name = "10,000 session creates";
  plan.Unit = "creates";
  // The cap's idle sessions: the creates past it are refused.
  plan.AllowedBytes = kSessionsPerConnection * kIdleSessionBytes;
  plan.Run = [&](AttackContext& c) {
    AttackPeer peer(c.Port);
    c.Pressing();
    const auto created = CommandNameOf<TCommCommandAnalyticsCreateSessionResponse>();
    const int64_t sent = peer.Ready() ? SendAnswered(peer, creates, created, 100, Ms(0), c.GiveUp, c.Stop) : 0;
    c.Answered("connections kept open", 1, !peer.Closed());
    peer.Leave(Ms(20000));
    c.Answered("creates answered", sent, peer.Received(created));
    return sent;
  };
  RunAttack(plan);
}

// Names of Length characters that differ only in their last eight, so that comparing two
// of them reads them whole.
String LongName(size_t Length, const std::string& Tail) {
  String name(Length - Tail.size(), 'n');
  return name + Tail;
}

// A thousand sessions named with 16 KB each, then a hundred frames a second for a name of
// that length that is none of them.
TEST_F(HostileTest, SessionsOfSixteenKilobyteNames) {
  constexpr int kSessions = 1000;
  constexpr size_t kLength = 16 * 1024;
  std::vector<TBytes> creates;
  for (int i = 0; i < kSessions; ++i) {
    char tail[16];
    std::snprintf(tail, sizeof tail, "%08d", i);
    creates.push_back(CreateSessionFrame(LongName(kLength, tail), *SessionConfiguration()));
  }
  const TBytes unknown = InputFrame(LongName(kLength, "zzzzzzzz"), Pictures()[0]);
  AttackPlan plan;
  plan.Name = "1,000 sessions of 16 KB names";
  plan.Unit = "creates and frames";
  // The names in flight and in their answers: the sessions themselves are refused.
  plan.AllowedBytes = 4 * kSessions * int64_t(kLength);
  plan.Run = [&](AttackContext& c) {
    AttackPeer peer(c.Port);
    c.Pressing();
    const auto created = CommandNameOf<TCommCommandAnalyticsCreateSessionResponse>();
    int64_t sent = peer.Ready() ? SendAnswered(peer, creates, created, 50, Ms(0), c.GiveUp, c.Stop) : 0;
    peer.AwaitReceived(created, sent, std::chrono::duration_cast<Ms>(c.GiveUp - TPeerClock::now()), c.Stop);
    const int64_t createsSent = sent;
    const auto until = std::min(TPeerClock::now() + c.Press, c.GiveUp);
    for (auto due = TPeerClock::now(); peer.Ready() && !c.Stop && due < until && peer.Send(unknown, until); ++sent) {
      due += Ms(10);
      std::this_thread::sleep_until(due);
    }
    c.Answered("connections kept open", 1, !peer.Closed());
    peer.Leave(Ms(20000));
    c.Answered("creates answered", createsSent, peer.Received(created));
    // Each answered that its session is none of them.
    c.Answered("frames for no session answered", sent - createsSent,
               peer.Received(CommandNameOf<TCommCommandAnalyticsSessionInputDataResponse>()));
    return sent;
  };
  RunAttack(plan);
}

// Eight VCA sessions, each with 1,200 counters of 1,000-character descriptions (a 1.6 MB
// create-session), fed a 768 x 576 picture ten times a second each. The descriptions are
// letters at random, as text that compresses no better than a client's would: every
// frame's counter list carries them all.
TEST_F(HostileTest, VcaSessionsOfManyCountersWithLongDescriptions) {
  constexpr int kSessions = 8, kCounters = 1200;
  std::mt19937 random(1200);
  TAnalyticsEngineConfigurationDataVCA configuration;
  configuration.Width = 360;
  configuration.Height = 240;
  configuration.Data.SetDefaults();
  for (int i = 0; i < kCounters; ++i) {
    TAnalyticsVCACounter counter;
    counter.SetDefaults();
    counter.ID = i;
    for (int c = 0; c < 1000; ++c) counter.Description += char('a' + random() % 26);
    counter.Position = {.Left = 10, .Top = 10, .Right = 100, .Bottom = 60};
    counter.XWidthRef = 360;
    counter.YHeightRef = 240;
    configuration.Data.Counters.Counters.push_back(counter);
  }
  std::vector<TBytes> creates, frames;
  for (int i = 0; i < kSessions; ++i) {
    const String name = "counters " + std::to_string(i);
    creates.push_back(CreateSessionFrame(name, configuration));
    frames.push_back(InputFrame(name, CalmPictures()[size_t(i) % CalmPictures().size()]));
  }
  std::printf("counters: create-session of %zu bytes\n", creates.front().size());
  AttackPlan plan;
  plan.Name = "8 sessions of 1,200 long counters";
  // The create-sessions as received and loaded, and each session's pictures and answers.
  plan.AllowedBytes = kSessions * (2 * int64_t(creates.front().size()) + (int64_t(8) << 20));
  plan.Run = [&](AttackContext& c) {
    AttackPeer peer(c.Port);
    const auto created = CommandNameOf<TCommCommandAnalyticsCreateSessionResponse>();
    const int64_t createsSent =
        peer.Ready() ? SendAnswered(peer, creates, created, kSessions, Ms(0), c.GiveUp, c.Stop) : 0;
    c.Pressing();
    peer.AwaitReceived(created, createsSent, std::chrono::duration_cast<Ms>(c.GiveUp - TPeerClock::now()), c.Stop);
    int64_t sent = createsSent;
    const auto until = std::min(TPeerClock::now() + c.Press, c.GiveUp);
    for (auto due = TPeerClock::now(); peer.Ready() && !c.Stop && due < until; due += Ms(100)) {
      for (const TBytes& frame : frames) sent += peer.Send(frame, until);
      std::this_thread::sleep_until(due);
    }
    std::printf("counters: %lld counter lists received\n",
                (long long)peer.Received(CommandNameOf<TCommCommandAnalyticsCounterList>()));
    c.Answered("connections kept open", 1, !peer.Closed());
    peer.Leave(Ms(20000));
    c.Answered("creates answered", createsSent, peer.Received(created));
    // A frame a newer one replaced is never answered: half of them must be.
    c.Answered("frames answered", sent - createsSent,
               peer.Received(CommandNameOf<TCommCommandAnalyticsSessionInputDataResponse>()), (sent - createsSent) / 2);
    return sent;
  };
  RunAttack(plan);
}

}  // namespace
}  // namespace ostravix::faults::hostile
