// Broken, stalled and unread frames against the running program, while a steady client
// streams a session beside them and must keep getting every answer in good time.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "core/protocol/command_frame.h"
#include "platform/async_socket.h"
#include "tools/tests/faults/fault_test_support.h"

namespace ostravix::faults {
namespace {

// --- one byte wrong ---------------------------------------------------------------------

// The parts of an encoded frame a wrong byte may land in.
enum class TFramePart { Head, Name, Block, Payload };

// An encoded input-data frame with where its parts lie: head [0, 10) (magic, length,
// version, name length), name, block (its length field and the parameter block around the
// picture) and payload (the picture's bytes inside the block).
struct TFrameLayout {
  TBytes Bytes;
  size_t NameEnd = 0, PayloadAt = 0, PayloadEnd = 0;

  explicit TFrameLayout(const String& Session, const TBytes& Picture) {
    TCommCommandAnalyticsSessionInputData frame;
    frame.Name = Session;
    frame.FrameType = peer::kJpegFrameType;
    frame.FrameData = TPayloadBytes::View(Picture);
    Bytes = EncodeCommandFrame(frame);
    NameEnd = 10 + Bytes[9];
    PayloadAt = size_t(std::search(Bytes.begin(), Bytes.end(), Picture.begin(), Picture.end()) - Bytes.begin());
    PayloadEnd = PayloadAt + Picture.size();
  }

  // A position in Part, from the generator.
  size_t PositionIn(TFramePart Part, std::mt19937& Random) const {
    const auto in = [&](size_t From, size_t To) { return std::uniform_int_distribution<size_t>(From, To - 1)(Random); };
    switch (Part) {
      case TFramePart::Head:
        return in(0, 10);
      case TFramePart::Name:
        return in(10, NameEnd);
      case TFramePart::Payload:
        return in(PayloadAt, PayloadEnd);
      case TFramePart::Block: {
        // The block around the payload, as one range.
        const size_t at = in(NameEnd, NameEnd + (PayloadAt - NameEnd) + (Bytes.size() - PayloadEnd));
        return at < PayloadAt ? at : at - PayloadAt + PayloadEnd;
      }
    }
    return 0;
  }
};

// The second connection of the one-byte test: logged in with a session of its own, so a
// frame that survives its wrong byte goes all the way to the decoder and the engine.
class Mutator {
public:
  explicit Mutator(int32_t Port) : port_(Port) {}

