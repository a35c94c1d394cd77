// Hostile clients of one address against the running program, beside the calm clients
// (hostile_test_support.h), which come from another (127.0.0.1): 60 MiB session names in the
// commands that name a session; create-sessions just under the parameter budget over 16
// connections; sessions up to the cap in all over 5 connections; logged-in connections up
// to the connection cap; and fed sessions over 16 connections. Each judges what the calm
// address still gets while the other holds what it can: its create-sessions answered and
// granted, its session's frames, its logins.
#include <numeric>

#include "tools/tests/faults/hostile_budget_frames.h"
#include "tools/tests/faults/hostile_test_support.h"

namespace ostravix::faults::hostile {
namespace {

// The attacking address, and a second one for the attack that needs two.
constexpr const char* kAttacker = kAttackerAddress;
constexpr char kSecondAttacker[] = "127.0.0.3";

// Connections from kAttacker, each logged in; Count made at once, from threads.
std::vector<std::unique_ptr<AttackPeer>> AttackPeers(int32_t Port, int Count, const std::string& From = kAttacker) {
  std::vector<std::unique_ptr<AttackPeer>> peers(static_cast<size_t>(Count));
  std::vector<std::thread> opening;
  for (int i = 0; i < Count; ++i) {
    opening.emplace_back([&, i] { peers[size_t(i)] = std::make_unique<AttackPeer>(Port, true, 0, From); });
  }
  for (std::thread& t : opening) t.join();
  return peers;
}

// The peers logged in and still connected, once the server has had time to close those it
// makes room with.
int HeldPeers(const std::vector<std::unique_ptr<AttackPeer>>& Peers) {
  std::this_thread::sleep_for(Ms(500));
  return int(std::count_if(Peers.begin(), Peers.end(), [](const auto& p) { return p->Ready() && !p->Closed(); }));
}

// The frames of Command the peers read in all.
int64_t ReceivedByAll(const std::vector<std::unique_ptr<AttackPeer>>& Peers, std::string_view Command) {
  int64_t received = 0;
  for (const auto& peer : Peers) received += peer->Received(Command);
  return received;
}

void LeaveAll(std::vector<std::unique_ptr<AttackPeer>>& Peers) {
  std::vector<std::thread> leaving;
  for (auto& peer : Peers) leaving.emplace_back([&] { peer->Leave(Ms(20000)); });
  for (std::thread& t : leaving) t.join();
}

// --- names --------------------------------------------------------------------------------

// Delete-sessions, frames and counter sets, each naming a session by 60 MiB of letters,
// one after the other's answer (a health request follows each counter set, which has none).
TEST_F(HeavyHostileTest, SixtyMebibyteNamesInTheCommandsThatNameASession) {
  constexpr size_t kNameBytes = size_t(60) << 20;
  const String name(kNameBytes, 'n');
  TCommCommandAnalyticsDeleteSession del;
  del.Name = name;
  TCommCommandAnalyticsSessionSetCounter counter;
  counter.Name = name;
  counter.ID = 1;
  TBytes counterAndHealth = EncodeCommandFrame(counter);
  const TBytes health = HealthRequest();
  counterAndHealth.insert(counterAndHealth.end(), health.begin(), health.end());
  const std::vector<std::pair<TBytes, std::string_view>> frames = {
      {EncodeCommandFrame(del), CommandNameOf<TCommCommandAnalyticsDeleteSessionResponse>()},
      {InputFrame(name, Pictures()[0]), CommandNameOf<TCommCommandAnalyticsSessionInputDataResponse>()},
      {counterAndHealth, CommandNameOf<TCommCommandOstravixHealth>()},
  };
  AttackPlan plan;
  plan.Name = "60 MiB names in delete, frame and counter";
  // The frame as received, and before its answer goes out the name once more.
  plan.AllowedBytes = 2 * int64_t(kNameBytes) + (int64_t(16) << 20);
  plan.HealthP99Factor = 10;
  plan.HealthP99Floor = Ms(250);
  plan.Run = [&](AttackContext& c) {
    AttackPeer peer(c.Port, true, 0, kAttacker);
    std::map<std::string_view, int64_t> answers;
    int64_t sent = 0;
    c.Pressing();
    for (size_t i = 0; peer.Ready() && c.Pressed(); ++i) {
      const auto& [frame, answer] = frames[i % frames.size()];
      if (!peer.Send(frame, c.GiveUp)) break;
      ++sent;
      const auto patience = std::chrono::duration_cast<Ms>(c.GiveUp - TPeerClock::now());
      if (!peer.AwaitReceived(answer, ++answers[answer], patience, c.Stop)) break;
    }
    c.Answered("connections kept open", 1, !peer.Closed());
    peer.Leave(Ms(20000));
    int64_t answered = 0;
    for (const auto& [frame, answer] : frames) answered += peer.Received(answer);
    c.Answered("commands answered", sent, answered);
    return sent;
  };
  RunAttack(plan);
}

// --- the command loader -------------------------------------------------------------------

// How long each of Count create-sessions of a small session (each deleted again) took on
// Client, sorted; empty when one was not granted.
std::vector<double> CreateSeconds(TPeerClient& Client, int Count, const std::string& Stem) {
  std::vector<double> seconds;
  for (int i = 0; i < Count; ++i) {
    const String name = Stem + std::to_string(i);
    std::string error;
    const auto start = TPeerClock::now();
    if (!Client.CreateSession(name, *SessionConfiguration(), error)) return {};
    seconds.push_back(SecondsSince(start));
    if (!Client.DeleteSession(name)) return {};
  }
  std::sort(seconds.begin(), seconds.end());
  return seconds;
}

// How long each of Count Frames sent one after the other's answer (Answer) took on a
// connection of the attacking address, alone, sorted; empty when one was not answered.
std::vector<double> AnswerSeconds(int32_t Port, const TBytes& Frame, std::string_view Answer, int Count) {
  AttackPeer peer(Port, true, 0, kAttacker);
  std::vector<double> seconds;
  const std::atomic<bool> never{false};
  for (int i = 0; i < Count && peer.Ready(); ++i) {
    const auto start = TPeerClock::now();
    if (!peer.Send(Frame) || !peer.AwaitReceived(Answer, i + 1, Ms(20000), never)) return {};
    seconds.push_back(SecondsSince(start));
  }
  peer.Leave(Ms(20000));
  std::sort(seconds.begin(), seconds.end());
  return seconds;
}

// Sixteen connections of one address, each sending create-sessions just under the
// parameter budget one after another's answer, while the calm address makes sessions: its create-sessions
// are read beside the flood's, not after one load of each of its connections. Judged in
// loads of one such frame, timed alone in the same run: behind the flood's 16 loads on the
// loader's 2 threads the calm create waited 8 of them or more (2.0 s, a load 0.11 s, on the
// sanitizer build), beside them at most the one each thread is in.
TEST_F(HostileTest, BudgetSizedCreateSessionsOverSixteenConnectionsOfOneAddress) {
  constexpr int kConnections = 16, kCreates = 20;
  int64_t params = 0;
  const TBytes frame = BudgetSizedCreateSession("budget", params);
  std::vector<double> calm, during, load;
  AttackPlan plan;
  plan.Name = "budget-sized create-sessions, 16 connections of one address";
  // One frame as received on each connection, and the one being loaded its blocks.
  plan.AllowedBytes = (kConnections + 2) * int64_t(frame.size()) + (int64_t(64) << 20);
  plan.Run = [&](AttackContext& c) {
    std::string error;
    auto client = LoggedInClient(c.Port, error);
    if (!client) return int64_t(0);
    calm = CreateSeconds(*client, kCreates, "calm ");
    load = AnswerSeconds(c.Port, frame, CommandNameOf<TCommCommandAnalyticsCreateSessionResponse>(), 5);
    auto peers = AttackPeers(c.Port, kConnections);
    std::vector<int64_t> sentBy(kConnections, 0);
    std::atomic<bool> stop{false};
    std::vector<std::thread> senders;
    const auto created = CommandNameOf<TCommCommandAnalyticsCreateSessionResponse>();
    // The flood goes on until the calm address's create-sessions are done, each connection
    // in lockstep: it always has one load waiting, and its pongs are read within the
    // keep-alive (16 loads of one address take one loader thread in turn, some 0.4 to 0.9 s
    // each on a busy sanitizer build; frames queued behind them would wait past it).
    for (int i = 0; i < kConnections; ++i) {
      senders.emplace_back([&, i, p = peers[size_t(i)].get()] {
        int64_t& mine = sentBy[size_t(i)];
        while (p->Ready() && !stop && !c.Stop && p->Send(frame, TPeerClock::now() + Ms(60000))) {
          if (!p->AwaitReceived(created, ++mine, Ms(60000), c.Stop)) break;
        }
      });
    }
    // Once every connection has a load waiting.
    std::this_thread::sleep_for(Ms(1000));
    c.Pressing();
    during = CreateSeconds(*client, kCreates, "during ");
    stop = true;
    for (std::thread& t : senders) t.join();
    const int64_t sent = std::accumulate(sentBy.begin(), sentBy.end(), int64_t(0));
    c.Answered("connections kept open", kConnections, HeldPeers(peers));
    LeaveAll(peers);
    c.Answered("creates answered", sent, ReceivedByAll(peers, created));
    return sent;
  };
  RunAttack(plan);
  ASSERT_EQ(calm.size(), size_t(kCreates)) << "a calm create-session was refused";
  ASSERT_EQ(during.size(), size_t(kCreates)) << "a create-session of the calm address was refused under the flood";
  ASSERT_FALSE(load.empty()) << "a budget-sized create-session alone went unanswered";
  std::printf("calm address's create-sessions: p50 %.1f ms calm, %.1f ms beside the flood (p90 %.1f -> %.1f ms); "
              "one budget-sized load alone %.1f ms\n",
              1000 * Median(calm), 1000 * Median(during), 1000 * P90(calm), 1000 * P90(during), 1000 * Median(load));
  EXPECT_LE(Median(during), std::max(4 * Median(calm), Median(calm) + 2 * Median(load)))
      << "the calm address's create-sessions waited behind the flood's loads";
}

// --- sessions -----------------------------------------------------------------------------

// One address makes sessions over five connections until the server refuses them (1000, its
// half of the 2000 in all), then the calm address makes 80 sessions: each is granted.
TEST_F(HeavyHostileTest, SessionsOfOneAddressUpToWhatTheServerGrantsIt) {
  constexpr int kConnections = 5, kCalmCreates = 80;
  const int perConnection = kMaxSessionsPerConnection;
  std::vector<std::vector<TBytes>> creates(kConnections);
  for (int c = 0; c < kConnections; ++c) {
    for (int i = 0; i < perConnection; ++i) {
      creates[size_t(c)].push_back(CreateSessionFrame("s" + std::to_string(c) + "." + std::to_string(i),
                                                      *SessionConfiguration()));
    }
  }
  const auto created = CommandNameOf<TCommCommandAnalyticsCreateSessionResponse>();
  int granted = 0;
  std::vector<double> calm;
  AttackPlan plan;
  plan.Name = "sessions of one address to the cap, 5 connections";
  plan.Unit = "creates";
  // Idle sessions: the attacking address's half of the 2000 and the calm address's 80 (one
  // address granted all 2000 would pass it).
  plan.AllowedBytes = (1000 + kCalmCreates) * kIdleSessionBytes;
  plan.Run = [&](AttackContext& c) {
    auto peers = AttackPeers(c.Port, kConnections);
    std::atomic<int64_t> sent{0};
    std::vector<std::thread> creating;
    for (int i = 0; i < kConnections; ++i) {
      creating.emplace_back([&, i] {
        sent += SendAnswered(*peers[size_t(i)], creates[size_t(i)], created, 100, Ms(0), c.GiveUp, c.Stop);
        peers[size_t(i)]->AwaitReceived(created, int64_t(creates[size_t(i)].size()),
                                        std::chrono::duration_cast<Ms>(c.GiveUp - TPeerClock::now()), c.Stop);
      });
    }
    for (std::thread& t : creating) t.join();
    c.Pressing();
    std::string error;
    if (auto client = LoggedInClient(c.Port, error)) {
      for (int i = 0; i < kCalmCreates; ++i) {
        granted += client->CreateSession("calm " + std::to_string(i), *SessionConfiguration(), error);
      }
    }
    while (c.Pressed()) std::this_thread::sleep_for(Ms(20));
    c.Answered("connections kept open", kConnections, HeldPeers(peers));
    LeaveAll(peers);
    c.Answered("creates answered", sent, ReceivedByAll(peers, created));
    return int64_t(sent);
  };
  RunAttack(plan);
  EXPECT_EQ(granted, kCalmCreates) << "create-sessions of the calm address refused while another held the sessions";
}

// --- connections --------------------------------------------------------------------------

// The daemon may open 256 files, so it takes 128 connections: one address logs in as many as
// it can (64, its half), and the calm address's new logins get in. Then a second address
// takes what it can besides, up to the 126 that control logins may hold: an administrator
// still logs in, in the 2 kept for administrators.
TEST_F(HostileTest, LoggedInConnectionsOfOneAddressUpToTheConnectionCap) {
  constexpr int kOpenFiles = 256, kConnections = 128, kAttempts = 160;
  const OpenFilesLimit limit(8 * kOpenFiles);
  if (limit.Current() < rlim_t(4 * kOpenFiles)) GTEST_SKIP() << "this process may open only " << limit.Current() << " files";
  int held = 0, heldBySecond = 0;
  bool administrator = false;
  AttackPlan plan;
  plan.Name = "logged-in connections of one address to the cap";
  plan.Unit = "connections";
  plan.Options.OpenFiles = kOpenFiles;
  plan.AllowedBytes = kConnections * int64_t(kLoginMaxFrameBytes);
  plan.Run = [&](AttackContext& c) {
    auto peers = AttackPeers(c.Port, kAttempts);
    held = HeldPeers(peers);
    c.Pressing();
    while (c.Pressed() && !c.DuringDone()) std::this_thread::sleep_for(Ms(20));
    auto second = AttackPeers(c.Port, kAttempts, kSecondAttacker);
    heldBySecond = HeldPeers(second);
    TPeerClient admin(Quiet(), TPeerClock::now(), std::chrono::seconds(20));
    std::string error;
    bool refused = false;
    administrator = admin.Connect("127.0.0.1", uint16_t(c.Port), error) && admin.Login(true, "", refused, error) &&
                    admin.RequestHealth();
    std::printf("connections: the first address holds %d, the second %d; an administrator %s\n", held, heldBySecond,
                administrator ? "logged in" : ("did not log in: " + error).c_str());
    LeaveAll(peers);
    LeaveAll(second);
    return int64_t(held + heldBySecond);
  };
  RunAttack(plan);
  EXPECT_LE(held, kConnections / 2) << "one address held more than its share of the connections";
  EXPECT_LE(held + heldBySecond, 126) << "control logins took the room kept for administrators";
  EXPECT_TRUE(administrator) << "no room was kept for an administrator";
}

// --- analysis -----------------------------------------------------------------------------

// Sixteen connections of one address, each with 25 sessions fed 768 x 576 pictures as fast
// as they are answered: the calm session's frames wait for at most one of the address's
// turns, not for one turn of each of its connections.
TEST_F(HeavyHostileTest, FedSessionsOverSixteenConnectionsOfOneAddress) {
  constexpr int kConnections = 16, kSessions = 25;
  const auto created = CommandNameOf<TCommCommandAnalyticsCreateSessionResponse>();
  const auto answered = CommandNameOf<TCommCommandAnalyticsSessionInputDataResponse>();
  std::vector<std::vector<TBytes>> creates(kConnections), frames(kConnections);
  for (int c = 0; c < kConnections; ++c) {
    for (int i = 0; i < kSessions; ++i) {
      const String name = "fed " + std::to_string(c) + "." + std::to_string(i);
      creates[size_t(c)].push_back(CreateSessionFrame(name, *SessionConfiguration()));
      frames[size_t(c)].push_back(InputFrame(name, CalmPictures()[size_t(i) % CalmPictures().size()]));
    }
  }
  AttackPlan plan;
  plan.Name = "fed sessions, 16 connections of one address";
  // 400 fed sessions, one connection's worth, with the sanitizer's overhead, and the
  // pictures in flight.
  plan.AllowedBytes = kSessionBytesPerConnection * 3 / 2 + (int64_t(64) << 20);
  plan.FrameP50Factor = 8;
  plan.Run = [&](AttackContext& c) {
    auto peers = AttackPeers(c.Port, kConnections);
    std::atomic<int64_t> sent{0};
    std::atomic<int> made{0};
    std::vector<std::thread> feeding;
    for (int i = 0; i < kConnections; ++i) {
      feeding.emplace_back([&, i] {
        AttackPeer& peer = *peers[size_t(i)];
        if (SendAnswered(peer, creates[size_t(i)], created, kSessions, Ms(0), c.GiveUp, c.Stop) < kSessions ||
            !peer.AwaitReceived(created, kSessions, Ms(20000), c.Stop)) {
          return;
        }
        ++made;
        while (made < kConnections && c.Pressed()) std::this_thread::sleep_for(Ms(10));
        if (i == 0) c.Pressing();
        for (int64_t round = 1; c.Pressed(); ++round) {
          for (const TBytes& frame : frames[size_t(i)]) {
            if (!peer.Send(frame, c.Until)) return;
            ++sent;
          }
          if (!peer.AwaitReceived(answered, round * kSessions, Ms(20000), c.Stop)) return;
        }
      });
    }
    for (std::thread& t : feeding) t.join();
    c.Answered("connections whose sessions were all made", kConnections, made);
    c.Answered("connections kept open", kConnections, HeldPeers(peers));
    LeaveAll(peers);
    // Each round waits for all its answers: none is replaced.
    c.Answered("frames answered", sent, ReceivedByAll(peers, answered));
    return int64_t(sent);
  };
  RunAttack(plan);
}

}  // namespace
}  // namespace ostravix::faults::hostile
