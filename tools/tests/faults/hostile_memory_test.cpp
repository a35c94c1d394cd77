// Hostile memory against the running program, each attack beside the calm clients
// (hostile_test_support.h): 60 MiB frames that clients leave behind on their connections
// (health requests, and frames of a command they are not served) and in their sessions,
// and the memory budget, pressed by sessions of the largest configuration and large frames
// against a daemon started with a low budget.
#include "core/config/config.h"
#include "server/engines/zone_limits.h"
#include "server/service/memory_budget_setting.h"
#include "server/sessions/session_memory.h"
#include "tools/tests/faults/hostile_test_support.h"

namespace ostravix::faults::hostile {
namespace {

constexpr int kClients = 16;
constexpr size_t kLargeFrameBytes = size_t(60) << 20;
// What the frames may leave behind once dealt with, the calm clients' growth apart: a
// tenth of one of them (the daemon held all sixteen, 1,002 MiB).
constexpr int64_t kLeftBehindBytes = int64_t(6) << 20;

// A frame of Command whose block carries Name and then Bytes "Padding" of Size bytes.
TBytes PaddedFrame(std::string_view Command, const String& Name, size_t Size) {
  TCommParams block;
  block.CreateStringParam("Name", Name);
  block.CreateBytesParam("Padding", TBytes(Size, 0x5A));
  return EncodeCommandFrame(Command, &block);
}

// Sends a health request on Peer and waits for its answer: whatever the peer sent before
// has been dealt with then.
bool Settled(AttackPeer& Peer, TPeerClock::time_point GiveUp, const std::atomic<bool>& Stop) {
  const auto health = CommandNameOf<TCommCommandOstravixHealth>();
  const int64_t answered = Peer.Received(health);
  return Peer.Send(HealthRequest(), GiveUp) &&
         Peer.AwaitReceived(health, answered + 1, std::chrono::duration_cast<Ms>(GiveUp - TPeerClock::now()), Stop);
}

// What the attack measured while its clients stayed: the daemon's resident memory before
// it, and once the frames were dealt with and a sampler's second had passed.
struct HeldMemory {
  int64_t BeforeKiB = 0;
  int64_t AfterKiB = -1;