  // Sends the frame and then a health request; answers whether the health answer came, so
  // the server read past the wrong frame and kept the connection. Without it the connection
  // is dropped (the server closed it, or waits for bytes a wrong length announced) and the
  // next cycle logs in again.
  bool SendAndProbe(const TBytes& Frame, std::string& Error) {
    if (!client_) {
      client_ = LoggedInClient(port_, Error, "target");
      if (!client_) return false;
      ++logins_;
    }
    TPeerConnection& connection = client_->Connection();
    if (connection.SendBytes(Frame) && connection.Send<TCommCommandAnalyticsGetServerHealth>()) {
      const auto deadline = TPeerClock::now() + Ms(300);
      while (auto r = connection.Receive(deadline)) {
        if (r->Command == CommandNameOf<TCommCommandOstravixHealth>()) return true;
      }
    }
    client_.reset();
    return false;
  }
  void Drop() { client_.reset(); }
  int Logins() const { return logins_; }

private:
  int32_t port_;
  std::unique_ptr<TPeerClient> client_;
  int logins_ = 0;
};

uint32_t FaultSeed() {
  const char* seed = std::getenv("OSTRAVIX_FAULT_SEED");
  return seed ? uint32_t(std::strtoul(seed, nullptr, 10)) : 34;
}

TEST_F(FaultTest, OneWrongByteNeverHarmsTheServerOrAnotherSession) {
  InOwnNetwork([&] {
    ASSERT_TRUE(StartDaemon());
    SteadyStream steady(Port());
    ASSERT_EQ(steady.Error(), "");
    steady.Start();

    const int cycles = LongRun() ? 10000 : 500;
    const int warmUp = 100;
    const uint32_t seed = FaultSeed();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (OSTRAVIX_FAULT_SEED)");
    std::mt19937 random(seed);
    std::vector<TFrameLayout> frames;
    for (const TBytes& picture : Pictures()) frames.emplace_back("target", picture);
    Mutator mutator(Port());
    int64_t rssBefore = 0;
    int survived = 0;
    for (int cycle = 0; cycle < cycles; ++cycle) {
      if (cycle == warmUp) rssBefore = Server().RssKiB();
      const TFrameLayout& frame = frames[size_t(cycle) % frames.size()];
      const auto part = TFramePart(std::uniform_int_distribution<int>(0, 3)(random));
      const size_t at = frame.PositionIn(part, random);
      TBytes wrong = frame.Bytes;
      wrong[at] ^= uint8_t(std::uniform_int_distribution<int>(1, 255)(random));
      std::string error;
      survived += mutator.SendAndProbe(wrong, error);
      ASSERT_TRUE(Server().Running()) << "cycle " << cycle << ", byte " << at << ": " << Server().EndText() << "\n"
                                      << Server().Errors();
    }
    mutator.Drop();
    // The steady session is answered as before.
    EXPECT_TRUE(steady.AwaitAnswers(3));
    steady.Stop();
    EXPECT_EQ(steady.Unanswered(), 0);
    // Connections the server closed are gone once their sessions were freed.
    std::this_thread::sleep_for(Ms(500));
    const int64_t rssAfter = Server().RssKiB();
    std::printf("one byte wrong: %d cycles, %d read past, %d logins; steady frames %d; RSS %lld -> %lld KiB\n",
                cycles, survived, mutator.Logins(), steady.Frames(), (long long)rssBefore, (long long)rssAfter);
    EXPECT_LE(double(rssAfter), double(rssBefore) * 1.10);
    ExpectCleanStop();
  });
}

// --- stalled and odd frames -------------------------------------------------------------

// Frame bytes by hand: the head with any length field and name, then the block length.
TBytes FrameHead(uint32_t LengthField, const std::string& Name, uint32_t BlockLength) {
  TBytes bytes(kCommandFrameMagic, kCommandFrameMagic + 4);
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(LengthField >> shift));
  bytes.push_back(kCommandFrameVersion);
  bytes.push_back(uint8_t(Name.size()));
  bytes.insert(bytes.end(), Name.begin(), Name.end());
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(BlockLength >> shift));
  return bytes;
}

struct StallCase {
  const char* name;
  bool login;
  TBytes bytes;
  int byteEveryMs;   // 0: all at once
  bool answered;     // a health answer follows the bytes
};

std::vector<StallCase> StallCases() {
  TCommCommandAnalyticsSessionInputData frame;
  frame.Name = "steady";
  frame.FrameData = TPayloadBytes::View(Pictures()[0]);
  const TBytes whole = EncodeCommandFrame(frame);
  const TBytes half(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2));
  const TBytes loginHalf(half.begin(), half.begin() + 30);
  // Frame length = length field + 8.
  const uint32_t largest = uint32_t(kDefaultMaxCommandFrameSize - 8);
  const uint32_t largestBeforeLogin = 65536 - 8;
  TBytes emptyName = FrameHead(6, "", 0);
  const TBytes health = HealthRequest();
  emptyName.insert(emptyName.end(), health.begin(), health.end());
  return {
      {"a frame cut short, then silence", true, half, 0, false},
      {"a frame cut short before login, then silence", false, loginHalf, 0, false},
      {"a length field at the maximum", true, FrameHead(largest, "TCommCommandAnalyticsSessionInputData", 0), 0,
       false},
      {"a length field at the maximum before login", false, FrameHead(largestBeforeLogin, "TCommCommandAnalyticsLogin", 0),
       0, false},
      {"an empty command name", true, emptyName, 0, true},
      {"a slow sender", true, health, 100, true},
  };
}

