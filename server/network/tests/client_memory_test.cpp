// What a client's frames and sessions may make the server hold: buffers that large frames
// grew go back, and above the memory budget new sessions and large frames are refused with
// their codes and one line, while the sessions already made are served.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "server/network/tests/network_sessions_fixture.h"
#include "server/sessions/session_memory.h"

namespace ostravix {
namespace {

using namespace testing_support;

using ClientMemory = NetworkSessionsFixture;

constexpr int64_t kMiB = int64_t(1) << 20;

std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> lines;
  for (size_t start = 0, end; (end = Text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(Text.substr(start, end - start));
  }
  return lines;
}

// A health request whose block carries Size bytes the server does not read.
std::string HealthRequestOf(size_t Size) {
  TCommParams padding;
  padding.CreateBytesParam("Padding", TBytes(Size, 0x5A));
  const TBytes bytes = EncodeCommandFrame(CommandNameOf<TCommCommandAnalyticsGetServerHealth>(), &padding);
  return std::string(bytes.begin(), bytes.end());
}

// Sends a health request padded to Size bytes and answers the name of the answer.
std::string AskHealth(TestPeer& Peer, size_t Size) {
  const size_t before = Peer.frames.size();
  Peer.Send(HealthRequestOf(Size));
  return Peer.WaitFrames(before + 1) ? Peer.frames[before].Name : "";
}

// A buffer that a frame over 4 MiB grew goes back once the frame is done, and the heap is
// trimmed at the next keep-alive; a 1 MiB frame's buffer is kept for the next frames.
TEST_F(ClientMemory, ABufferALargeFrameGrewGoesBackAndTheHeapIsTrimmed) {
  struct Case {
    const char* label;
    size_t size;
    bool session;  // a frame for a held session, replaced before its turn; else health
    int trims;
  };
  const Case cases[] = {
      {"health request of 8 MiB", 8 * kMiB, false, 1},
      {"health request of 1 MiB", 1 * kMiB, false, 0},
      {"session frame of 8 MiB replaced before its turn", 8 * kMiB, true, 1},
      {"session frame of 1 MiB replaced before its turn", 1 * kMiB, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Interface().KeepAlive();  // the trim the last case's sessions asked for
    const int trims = Trims();
    auto peer = LoggedIn(aalControl);
    if (c.session) {
      EXPECT_EQ(Ask(*peer, Create("cam", TAnalyticsEngineConfigurationDataQuorvane())), "cam crcOK seOK");
      script_.QueueEngine({aeOK, false, true});
      const size_t pictures = script_.Pictures().size();
      peer->Send(InputFrame("cam", 100));
      ASSERT_TRUE(PumpUntil([&] { return script_.Pictures().size() > pictures; }));
      ASSERT_TRUE(script_.WaitUntilHeld());
      const size_t before = peer->frames.size();
      peer->Send(InputFrame("cam", c.size));
      peer->Send(InputFrame("cam", 100));  // the large one's buffer comes back to the connection
      EXPECT_EQ(AskHealth(*peer, 0), "TCommCommandOstravixHealth");  // both were read before it
      script_.Release();
      ASSERT_TRUE(peer->WaitFrames(before + 3));
    } else {
      EXPECT_EQ(AskHealth(*peer, c.size), "TCommCommandOstravixHealth");
    }
    Interface().KeepAlive();
    EXPECT_EQ(Trims() - trims, c.trims);
    peer.reset();
    ASSERT_TRUE(PumpUntil([&] { return Interface().GetConnectionCount() == 0; }));
  }
}

// Above the budget (the sampler's 300 MiB of working set against 200 MiB), a new session
// and a frame over 64 KiB are refused with their codes and one line a minute, while the
// session made before is served its frames as large as the pending buffer it holds (here
// 1 MiB, from its frames before; not the 4 MiB a buffer may keep). A taken name is told as
// taken, the budget aside. Below it again, all are taken.
TEST_F(ClientMemory, AboveTheBudgetNewSessionsAndLargeFramesAreRefusedWhileAdmittedSessionsAreServed) {
  auto peer = LoggedIn(aalControl);
  const TAnalyticsEngineConfigurationDataQuorvane data;
  EXPECT_EQ(Ask(*peer, Create("cam", data)), "cam crcOK seOK");
  // The 1 MiB frame's buffer comes back to the session as its pending buffer a turn later.
  EXPECT_EQ(Ask(*peer, InputFrame("cam", kMiB)), "cam sidOK seOK");
  EXPECT_EQ(Ask(*peer, InputFrame("cam", 100)), "cam sidOK seOK");
  server_->MemoryBudget().SetBytes(200 * kMiB);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Ask(*peer, Create("late", data)), "late crcErrorInitializingSession seError");
  EXPECT_EQ(Ask(*peer, Create("CAM", data)), "CAM crcErrorSessionAlreadyExists seOK");
  EXPECT_EQ(Ask(*peer, CreateRaw("cam", atQuorvane, TBytes(kMiB, 0))), "cam crcErrorSessionAlreadyExists seOK");
  EXPECT_EQ(Ask(*peer, InputFrame("cam", 2 * kMiB)), "cam sidErrorSessionError seError");
  EXPECT_EQ(Ask(*peer, InputFrame("cam", 4 * kMiB - 1000)), "cam sidErrorSessionError seError");
  EXPECT_EQ(Ask(*peer, InputFrame("cam", 5 * kMiB)), "cam sidErrorSessionError seError");
  EXPECT_EQ(Ask(*peer, InputFrame("nowhere", kMiB)), "nowhere sidErrorSessionNotFound seOK");
  peer->Send(HealthRequestOf(kMiB));  // refused, unanswered: the next answer is the frame's
  EXPECT_EQ(Ask(*peer, InputFrame("cam", kMiB)), "cam sidOK seOK");
  EXPECT_EQ(Ask(*peer, InputFrame("cam", 100)), "cam sidOK seOK");
  EXPECT_EQ(Ask(*peer, InputFrame("cam", 100)), "cam sidOK seOK");
  EXPECT_EQ(Lines(::testing::internal::GetCapturedStderr()),
            std::vector<std::string>{
                "Session \"late\" refused: the server holds 304 MiB (sessions not yet fed counted as fed), its "
                "memory budget is 200 MiB"});

  workingSet_ = 100 * kMiB;
  server_->CPUHealth()->Sample();
  EXPECT_EQ(Ask(*peer, Create("late", data)), "late crcOK seOK");
  EXPECT_EQ(Ask(*peer, InputFrame("cam", 5 * kMiB)), "cam sidOK seOK");
  EXPECT_FALSE(peer->closed);
}

// A session is claimed at what it will hold once fed (3.5 MiB without zones) until a frame
// of it has reached the engine: sessions made while the server is idle stop at the budget,
// and the sampler's next reading holds what the fed ones took instead.
TEST_F(ClientMemory, SessionsNotYetFedCountAtWhatTheyWillHoldOnceFed) {
  const TAnalyticsEngineConfigurationDataQuorvane data;
  ASSERT_EQ(SessionMemoryCost(data), 7 * kMiB / 2);
  Interface().AddressMemoryShare = 100;  // the budget's own bound, not an address's share
  workingSet_ = 5 * kMiB;
  server_->CPUHealth()->Sample();
  server_->MemoryBudget().SetBytes(40 * kMiB);
  auto peer = LoggedIn(aalControl);
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 10; ++i) {  // admitted while under 40 MiB: 5 + 9 x 3.5 is 36.5
    const std::string name = "s" + std::to_string(i);
    EXPECT_EQ(Ask(*peer, Create(name, data)), name + " crcOK seOK");
  }
  EXPECT_EQ(Ask(*peer, Create("s10", data)), "s10 crcErrorInitializingSession seError");
  EXPECT_EQ(Lines(::testing::internal::GetCapturedStderr()),
            std::vector<std::string>{"Session \"s10\" refused: the server holds 40 MiB (sessions not yet fed counted "
                                     "as fed), its memory budget is 40 MiB"});
  // Fed, s0's memory is in the next reading of the working set (here the same 5 MiB).
  EXPECT_EQ(Ask(*peer, InputFrame("s0", 100)), "s0 sidOK seOK");
  EXPECT_EQ(server_->MemoryBudget().Held(), 40 * kMiB);
  server_->CPUHealth()->Sample();
  EXPECT_EQ(server_->MemoryBudget().Held(), 5 * kMiB + 9 * 7 * kMiB / 2);
  EXPECT_EQ(Ask(*peer, Create("s10", data)), "s10 crcOK seOK");
}

// A create-session refused for its name or its configuration claims nothing that stays: a
// client sending refused creates (here 20, of 3.5 MiB each) leaves the budget where it was.
TEST_F(ClientMemory, RefusedCreatesLeaveTheBudgetAsItWas) {
  workingSet_ = 5 * kMiB;
  server_->CPUHealth()->Sample();
  server_->MemoryBudget().SetBytes(40 * kMiB);
  auto peer = LoggedIn(aalControl);
  EXPECT_EQ(Ask(*peer, Create("cam", TAnalyticsEngineConfigurationDataQuorvane())), "cam crcOK seOK");
  const int64_t held = server_->MemoryBudget().Held();
  ASSERT_EQ(held, 5 * kMiB + 7 * kMiB / 2);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(Ask(*peer, Create("cam", TAnalyticsEngineConfigurationDataQuorvane())),
              "cam crcErrorSessionAlreadyExists seOK");
    // The scripted engine raises for a VCA configuration: the session is made and let go.
    EXPECT_EQ(Ask(*peer, Create("vca", TAnalyticsEngineConfigurationDataVCA())),
              "vca crcErrorInitializingSession seError");
  }
  EXPECT_EQ(server_->MemoryBudget().Held(), held);
  EXPECT_EQ(Ask(*peer, Create("next", TAnalyticsEngineConfigurationDataQuorvane())), "next crcOK seOK");
}

