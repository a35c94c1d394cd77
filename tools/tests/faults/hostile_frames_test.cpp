// Hostile frames against the running program, each attack beside the calm clients
// (hostile_test_support.h): compressed values that inflate to the cap in commands the
// server never acts on, frames just under the parameter budget from four clients at once,
// health requests pipelined and never read, and create-sessions that each make the server
// print lines.
#include "core/base/compression.h"
#include "core/protocol/command_mapping.h"
#include "core/serialization/param_budget.h"
#include "model/tests/wire_block.h"
#include "server/configuration/tests/configuration_test_data.h"
#include "tools/tests/faults/hostile_budget_frames.h"
#include "tools/tests/faults/hostile_test_support.h"

namespace ostravix::faults::hostile {
namespace {

const TAnalyticsConfigurationDataQuorvane* QuorvaneRecord(const TCommCommand* Command) {
  const auto* create = dynamic_cast<const TCommCommandAnalyticsCreateSession*>(Command);
  const auto* data = create ? dynamic_cast<const TAnalyticsEngineConfigurationDataQuorvane*>(create->Data.get()) : nullptr;
  return data ? &data->Data : nullptr;
}

// Sends Copies of Frame a second on one logged-in connection while the attack presses,
// logging in anew when the server closed it; a health request follows each round's copies.
// Every connection made is counted: one that could not log in, one the server closed and
// one still open at the end. With Refused the server must have closed each for its
// frames; without, it must have kept each open and answered the requests behind the
// frames. Answers the frames sent.
int64_t Rounds(AttackContext& Context, const TBytes& Frame, int Copies, bool Refused) {
  const TBytes health = HealthRequest();
  const auto healthAnswer = CommandNameOf<TCommCommandOstravixHealth>();
  std::unique_ptr<AttackPeer> peer;
  int64_t sent = 0, connections = 0, loggedIn = 0, closed = 0, asked = 0, askedOpen = 0, answeredOpen = 0;
  const auto leave = [&] {
    if (!peer) return;
    ++connections;
    if (!peer->Ready()) return;
    ++loggedIn;
    const auto until = TPeerClock::now() + Ms(20000);
    while (!peer->Closed() && peer->Received(healthAnswer) < asked && TPeerClock::now() < until) {
      std::this_thread::sleep_for(Ms(10));
    }
    if (Refused) {
      while (!peer->Closed() && TPeerClock::now() < until) std::this_thread::sleep_for(Ms(10));
    }
    closed += peer->Closed();
    if (!peer->Closed()) askedOpen += asked, answeredOpen += peer->Received(healthAnswer);
    peer->Leave(Ms(0));
  };
  Context.Pressing();
  while (Context.Pressed()) {
    const auto round = TPeerClock::now();
    if (!peer || !peer->Ready() || peer->Closed()) {
      leave();
      peer = std::make_unique<AttackPeer>(Context.Port);
      asked = 0;
    }
    for (int i = 0; i < Copies && peer->Ready() && peer->Send(Frame, Context.Until); ++i) ++sent;
    if (peer->Ready() && peer->Send(health, Context.Until)) ++asked;
    while (Context.Pressed() && TPeerClock::now() < round + Ms(1000)) std::this_thread::sleep_for(Ms(10));
  }
  leave();
  Context.Answered("connections logged in", connections, loggedIn);
  if (Refused) {
    Context.Answered("connections closed for their frames", loggedIn, closed);
  } else {
    Context.Answered("connections kept open", loggedIn, loggedIn - closed);
    Context.Answered("health requests behind the frames answered", askedOpen, answeredOpen);
  }
  return sent;
}

// The calm clients with no attack: the floor of the figures, the first row of
// scripts/hostile.sh's table. Not run by default (--gtest_also_run_disabled_tests).
TEST_F(HostileTest, DISABLED_NoAttack) {
  AttackPlan plan;
  plan.Name = "none";
  plan.Unit = "";
  plan.Attacks = false;
  plan.Run = [](AttackContext& c) {
    c.Pressing();
    while (c.Pressed()) std::this_thread::sleep_for(Ms(20));
    return int64_t(0);
  };
  RunAttack(plan);
}

// --- compressed values --------------------------------------------------------------------

// A zone list, which only the server sends, whose "List" is a zlib stream of zeros that
// inflates to the cap (64 MiB) from about 65 KB; four of them a second.
TEST_F(HostileTest, AZoneListThatInflatesToTheCap) {
  TCommParams block;
  block.CreateStringParam("Name", "calm");
  block.CreateBytesParam("List", CompressBytes(TBytes(kDefaultMaxDecompressedSize, 0)));
  const TBytes frame = EncodeCommandFrame(CommandNameOf<TCommCommandAnalyticsZoneList>(), &block);
  AttackPlan plan;
  plan.Name = "zone list inflating to 64 MiB";
  plan.AllowedBytes = int64_t(kInflateBudgetBytes) + 4 * int64_t(frame.size());
  // Not a command a client sends: read past, never answered.
  plan.Run = [&](AttackContext& c) { return Rounds(c, frame, 4, false); };
  RunAttack(plan);
}

// One zone of a create-session written key by key: a triangle drawn on a picture of
// Reference x Reference * 3 / 4 (0: no reference size), both rules active, their event
// actions given only as the old-format text OldActions when there is one.
struct HandZone {
  int32_t Reference = 320;
  String OldActions;
};

// A create-session of the QRVAnalytics engine whose zone array announces Announced zones
// and holds Zones: one that announces more than it holds does not fully load.
TBytes HandMadeCreateSession(const String& Name, const std::vector<HandZone>& Zones, size_t Announced) {
  WireBlock zones;
  zones.Integer("CO", int32_t(Announced));
  for (size_t i = 0; i < Zones.size(); ++i) {
    WireBlock abandoned, removed;
    abandoned.Boolean("ACT", true);
    removed.Boolean("ACT", true);
    if (!Zones[i].OldActions.empty()) {
      abandoned.String("AAC", Zones[i].OldActions);
      removed.String("AAC", Zones[i].OldActions);
    }
    const int32_t reference = Zones[i].Reference;
    WireBlock zone;
    zone.Integer("ID", int32_t(i + 1)).String("NAM", "zone").Integer("CLR", 1).Integer("CO", 3);
    zone.Integer("XWR", reference).Integer("YHR", reference * 3 / 4);
    zone.Integer("PTX0", 10).Integer("PTY0", 10).Integer("PTX1", 200).Integer("PTY1", 10);
    zone.Integer("PTX2", 10).Integer("PTY2", 150);
    zone.Bytes("RLS", WireBlock().Bytes("FOJ", abandoned.Build()).Bytes("MOJ", removed.Build()).Build());
    zones.Bytes("ZN" + std::to_string(i), zone.Build());
  }
  const TBytes record =
      WireBlock().Bytes("FCD", WireBlock().Boolean("ACT", false).Build()).Bytes("ZNS", zones.Build()).Build();
  const TBytes data = WireBlock().Bytes("Data", record).Integer("WID", 320).Integer("HEI", 240).Integer("BPP", 24).Build();
  TCommParams block;
  block.Deserialize(WireBlock().String("Name", Name).Integer("EngineType", int32_t(atQuorvane)).Bytes("Data", data).Build());
  return EncodeCommandFrame(CommandNameOf<TCommCommandAnalyticsCreateSession>(), &block);
}

// A create-session whose 14 zones hold both rules with the old-format event-action text,
// each a stream of zeros that inflates to the cap: 28 such texts, 2.4 MB. One a second.
TEST_F(HostileTest, OldFormatEventActionsThatInflateToTheCap) {
  constexpr size_t kZones = 14;
  // The frames reach the converter: a small text of the old format comes out as its actions.
  {
    const TBytes probe =
        HandMadeCreateSession("probe", std::vector<HandZone>(kZones, {320, CompressTextToBase64(OldMessageText("m"))}),
                              kZones);
    TCommParams block;
    int64_t params = 0;
    const auto loaded = LoadedCommand(probe, block, params);
    const TAnalyticsConfigurationDataQuorvane* record = QuorvaneRecord(loaded.get());
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->Zones.Zones.size(), kZones);
    EXPECT_TRUE(record->Zones.Zones.back().Rules.RemovedObjectsRule.EventActions == MessageActions("m"));
  }
  const String bomb = CompressTextToBase64(std::string(kDefaultMaxDecompressedSize, '\0'));
  const TBytes frame = HandMadeCreateSession("bomb", std::vector<HandZone>(kZones, {320, bomb}), kZones);
  AttackPlan plan;
  plan.Name = "old event actions, 28 inflating to 64 MiB";
  plan.AllowedBytes = int64_t(kInflateBudgetBytes) + 2 * int64_t(frame.size());
  plan.Run = [&](AttackContext& c) { return Rounds(c, frame, 1, true); };
  RunAttack(plan);
}

// --- the parameter budget -----------------------------------------------------------------

// Four clients, each sending create-sessions just under the parameter budget back to back.
TEST_F(HostileTest, FramesJustUnderTheParameterBudgetFromFourClients) {
  constexpr int kClients = 4;
  int64_t params = 0;
  const TBytes frame = BudgetSizedCreateSession("budget", params);
  ASSERT_LT(params, kFrameParamBudget);
  ASSERT_GT(params, kFrameParamBudget * 9 / 10) << "the frame is far under the budget";
  std::printf("budget-sized frame: %zu bytes, %lld parameters (budget %lld)\n", frame.size(), (long long)params,
              (long long)kFrameParamBudget);
  AttackPlan plan;
  plan.Name = "budget-sized frames, 4 clients";
  // Each connection may hold one frame as received, and the one being loaded its blocks.
  plan.AllowedBytes = 2 * kClients * int64_t(frame.size());
  plan.Run = [&](AttackContext& c) {
    std::atomic<int64_t> sent{0}, answered{0}, kept{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
      clients.emplace_back([&] {
        AttackPeer peer(c.Port);
        int64_t mine = 0;
        while (peer.Ready() && c.Pressed() && peer.Send(frame, c.Until)) ++mine;
        sent += mine;
        // A client that leaves drops the loads still queued for it: its answers first.
        const auto created = CommandNameOf<TCommCommandAnalyticsCreateSessionResponse>();
        peer.AwaitReceived(created, mine, Ms(mine * 1000 + 20000), c.Stop);
        kept += !peer.Closed();
        peer.Leave(Ms(20000));
        answered += peer.Received(created);
      });
    }
    c.Pressing();
    for (std::thread& t : clients) t.join();
    c.Answered("connections kept open", kClients, kept);
    c.Answered("creates answered", sent, answered);
    return int64_t(sent);
  };
  RunAttack(plan);
}

// --- pipelined health ---------------------------------------------------------------------

// Health requests, 20,000 a second in batches, from a client that never reads the answers.
TEST_F(HostileTest, HealthRequestsPipelinedAndNeverRead) {
  constexpr size_t kBatch = 1000;
  TBytes batch;
  for (size_t i = 0; i < kBatch; ++i) {
    const TBytes request = HealthRequest();
    batch.insert(batch.end(), request.begin(), request.end());
  }
  AttackPlan plan;
  plan.Name = "health pipelined, never read";
  plan.Unit = "requests";
  // The answers the server queues for the client before it stops reading its requests,
  // with the queue's growth, and its reads.
  plan.AllowedBytes = 2 * int64_t(kMaxUnreadAnswerBytes) + (int64_t(8) << 20);
  plan.Run = [&](AttackContext& c) {
    AttackPeer peer(c.Port, false, 64 * 1024);
    int64_t sent = 0;
    c.Pressing();
    auto due = TPeerClock::now();
    for (size_t done = 0; peer.Ready() && c.Pressed();) {
      if (!peer.SendSome(batch, done)) break;
      if (done < batch.size()) {
        std::this_thread::sleep_for(Ms(2));
        continue;
      }
      sent += int64_t(kBatch);
      done = 0;
      due += Ms(50);
      std::this_thread::sleep_until(due);
    }
    // Reading at last, it is answered all it sent.
    peer.StartReading();
    peer.Leave(Ms(20000));
    c.Answered("health requests answered", sent, peer.Received(CommandNameOf<TCommCommandOstravixHealth>()));
    return sent;
  };
  RunAttack(plan);
}

// --- lines on stderr ----------------------------------------------------------------------

// Create-session and delete-session pairs, 50 a second; each create leaves out a zone
// without a reference size and does not fully load, and the server has a line for each.
// Few enough that making and freeing the sessions costs the service thread of the sanitizer
// build a third of its time: the lines are the attack.
TEST_F(HostileTest, CreateSessionsThatEachPrintLines) {
  const TBytes create = HandMadeCreateSession("flood", {HandZone{0, ""}}, 2);
  {
    TCommParams block;
    int64_t params = 0;
    const auto loaded = LoadedCommand(create, block, params);
    const auto* request = dynamic_cast<const TCommCommandAnalyticsCreateSession*>(loaded.get());
    ASSERT_NE(request, nullptr);
    EXPECT_FALSE(request->DataLoaded());
    ASSERT_NE(QuorvaneRecord(loaded.get()), nullptr);
    EXPECT_EQ(QuorvaneRecord(loaded.get())->Zones.Zones.front().XWidthRef, 0);
  }
  TCommCommandAnalyticsDeleteSession remove;
  remove.Name = "flood";
  TBytes pair = create;
  const TBytes removeFrame = EncodeCommandFrame(remove);
  pair.insert(pair.end(), removeFrame.begin(), removeFrame.end());

  AttackPlan plan;
  plan.Name = "create-sessions printing lines";
  plan.Unit = "creates";
  plan.AllowedBytes = 10 * 2 * int64_t(pair.size());
  plan.Run = [&](AttackContext& c) {
    AttackPeer peer(c.Port);
    const auto seconds = std::chrono::duration<double>(c.Until - TPeerClock::now()).count();
    const std::vector<TBytes> pairs(size_t(std::max(0.0, 50 * seconds)), pair);
    c.Pressing();
    const auto deleted = CommandNameOf<TCommCommandAnalyticsDeleteSessionResponse>();
    const int64_t sent = peer.Ready() ? SendAnswered(peer, pairs, deleted, 5, Ms(100), c.Until, c.Stop) : 0;
    c.Answered("connections kept open", 1, !peer.Closed());
    peer.Leave(Ms(20000));
    c.Answered("creates answered", sent, peer.Received(CommandNameOf<TCommCommandAnalyticsCreateSessionResponse>()));
    c.Answered("deletes answered", sent, peer.Received(deleted));
    return sent;
  };
  // Two kinds of line, from one connection, within the minute.
  plan.Judge = [](const std::string& Stderr, std::vector<std::string>& Failed) {
    const auto lines = std::count(Stderr.begin(), Stderr.end(), '\n');
    std::printf("lines on stderr while the attack ran: %lld\n", (long long)lines);
    if (lines > 2 * kLinesPerKindAndMinute) Failed.push_back(std::to_string(lines) + " stderr lines");
  };
  RunAttack(plan);
}

}  // namespace
}  // namespace ostravix::faults::hostile