// Count new clients, one after another, each logging in and asking for the server's health:
// how long each took, sorted. Error says why one was not served.
std::vector<double> NewcomerSeconds(int32_t Port, int Count, std::string& Error) {
  std::vector<double> seconds;
  for (int i = 0; i < Count; ++i) {
    const auto start = TPeerClock::now();
    auto fresh = LoggedInClient(Port, Error);
    if (!fresh || !fresh->RequestHealth()) {
      Error += " (newcomer not served)";
      break;
    }
    seconds.push_back(SecondsSince(start));
  }
  std::sort(seconds.begin(), seconds.end());
  return seconds;
}

TEST_F(FaultTest, StalledAndOddFramesBlockNoThreadAndSlowNoOtherClient) {
  InOwnNetwork([&] {
    ASSERT_TRUE(StartDaemon());
    SteadyStream steady(Port());
    ASSERT_EQ(steady.Error(), "");
    steady.Start();
    ASSERT_TRUE(steady.AwaitAnswers(20));
    const size_t attackFrom = steady.Answered();
    const double calm = Median(steady.Latencies());
    std::string error;
    const std::vector<double> calmNewcomers = NewcomerSeconds(Port(), 3, error);
    ASSERT_EQ(error, "");

    const std::vector<StallCase> cases = StallCases();
    std::vector<std::string> outcomes(cases.size());
    std::vector<std::thread> senders;
    for (size_t i = 0; i < cases.size(); ++i) {
      senders.emplace_back([&, i] {
        // Without a reader thread: the peer's reader would put its pongs between the bytes.
        const StallCase& c = cases[i];
        WirePeer wire(Port());
        if (!wire.Connected() || (c.login && !wire.LogIn())) {
          outcomes[i] = "no connection";
          return;
        }
        bool sent = true;
        if (c.byteEveryMs == 0) {
          sent = wire.Send(c.bytes);
        } else {
          for (uint8_t byte : c.bytes) {
            sent = sent && wire.Send(TBytes{byte});
            std::this_thread::sleep_for(Ms(c.byteEveryMs));
          }
        }
        TPeerReceived r;
        size_t size = 0;
        if (!sent) {
          outcomes[i] = "could not send";
        } else if (c.answered) {
          if (!wire.ReadUntil(CommandNameOf<TCommCommandOstravixHealth>(), r, size)) outcomes[i] = "not answered";
        } else {
          // The server waits for the rest as long as the keep-alive lets it.
          std::this_thread::sleep_for(Ms(5000));
          while (wire.Read(r, size, Ms(0))) {
          }
          if (wire.Closed()) outcomes[i] = "closed";
        }
      });
    }
    // Meanwhile new clients log in and are served at once.
    std::this_thread::sleep_for(Ms(500));
    const std::vector<double> newcomers = NewcomerSeconds(Port(), 3, error);
    EXPECT_EQ(error, "");
    for (std::thread& t : senders) t.join();

    steady.Stop();
    EXPECT_EQ(steady.Unanswered(), 0);
    const std::vector<double> attacked = steady.Latencies(attackFrom);
    std::printf("stalls: steady latency median %.3f s calm, %.3f s / p90 %.3f s / max %.3f s under attack (%zu "
                "frames); new clients logged in and were answered in %.3f s median (max %.3f s), %.3f s calm\n",
                calm, Median(attacked), P90(attacked), Max(attacked), attacked.size(), Median(newcomers),
                Max(newcomers), Median(calmNewcomers));
    EXPECT_GT(attacked.size(), 10u);
    EXPECT_LT(P90(attacked), LatencyBound(calm)) << "worst " << Max(attacked) << " s";
    EXPECT_LT(Median(newcomers), LatencyBound(Median(calmNewcomers), 5.0)) << "worst " << Max(newcomers) << " s";
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(outcomes[i], "") << cases[i].name;
    ExpectCleanStop();
  });
}

// --- one costly frame --------------------------------------------------------------------