// One address's sessions claim at most its share of the budget, half of it by default:
// against 100 MiB, 14 sessions of 3.5 MiB (49 MiB) and not a 15th (52.5), whatever room
// the budget still has; another address makes its own, and a session freed gives its
// claim back.
TEST_F(ClientMemory, AnAddressClaimsAtMostItsShareOfTheBudget) {
  ASSERT_EQ(Interface().AddressMemoryShare, 50);
  workingSet_ = 5 * kMiB;
  server_->CPUHealth()->Sample();
  server_->MemoryBudget().SetBytes(100 * kMiB);
  const TAnalyticsEngineConfigurationDataQuorvane data;
  auto peer = LoggedIn(aalControl);
  auto second = LoggedIn(aalControl);  // the same address on another connection
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 14; ++i) {
    const std::string name = "s" + std::to_string(i);
    EXPECT_EQ(Ask(i % 2 ? *second : *peer, Create(name, data)), name + " crcOK seOK");
  }
  EXPECT_EQ(Ask(*second, Create("s14", data)), "s14 crcErrorInitializingSession seError");
  EXPECT_EQ(Lines(::testing::internal::GetCapturedStderr()),
            std::vector<std::string>{"Session \"s14\" refused: its address 127.0.0.1 holds 49 MiB of sessions and "
                                     "this one would take 3 MiB more, beyond its share of the memory budget, 50 MiB"});
  auto other = LoggedIn(aalControl, "127.0.0.2");
  EXPECT_EQ(Ask(*other, Create("o0", data)), "o0 crcOK seOK");

  TCommCommandAnalyticsDeleteSession del;
  del.Name = "s0";
  EXPECT_EQ(Ask(*peer, FrameText(del)), "s0 True ");
  Trims();  // the session is freed
  EXPECT_EQ(Ask(*second, Create("s14", data)), "s14 crcOK seOK");
}

}  // namespace
}  // namespace ostravix
