// Hostile leaving against the running program, each attack beside the calm clients
// (hostile_test_support.h): a client feeds 400 sessions 1080p JPEG frames as fast as the
// server takes them, then lets them all go at once, by closing its connection or by
// clearing its sessions with the connection kept. Sessions that go start no turn, so the
// service thread waits for the few turns already running at most: the calm client's worst
// health answer is judged against its worst calm one. (Retired one by one, each session
// waited for a turn of its own first, which the analysis threads started just before: the
// service thread was held for seconds.)
#include "tools/tests/faults/hostile_test_support.h"

namespace ostravix::faults::hostile {
namespace {

constexpr int kSessions = kSessionsPerConnection;
// What a session fed these pictures holds: its two frame buffers, the picture decoded at a
// quarter of the size, the engine's picture and state (3.3 MiB measured on the sanitized
// build).
constexpr int64_t kFedSessionBytes = int64_t(4) << 20;

// A 1080p picture as a camera's main stream sends it: gradients and edges under a little
// sensor noise, 170 to 300 KB at quality 80. (A picture of nothing but fine detail, as the
// other tests' are, takes 1 MB: the attack would then feed far fewer of its sessions.)
TBytes CameraPicture(int Seed) {
  constexpr int kWidth = 1920, kHeight = 1080;
  std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
  uint32_t random = 12345 + uint32_t(Seed);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      random = random * 1103515245 + 12345;
      const int noise = int((random >> 16) % 6);
      uint8_t* pixel = &rgb[(size_t(y) * kWidth + x) * 3];
      pixel[0] = uint8_t(x / 4 + y / 8 + noise * (Seed + 1));
      pixel[1] = uint8_t(y / 3 + (x / 64 + y / 64) % 2 * 80 + noise);
      pixel[2] = uint8_t(x * y / 2048 + noise);
    }
  }
  return peer::test::CompressJpeg(rgb, kWidth, kHeight);
}

const std::vector<TBytes>& FullHdPictures() {
  static const std::vector<TBytes> pictures = [] {
    std::vector<TBytes> made;
    for (int seed = 0; seed < 4; ++seed) made.push_back(CameraPicture(seed));
    return made;
  }();
  return pictures;
}

enum class TLetGo { CloseConnection, ClearSessions };

// Makes the sessions, then feeds them in turn, each frame as soon as the server takes the
// last, while the attack presses; then lets them go. Answers the frames sent.
int64_t FeedAndLetGo(AttackContext& Context, TLetGo LetGo) {
  std::vector<TBytes> creates, frames;
  for (int i = 0; i < kSessions; ++i) {
    const String name = "fed " + std::to_string(i);
    creates.push_back(CreateSessionFrame(name, *SessionConfiguration()));
    frames.push_back(InputFrame(name, FullHdPictures()[size_t(i) % FullHdPictures().size()]));
  }
  // Another client: the calm session keeps its own share of the analysis threads.
  AttackPeer peer(Context.Port, true, 0, kAttackerAddress);
  const auto created = CommandNameOf<TCommCommandAnalyticsCreateSessionResponse>();
  int64_t sent = peer.Ready() ? SendAnswered(peer, creates, created, 100, Ms(0), Context.GiveUp, Context.Stop) : 0;
  peer.AwaitReceived(created, sent, std::chrono::duration_cast<Ms>(Context.GiveUp - TPeerClock::now()), Context.Stop);
  Context.Answered("creates answered", sent, peer.Received(created));
  const int64_t createsSent = sent;
  Context.Pressing();
  const auto until = std::min(TPeerClock::now() + Context.Press, Context.GiveUp);
  // Each frame whole: the clear must not land inside a frame left cut.
  for (size_t i = 0; peer.Ready() && !Context.Stop && TPeerClock::now() < until; ++i, ++sent) {
    if (!peer.Send(frames[i % frames.size()], Context.GiveUp)) break;
  }
  if (LetGo == TLetGo::ClearSessions) {
    TCommCommandAnalyticsClearSessions clear;
    const auto cleared = CommandNameOf<TCommCommandAnalyticsClearSessionsResponse>();
    if (peer.Send(EncodeCommandFrame(clear), Context.GiveUp)) peer.AwaitReceived(cleared, 1, Ms(20000), Context.Stop);
    Context.Answered("connections kept open", 1, !peer.Closed());
    Context.Answered("clears answered", 1, peer.Received(cleared));
    // A frame a newer one replaced is never answered; a session fed in turn has few.
    const auto answered = CommandNameOf<TCommCommandAnalyticsSessionInputDataResponse>();
    Context.Answered("frames answered", sent - createsSent, peer.Received(answered), 1);
    peer.Leave(Ms(20000));
  } else {
    peer.Leave(Ms(0));  // at once, while the server still takes its frames
  }
  return sent;
}

AttackPlan LettingGo(const std::string& Name, TLetGo LetGo) {
  AttackPlan plan;
  plan.Name = Name;
  plan.Unit = "creates and frames";
  plan.AllowedBytes = kSessions * kFedSessionBytes;
  // One turn of the analysis threads, next to a calm worst of a few milliseconds; a turn of
  // each session was seconds. On the release build, where the bound is its 0.5 s floor
  // (kWorstHealthFloor) while the calm worst stays under 50 ms, the calm worst while a
  // client left was 0.85-2.1 s one by one and is 13-64 ms now; while it cleared, 0.11-0.66 s
  // and 14-81 ms: the floor catches the leaving one always, the clearing one only at its
  // worst. The sanitizer build's calm worst, busy, raises the bound with it; there, retired
  // one by one again, the calm worst went from 5-7 ms to 1.01 s leaving and 0.94 s clearing.
  plan.WorstHealthFactor = 10;
  plan.Run = [LetGo](AttackContext& c) { return FeedAndLetGo(c, LetGo); };
  return plan;
}

TEST_F(HeavyHostileTest, AClientLeavingWithFourHundredFedSessions) {
  AttackPlan plan = LettingGo("leaving with 400 fed sessions", TLetGo::CloseConnection);
  RunAttack(plan);
}

TEST_F(HeavyHostileTest, AClientClearingFourHundredFedSessions) {
  AttackPlan plan = LettingGo("clearing 400 fed sessions", TLetGo::ClearSessions);
  RunAttack(plan);
}

}  // namespace
}  // namespace ostravix::faults::hostile