// A frame of about Size bytes under Name whose block holds nothing but empty String
// parameters with empty names, 6 bytes each: as many parameters as a frame that size holds.
TBytes EmptyParametersFrame(const std::string& Name, size_t Size) {
  const uint32_t count = uint32_t((Size - kCommandFrameOverhead - Name.size() - 5) / 6);
  const uint32_t blockLength = 5 + 6 * count;
  TBytes bytes = FrameHead(uint32_t(kCommandFrameOverhead + Name.size() + blockLength - 8), Name, blockLength);
  const size_t blockAt = bytes.size();
  bytes.resize(blockAt + blockLength, 0);
  bytes[blockAt] = 1;
  for (int i = 0; i < 4; ++i) bytes[blockAt + 1 + size_t(i)] = uint8_t(count >> (8 * i));
  for (size_t at = blockAt + 5 + 1; at < bytes.size(); at += 6) bytes[at] = ptString;
  return bytes;
}

TEST_F(FaultTest, AFrameOfTenMillionTinyParametersCostsAtMostTwiceItsSizeAndStallsNoOtherClient) {
  InOwnNetwork([&] {
    ASSERT_TRUE(StartDaemon());
    HealthProbe probe(Port());
    ASSERT_TRUE(probe.Start());
    const auto calmFrom = TPeerClock::now();
    std::this_thread::sleep_for(Ms(1000));
    const auto calmTo = TPeerClock::now();
    ASSERT_TRUE(probe.AwaitAnswers(calmTo));
    const double calm = Median(probe.Latencies(calmFrom, calmTo));

    // Under a command that loads its block, and under a name that names no command.
    for (const std::string name : {"TCommCommandAnalyticsCreateSession", "TNoSuchCommand"}) {
      SCOPED_TRACE(name);
      const TBytes frame = EmptyParametersFrame(name, size_t(60) << 20);
      WirePeer attacker(Port());
      ASSERT_TRUE(attacker.Connected() && attacker.LogIn());
      const RssWatch rss(Server());
      ASSERT_TRUE(rss.Started()) << "the daemon's VmHWM could not be started again";
      const auto from = TPeerClock::now();
      attacker.Send(frame);
      // The server takes the whole frame, then closes the connection.
      TPeerReceived r;
      size_t size = 0;
      while (attacker.Read(r, size, Ms(60000))) {
      }
      const double seconds = SecondsSince(from);
      const auto to = TPeerClock::now();
      EXPECT_TRUE(probe.AwaitAnswers(to)) << "the health requests were not answered";
      const std::vector<double> during = probe.Latencies(from, to);
      const int64_t growth = rss.GrowthKiB();
      std::printf("costly frame %s: %zu bytes, closed after %.2f s; server RSS peak +%lld KiB; health latency median "
                  "%.3f s calm, p90 %.3f s / max %.3f s over %zu requests meanwhile\n",
                  name.c_str(), frame.size(), seconds, (long long)growth, calm, P90(during), Max(during),
                  during.size());
      EXPECT_TRUE(attacker.Closed()) << "the connection of the frame was not closed";
      EXPECT_LE(growth, int64_t(2 * frame.size()) >> 10);
      EXPECT_FALSE(during.empty());
      EXPECT_LT(P90(during), LatencyBound(calm)) << "worst " << Max(during) << " s";
    }
    probe.Stop();
    EXPECT_EQ(probe.Unanswered(), 0u);
    ExpectCleanStop();
  });
}

// --- a client that never reads -----------------------------------------------------------

// How late the steady client may be served while another client leaves its answers unread: twice
// its p90 while the same client's same requests were served and read, never under a floor
// of the calm figures' scale. One data event of those requests holds the service thread a
// while (0.5 to 0.6 s under the sanitizers at load 25, against a calm p90 of 0.01 s), and
// with its answers piling up the flood costs no more (p90 0.3 to 0.4 s). A service thread
// that waits on the client that never reads holds many steady frames up by that wait, which
// the p90 sees: 100 ms a blocked send put it at 2.4 to 2.5 s (the median at 0.6 to 0.7 s),
// over bounds of 1.4 to 1.6 s.
constexpr double kStallFloor = 0.25;
constexpr double kStallFactor = 2;