  void Judge(std::vector<std::string>& Failed) const {
    std::printf("memory while the clients stayed: %.1f MiB before, %.1f MiB after their frames\n", Mib(BeforeKiB),
                Mib(AfterKiB));
    if (AfterKiB < 0) {
      Failed.push_back("frames not dealt with");
    } else if (AfterKiB - BeforeKiB > (kLeftBehindBytes + kCalmMemoryMarginBytes) >> 10) {
      Failed.push_back("memory left behind: " + std::to_string((AfterKiB - BeforeKiB) >> 10) + " MiB");
    }
  }
};

// Sixteen logged-in clients each send Frame once, one after the other, and stay (reading
// what they are sent) until the frames are dealt with and the memory is read, and the
// attack has pressed its time; then they leave.
int64_t SixteenClientsLeave(AttackContext& Context, const TBytes& Frame, HeldMemory& Held,
                            const std::function<int64_t()>& RssKiB) {
  Held.BeforeKiB = RssKiB();
  std::vector<std::unique_ptr<AttackPeer>> peers;
  for (int i = 0; i < kClients; ++i) peers.push_back(std::make_unique<AttackPeer>(Context.Port));
  Context.Pressing();
  int64_t settled = 0;
  for (auto& peer : peers) {
    if (!peer->Ready() || Context.Stop || !peer->Send(Frame, Context.GiveUp) ||
        !Settled(*peer, Context.GiveUp, Context.Stop)) {
      break;
    }
    ++settled;
  }
  if (settled == kClients) {
    std::this_thread::sleep_for(Ms(1500));
    Held.AfterKiB = RssKiB();
  }
  while (Context.Pressed()) std::this_thread::sleep_for(Ms(20));
  for (auto& peer : peers) peer->Leave(Ms(20000));
  return settled;
}

// The plan of sixteen clients that each leave Frame behind on their connection.
AttackPlan LeftOnSixteenConnections(const std::string& Name, const TBytes& Frame, HeldMemory& Held,
                                    const std::function<int64_t()>& RssKiB) {
  AttackPlan plan;
  plan.Name = Name;
  // One on its way in, and one given back but still in the allocator's hands.
  plan.AllowedBytes = 2 * int64_t(Frame.size());
  plan.Run = [&Frame, &Held, RssKiB](AttackContext& c) { return SixteenClientsLeave(c, Frame, Held, RssKiB); };
  plan.Judge = [&Held](const std::string&, std::vector<std::string>& Failed) { Held.Judge(Failed); };
  return plan;
}

TEST_F(HeavyHostileTest, SixtyMebibyteHealthRequestsLeftOnSixteenConnections) {
  const TBytes frame = PaddedFrame(CommandNameOf<TCommCommandAnalyticsGetServerHealth>(), "", kLargeFrameBytes);
  HeldMemory held;
  AttackPlan plan = LeftOnSixteenConnections("60 MiB health requests left on 16 connections", frame, held,
                                             [this] { return Server().RssKiB(); });
  RunAttack(plan);
}

// A command the clients are not served (the server's own zone list): dropped unread.
TEST_F(HeavyHostileTest, SixtyMebibyteFramesNotServedLeftOnSixteenConnections) {
  const TBytes frame = PaddedFrame(CommandNameOf<TCommCommandAnalyticsZoneList>(), "calm", kLargeFrameBytes);
  HeldMemory held;
  AttackPlan plan = LeftOnSixteenConnections("60 MiB frames not served left on 16 connections", frame, held,
                                             [this] { return Server().RssKiB(); });
  RunAttack(plan);
}

// Sixteen sessions on one connection, each fed one 60 MiB frame (a 768 x 576 picture and
// what trails it), one after the other; the sessions stay while the memory is read.
TEST_F(HeavyHostileTest, SixtyMebibyteFramesLeftInSixteenSessions) {
  HeldMemory held;
  AttackPlan plan;
  plan.Name = "60 MiB frames left in 16 sessions";
  // One frame on its way in and one in a session, with the session's buffers.
  plan.AllowedBytes = 3 * int64_t(kLargeFrameBytes);
  plan.Run = [&](AttackContext& c) {
    held.BeforeKiB = Server().RssKiB();
    AttackPeer peer(c.Port);
    // Names of one length, so that one frame serves them all with its name rewritten.
    const auto name = [](int I) { return String("large ") + char('a' + I / 10) + char('0' + I % 10); };
    std::vector<TBytes> creates;
    for (int i = 0; i < kClients; ++i) creates.push_back(CreateSessionFrame(name(i), *SessionConfiguration()));
    const auto created = CommandNameOf<TCommCommandAnalyticsCreateSessionResponse>();
    int64_t sent = peer.Ready() ? SendAnswered(peer, creates, created, kClients, Ms(0), c.GiveUp, c.Stop) : 0;
    peer.AwaitReceived(created, sent, std::chrono::duration_cast<Ms>(c.GiveUp - TPeerClock::now()), c.Stop);
    c.Pressing();
    TBytes payload = CalmPictures()[0];
    payload.resize(kLargeFrameBytes, 0);
    TCommCommandAnalyticsSessionInputData command;
    command.Name = name(0);
    command.FrameType = peer::kJpegFrameType;
    command.FrameData = TPayloadBytes::View(payload);
    TBytes frame = EncodeCommandFrame(command);
    payload = TBytes();
    const auto at = std::search(frame.begin(), frame.end(), command.Name.begin(), command.Name.end());
    const auto answered = CommandNameOf<TCommCommandAnalyticsSessionInputDataResponse>();
    int64_t fed = 0;
    for (int i = 0; i < kClients && peer.Ready() && !c.Stop; ++i) {
      const String named = name(i);
      std::copy(named.begin(), named.end(), at);
      if (!peer.Send(frame, c.GiveUp)) break;
      if (!peer.AwaitReceived(answered, fed + 1, std::chrono::duration_cast<Ms>(c.GiveUp - TPeerClock::now()), c.Stop)) break;
      ++fed;
    }
    if (fed == kClients) {
      std::this_thread::sleep_for(Ms(1500));
      held.AfterKiB = Server().RssKiB();
    }
    while (c.Pressed()) std::this_thread::sleep_for(Ms(20));
    peer.Leave(Ms(20000));
    return fed;
  };
  plan.Judge = [&](const std::string&, std::vector<std::string>& Failed) { held.Judge(Failed); };
  RunAttack(plan);
}

// --- the memory budget --------------------------------------------------------------------

// The daemon's budget in this attack: its calm memory under the sanitizer (some 200 MiB)
// and a few hundred MiB more, far below what the attack would take it to.
constexpr int32_t kBudgetMiB = 640;

// The largest configuration one session may hold, in memory: as many zones and zone points
// as one session may hold (256 zones of 64 points), each zone's region as costly as its
// points allow, with face detection on or off.
std::unique_ptr<TAnalyticsEngineConfigurationDataQuorvane> LargestConfiguration(bool Faces) {
  return ZonedConfiguration(int(kMaxSessionZones), int(kMaxSessionZonePoints / kMaxSessionZones), Faces);
}

TBytes LargestCreateSession(const String& Name) { return CreateSessionFrame(Name, *LargestConfiguration(true)); }

// What the sessions' client saw.
struct SessionsMade {
  std::atomic<int64_t> Made{0}, Frames{0}, Answered{0}, Analysed{0};
  std::atomic<bool> Done{false};  // it has met the budget, or given up
  std::string FirstRefusal;
};

// Makes sessions of the largest configuration on Wire until the budget refuses one (or the
// connection's cap), then feeds each of those made a 768 x 576 picture.
void MakeAndFeed(WirePeer& Wire, AttackContext& Context, SessionsMade& Seen) {
  const auto created = CommandNameOf<TCommCommandAnalyticsCreateSessionResponse>();
  const auto answered = CommandNameOf<TCommCommandAnalyticsSessionInputDataResponse>();
  TPeerReceived r;
  size_t size = 0;
  std::vector<TBytes> frames;
  // Making them is the set-up, bounded by the attack's patience, not its pressing time: a
  // session of this configuration takes a busy sanitizer build half a second.
  while (!Context.Stop && TPeerClock::now() < Context.GiveUp && frames.size() < size_t(kMaxSessionsPerConnection)) {
    const String name = "largest " + std::to_string(frames.size());
    if (!Wire.Send(LargestCreateSession(name)) || !Wire.ReadUntil(created, r, size)) break;
    const String code = r.Params.ReadStringParam("ResponseCode", true);
    if (code != "crcOK") {
      Seen.FirstRefusal = code + "/" + r.Params.ReadStringParam("SessionErrorCode", true);
      break;
    }
    ++Seen.Made;
    frames.push_back(InputFrame(name, CalmPictures()[frames.size() % CalmPictures().size()]));
  }
  Seen.Done = true;
  for (const TBytes& frame : frames) {
    if (!Wire.Send(frame)) return;
    ++Seen.Frames;
  }
  for (size_t i = 0; i < frames.size(); ++i) {
    if (!Wire.ReadUntil(answered, r, size)) return;
    ++Seen.Answered;
    if (r.Params.ReadStringParam("ResponseCode", true) == "sidOK") ++Seen.Analysed;
  }
}

// One client makes sessions of the largest configuration until the budget refuses one and
// feeds each of those it got a picture; meanwhile four more send 60 MiB health requests as
// fast as they are dealt with. The memory never passes the budget by more than one frame's worth; the refusals
// come with their codes, the sessions made are served, and the lines stay within the
// throttle's.
TEST_F(HeavyHostileTest, TheMemoryBudgetHoldsAgainstSessionsAndLargeFrames) {
  constexpr int kFlooders = 4;
  {
    TConfig setting;
    ASSERT_TRUE(setting.Open(kMemoryKey, true));
    setting.WriteInteger(kMemoryBudgetValue, kBudgetMiB);
  }
  const TBytes health = PaddedFrame(CommandNameOf<TCommCommandAnalyticsGetServerHealth>(), "", kLargeFrameBytes);
  SessionsMade sessions;
  std::atomic<int64_t> healthSent{0}, healthAnswered{0};
  int64_t peakKiB = 0;
  AttackPlan plan;
  plan.Name = "memory budget of 640 MiB";
  plan.Unit = "sessions and frames";
  plan.Seconds = 2 * AttackSeconds();
  plan.AllowedBytes = (int64_t(kBudgetMiB) << 20) + int64_t(kLargeFrameBytes);
  plan.Run = [&](AttackContext& c) {
    std::thread maker([&] {
      WirePeer wire(c.Port);
      if (wire.Connected() && wire.LogIn()) MakeAndFeed(wire, c, sessions);
      sessions.Done = true;
    });
    // The pressure is on once the sessions are made (their frames go meanwhile), for the
    // attack's pressing time from then.
    while (!sessions.Done && !c.Stop) std::this_thread::sleep_for(Ms(10));
    c.Pressing();
    const auto pressUntil = TPeerClock::now() + c.Press;
    const auto giveUp = pressUntil + Ms(20000);
    std::vector<std::thread> flooders;
    for (int i = 0; i < kFlooders; ++i) {
      flooders.emplace_back([&] {
        AttackPeer peer(c.Port);
        int64_t sent = 0;
        while (peer.Ready() && !c.Stop && TPeerClock::now() < pressUntil && peer.Send(health, giveUp) &&
               Settled(peer, giveUp, c.Stop)) {
          ++sent;
        }
        peer.Leave(Ms(20000));
        // Each was followed by a small request, always answered.
        healthSent += sent;
        healthAnswered += peer.Received(CommandNameOf<TCommCommandOstravixHealth>()) - sent;
      });
    }
    for (std::thread& t : flooders) t.join();
    maker.join();
    peakKiB = Server().PeakRssKiB();
    return sessions.Made + sessions.Frames + healthSent;
  };
  plan.Judge = [&](const std::string& Stderr, std::vector<std::string>& Failed) {
    const int64_t lines = std::count(Stderr.begin(), Stderr.end(), '\n');
    std::printf("budget: %lld sessions made, the next refused %s; %lld of %lld frames answered, %lld analysed; %lld "
                "of %lld 60 MiB requests answered; peak %.1f MiB; %lld lines on stderr\n",
                (long long)sessions.Made, sessions.FirstRefusal.c_str(), (long long)sessions.Answered,
                (long long)sessions.Frames, (long long)sessions.Analysed, (long long)healthAnswered,
                (long long)healthSent, Mib(peakKiB), (long long)lines);
    if (sessions.Made == 0 || sessions.FirstRefusal != "crcErrorInitializingSession/seError") {
      Failed.push_back("sessions not refused at the budget");
    }
    if (sessions.Analysed != sessions.Made) Failed.push_back("sessions not served");
    if (healthSent == 0 || healthAnswered >= healthSent) Failed.push_back("large frames not refused");
    if (peakKiB > ((int64_t(kBudgetMiB) << 20) + int64_t(kLargeFrameBytes) + kCalmMemoryMarginBytes) >> 10) {
      Failed.push_back("peak past the budget by more than a frame");
    }
    // A kind of line a minute from each connection, and the count it held back.
    if (lines > int64_t(kFlooders + 1) * kLinesPerKindAndMinute) {
      Failed.push_back(std::to_string(lines) + " stderr lines");
    }
  };
  RunAttack(plan);
}

// --- what a session costs -------------------------------------------------------------------

// What a session holds by its configuration, idle (made, no frame yet) and fed (768 x 576
// pictures), against the figure the budget counts it at: docs/operations.md's table, made
// on the release build (the sanitizer's allocator adds its own). Not run by default
// (--gtest_also_run_disabled_tests).
TEST_F(HostileTest, DISABLED_SessionCostsByConfiguration) {
  constexpr int kSessions = 100, kRounds = 5;
  struct Case {
    const char* label;
    std::unique_ptr<TAnalyticsEngineConfigurationDataQuorvane> configuration;
  };
  const auto oneZone = [](bool Faces) {
    auto configuration = ZonedConfiguration(1, 0, Faces);
    configuration->Data.Zones.Zones[0].Points = {{10, 10}, {310, 10}, {310, 230}, {10, 230}};
    return configuration;
  };
  const Case cases[] = {
      {"no zone", ZonedConfiguration(0, 0)},
      {"one zone", oneZone(false)},
      {"one zone, faces", oneZone(true)},
      {"largest", LargestConfiguration(false)},
      {"largest, faces", LargestConfiguration(true)},
  };
  for (const Case& c : cases) {
    InOwnNetwork([&] {
      ASSERT_TRUE(StartDaemon());
      WirePeer wire(Port());
      ASSERT_TRUE(wire.Connected() && wire.LogIn());
      TPeerReceived r;
      size_t size = 0;
      std::this_thread::sleep_for(Ms(1500));
      const int64_t base = Server().RssKiB();
      std::vector<TBytes> frames;
      for (int i = 0; i < kSessions; ++i) {
        const String name = "s" + std::to_string(i);
        ASSERT_TRUE(wire.Send(CreateSessionFrame(name, *c.configuration)));
        ASSERT_TRUE(wire.ReadUntil(CommandNameOf<TCommCommandAnalyticsCreateSessionResponse>(), r, size));
        ASSERT_EQ(r.Params.ReadStringParam("ResponseCode", true), "crcOK");
        frames.push_back(InputFrame(name, CalmPictures()[size_t(i) % CalmPictures().size()]));
      }
      std::this_thread::sleep_for(Ms(1500));
      const int64_t idle = Server().RssKiB();
      for (int round = 0; round < kRounds; ++round) {
        for (const TBytes& frame : frames) ASSERT_TRUE(wire.Send(frame));
        for (int i = 0; i < kSessions; ++i) {
          ASSERT_TRUE(wire.ReadUntil(CommandNameOf<TCommCommandAnalyticsSessionInputDataResponse>(), r, size));
        }
        std::this_thread::sleep_for(Ms(1100));  // the detectors run once a second
      }
      const int64_t fed = Server().RssKiB();
      const double counted = double(SessionMemoryCost(*c.configuration)) / (1 << 20);
      std::printf("session cost, %s: %.2f MiB idle, %.2f MiB fed; counted at %.2f MiB\n", c.label,
                  Mib(idle - base) / kSessions, Mib(fed - base) / kSessions, counted);
      EXPECT_LE(Mib(fed - base) / kSessions, counted) << c.label;
      ExpectCleanStop();
    });
  }
}

}  // namespace
}  // namespace ostravix::faults::hostile