// What the server may hold for a client that never reads: the answers it leaves unsent
// before it stops reading the client's requests, 4 MiB as docs/operations.md gives the
// figure, and the one answer that took it past; on top of them what the daemon's memory
// grows by otherwise while the flood is taken (the requests read, the sanitizer allocator's
// blocks), measured with its quarantine at 1 MiB: 2.2 to 2.9 MiB in 4 runs at once on a
// busy machine (peaks of +6.2 to +6.9 MiB; with the bound at 8 MiB +11.1 to +11.4 MiB, at
// 16 MiB +20.4 to +21.0 MiB). The default quarantine of the fault tests (16 MiB) kept a
// varying part of the answers sent and freed resident: +5.7 to +7.8 MiB here, and +14.1
// MiB on another machine.
constexpr int64_t kUnreadAnswersBound = int64_t(4) << 20;
constexpr int64_t kFloodMarginBytes = int64_t(5) << 20;

TEST_F(FaultTest, AClientThatNeverReadsIsNoLongerReadAndHarmsNoOtherClient) {
  quarantineMiB_ = 1;
  InOwnNetwork([&] {
    ASSERT_TRUE(StartDaemon());
    SteadyStream steady(Port());
    ASSERT_EQ(steady.Error(), "");
    steady.Start();
    ASSERT_TRUE(steady.AwaitAnswers(20));
    const std::vector<double> calmBefore = steady.Latencies();

    // Logs in, makes its session and learns how large an answer to its requests is; then
    // reads no more. Its requests are cheap for the server and their answers large: a
    // session to delete under a long name that names none, answered with the name.
    WirePeer sink(Port(), 64 * 1024);
    ASSERT_TRUE(sink.Connected());
    ASSERT_TRUE(sink.LogIn());
    TPeerReceived r;
    size_t size = 0;
    TCommCommandAnalyticsCreateSession create("sink", *SessionConfiguration());
    ASSERT_TRUE(sink.Send(create));
    ASSERT_TRUE(sink.ReadUntil(CommandNameOf<TCommCommandAnalyticsCreateSessionResponse>(), r, size));
    TCommCommandAnalyticsDeleteSession deleteNone;
    deleteNone.Name = String(256 * 1024, 'x');
    const TBytes request = EncodeCommandFrame(deleteNone);
    const auto deleteAnswer = CommandNameOf<TCommCommandAnalyticsDeleteSessionResponse>();
    ASSERT_TRUE(sink.Send(request));
    ASSERT_TRUE(sink.ReadUntil(deleteAnswer, r, size));
    const size_t answerSize = size;

    // Asks for twice as many answer bytes as the send queue's cap, in batches, each with a
    // frame of its session and a pong (so the keep-alive leaves it to the end of the test).
    const size_t cap = AsyncSocket::kDefaultMaxSendQueue;
    const size_t perBatch = 8;
    const size_t requests = cap * 2 / answerSize / perBatch * perBatch;
    TBytes batch;
    for (size_t i = 0; i < perBatch; ++i) batch.insert(batch.end(), request.begin(), request.end());
    TFrameLayout frame("sink", Pictures()[1]);
    batch.insert(batch.end(), frame.Bytes.begin(), frame.Bytes.end());
    const TBytes pong = EncodeCommandFrame(CommandNameOf<TCommCommandAnalyticsPong>(), nullptr);
    batch.insert(batch.end(), pong.begin(), pong.end());

    // First a quarter as many while it still reads its answers: the server's work of the
    // flood without answers piling up, what the steady client's figures under the flood are
    // judged against.
    const size_t loadedFrom = steady.Answered();
    const size_t readRequests = requests / 4 / perBatch * perBatch;
    size_t readAnswers = 0;
    std::thread reader([&] {
      TPeerReceived answer;
      size_t answerBytes = 0;
      while (readAnswers < readRequests && sink.Read(answer, answerBytes, Ms(20000))) {
        readAnswers += answer.Command == deleteAnswer;
      }
    });
    for (size_t i = 0; i < readRequests; i += perBatch) {
      if (!sink.Send(batch)) break;
    }
    reader.join();
    ASSERT_EQ(readAnswers, readRequests) << "the flood that reads its answers was not served";
    const std::vector<double> loaded = steady.Latencies(loadedFrom);

    // Then all of them without reading. Once its answers wait unread the server reads no
    // more of its requests, so its sends stall; until then the server may take them.
    const size_t floodFrom = steady.Answered();
    const RssWatch rss(Server());
    ASSERT_TRUE(rss.Started()) << "the daemon's VmHWM could not be started again";
    const auto flood = TPeerClock::now();
    std::atomic<size_t> sent{0};
    std::thread sender([&] {
      for (size_t n = 0; n < requests; n += perBatch) {
        if (!sink.Send(batch)) return;
        sent = n + perBatch;
      }
    });
    // Until its sends stop moving for 2 s (or all went), within the keep-alive's patience.
    size_t last = 0;
    auto moved = TPeerClock::now();
    while (sent < requests && SecondsSince(moved) < 2 && SecondsSince(flood) < 20) {
      std::this_thread::sleep_for(Ms(100));
      if (sent != last) last = sent, moved = TPeerClock::now();
    }
    const size_t takenDuringFlood = sent;
    const double floodSeconds = SecondsSince(flood);
    const std::vector<double> flooded = steady.Latencies(floodFrom);
    const int64_t growth = rss.GrowthKiB();

    // Read again: the server goes on with the requests it held back, and every answer
    // arrives whole, none dropped.
    size_t answers = 0;
    while (answers < requests && sink.Read(r, size, Ms(5000))) answers += r.Command == deleteAnswer;
    sender.join();
    EXPECT_FALSE(sink.Cut()) << "a frame reached the client cut";
    ASSERT_TRUE(sink.Send(request));
    const bool servedAfter = sink.ReadUntil(deleteAnswer, r, size);

    steady.Stop();
    const double bound = LatencyBound(P90(loaded), kStallFloor, kStallFactor);
    const int64_t held = kUnreadAnswersBound + int64_t(answerSize) + kFloodMarginBytes;
    std::printf("never reads: %zu requests of %zu-byte answers; %zu sent in %.1f s before the sends stalled, %zu "
                "answered in all; server RSS %lld KiB before, peak +%lld KiB (bound %lld KiB, send queue cap %zu "
                "KiB); steady latency median %.3f s / p90 %.3f s calm, p90 %.3f s over %zu frames while %zu "
                "requests were read, under the flood median %.3f s / p90 %.3f s / max %.3f s over %zu frames (bound "
                "%.3f s)\n",
                requests, answerSize, takenDuringFlood, floodSeconds, answers, (long long)rss.BeforeKiB(),
                (long long)growth, (long long)(held >> 10), cap >> 10, Median(calmBefore), P90(calmBefore),
                P90(loaded), loaded.size(), readRequests, Median(flooded), P90(flooded), Max(flooded), flooded.size(),
                bound);
    EXPECT_LT(takenDuringFlood, requests) << "the server read on while the client read nothing";
    EXPECT_LE(growth, held >> 10) << "the server held more than the unread answers' bound for the client";
    EXPECT_EQ(answers, requests) << "answers were dropped";
    EXPECT_TRUE(servedAfter) << "the connection was not served once it read again";
    EXPECT_EQ(steady.Unanswered(), 0);
    EXPECT_GT(loaded.size(), 5u);
    EXPECT_GT(flooded.size(), 5u);
    EXPECT_LT(P90(flooded), bound) << "worst " << Max(flooded) << " s";
    ExpectCleanStop();
  });
}

}  // namespace
}  // namespace ostravix::faults
