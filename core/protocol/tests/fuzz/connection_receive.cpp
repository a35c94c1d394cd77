// A connection's receive loop over a socket without a network: however the peer's bytes are
// cut into reads and data events, the connection must dispatch exactly the frames that
// decoding the whole stream at once gives, in order, with the same contents, and close on
// the same malformed frame; a frame's payload is read while it still views the receive
// buffer. A frame named TSetMax makes its handler set the maximum frame size to its
// Integer "Max", which must apply from the next frame. The reference decoding reads each
// frame under the connection's own frame budget (TFrameBudget, opened from a connection
// with the same settings), so a frame over any of its bounds is malformed in both. Every
// frame handled is answered, and every answer must leave.
//
// Input: one byte choosing the settings (the first maximum frame size; the parameter
// budget: the connection's defaults or one that small frames exceed; the inflate budget:
// the default or one that small values pass; whether the commands that read nested blocks
// or compressed values load apart, on the command loader; whether the peer leaves its
// answers unread past a bound that a few answers pass, so that frames wait for it to read),
// one byte seeding the cuts of the last schedule, then the stream. Streams of large frames
// (64 KiB and up, read in large reads), blocks at and over the budgets, compressed values
// and frames for the loader are seeds the target makes itself (FuzzSeeds, below); the
// fuzzing script raises the input length to match (connection_receive.options).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/base/base64.h"
#include "core/base/compression.h"
#include "core/base/text_compare.h"
#include "core/protocol/command_frame.h"
#include "core/protocol/command_loader.h"
#include "core/protocol/command_mapping.h"
#include "core/protocol/protocol_connection.h"
#include "core/serialization/payload_bytes.h"
#include "core/tests/fake_data_socket.h"
#include "core/tests/fuzz_seeds.h"
#include "core/tests/numbered_name.h"
#include "platform/message_loop.h"

namespace ostravix {
namespace {

using testing_support::FakeDataSocket;

class TCommCommandFuzzPicture : public TCommCommand {
  QRV_OBJECT(TCommCommandFuzzPicture, TCommCommand,
             QRV_F(Camera),
             QRV_F(Picture));
  int32_t Camera = 0;
  TPayloadBytes Picture;
};

// Reads its Bytes "Inner" as a block of its own while it loads, and that block's "Inner" in
// turn, as a record reads the blocks of its nested fields: the frame's budget counts them all.
class TCommCommandFuzzNesting : public TCommCommand {
  QRV_OBJECT(TCommCommandFuzzNesting, TCommCommand);

public:
  bool LoadParams(TCommParams& params) override { return LoadInner(params, 8); }

private:
  static bool LoadInner(TCommParams& params, int depth) {
    const std::span<const uint8_t> bytes = params.ReadBytesView("Inner", true);
    if (depth == 0 || bytes.empty()) return true;
    TCommParams inner;
    return inner.DeserializeBorrowed(bytes.data(), bytes.size()) && LoadInner(inner, depth - 1);
  }
};

// Inflates its values "A" and "B" as it loads, as the list commands do; what they made
// travels on as "Inflated".
class TCommCommandFuzzInflating : public TCommCommand {
  QRV_OBJECT(TCommCommandFuzzInflating, TCommCommand,
             QRV_F(Inflated));

public:
  bool LoadParams(TCommParams& params) override {
    for (const char* key : {"A", "B"}) Inflated += int32_t(DecompressBytes(params.ReadBytesView(key, true)).size());
    return true;
  }

  int32_t Inflated = 0;
};

constexpr size_t kLargestMax = 1 << 20;
constexpr size_t kFirstMaxima[] = {kLargestMax, 14, 64, 256, 4096};

// The parameter budgets a run may set: 0 leaves the connection's defaults; the others are
// small enough for a few frames of a small input to exceed, in a block or over the nesting.
struct ParamBudget {
  int64_t frame = 0, block = 0;
};
constexpr ParamBudget kBudgets[] = {{}, {16, 4}, {8, 16}};

// The inflate budgets: 0 leaves the connection's default.
constexpr size_t kInflateBudgets[] = {0, 64};
// The unsent bytes past which the peer is behind, when it leaves its answers unread: two
// answers pass it.
constexpr size_t kPeerBehindAt = 24;

struct Settings {
  size_t max = kLargestMax;
  ParamBudget budget;
  size_t inflate = 0;
  bool apart = false;   // nested blocks and compressed values load on the command loader
  bool behind = false;  // answers stay unsent until the peer reads

  // From the input's first byte; the values below 15 choose the maximum and the parameter
  // budget alone.
  explicit Settings(uint8_t Byte) {
    max = kFirstMaxima[Byte % std::size(kFirstMaxima)];
    Byte /= std::size(kFirstMaxima);
    budget = kBudgets[Byte % std::size(kBudgets)];
    Byte /= std::size(kBudgets);
    inflate = kInflateBudgets[Byte % 2];
    apart = Byte / 2 % 2 != 0;
    behind = Byte / 4 % 2 != 0;
  }

  void ApplyTo(TCustomQuorvaneProtocolServerClientConnection& connection) const {
    connection.MaxFrameSize = max;
    if (budget.frame > 0) connection.MaxFrameParams = budget.frame;
    if (budget.block > 0) connection.MaxBlockParams = budget.block;
    if (inflate > 0) connection.MaxFrameInflate = inflate;
    if (behind) connection.MaxUnsentBytes = kPeerBehindAt;
  }
};

// Streams up to this long are also cut in two at every position.
constexpr size_t kEveryCutUpTo = 512;
// Streams up to this long also come a byte per event. Longer ones (large frames) would take
// seconds that way under the sanitizers; their small reads come from the seeded cuts.
constexpr size_t kBytePerEventUpTo = 64 * 1024;

void RegisterOnce() {
  static const bool registered = [] {
    RegisterCommCommand<TCommCommandOK>();
    RegisterCommCommand<TCommCommandFuzzPicture>();
    RegisterCommCommand<TCommCommandFuzzNesting>();
    RegisterCommCommand<TCommCommandFuzzInflating>();
    // Process-wide, as in the server; runs with the settings that load apart.
    CreateCommandLoaderScheduler(1);
    return true;
  }();
  (void)registered;
}

struct Outcome {
  std::vector<std::string> handled;  // name and block of each frame, as its handler saw them
  bool closed = false;
  size_t pending = 0;

  bool operator==(const Outcome&) const = default;
};

// What a handler does with a frame: records it (reading every borrowed byte) and obeys
// TSetMax. Returns the new maximum, or 0 for none.
size_t Handle(std::string_view name, TCommParams& params, Outcome& outcome) {
  const TBytes block = params.ToBytes();
  outcome.handled.push_back(std::string(name) + '|' + std::string(block.begin(), block.end()));
  if (name != "TSetMax") return 0;
  const int32_t max = params.ReadIntegerParam("Max", true, 0);
  return size_t(uint32_t(max)) % (kLargestMax + 1);
}

// Each frame handled is answered with this frame.
constexpr std::string_view kAnswer = "TFuzzAnswer";

class ReceivingConnection : public TCustomQuorvaneProtocolServerClientConnection {
public:
  ReceivingConnection(DataSocket* Socket, const Settings& Chosen)
      : TCustomQuorvaneProtocolServerClientConnection(Socket), apart_(Chosen.apart) {
    Chosen.ApplyTo(*this);
  }
  Outcome outcome;
  size_t answered = 0;  // answers the connection took

protected:
  bool CommandLoadedApart(std::string_view Command) const override {
    return apart_ && (SameText(Command, CommandNameOf<TCommCommandFuzzNesting>()) ||
                      SameText(Command, CommandNameOf<TCommCommandFuzzInflating>()));
  }
  void CommandReceived(const String& Command, TCommParams& Params) override {
    Answer();
    Obey(Handle(Command, Params, outcome));
  }
  void CommCommandReceived(TCommCommand& Command) override {
    Answer();
    Obey(Handle(Command.CommandName(), Command.GetParams(), outcome));
  }

private:
  void Answer() { answered += SendCommand(kAnswer, nullptr) ? 1 : 0; }
  void Obey(size_t max) {
    if (max > 0) MaxFrameSize = max;
  }

  const bool apart_;
};

// The stream decoded at once, frame by frame, each under the maximum in force when it starts
// and under the frame budget of a connection with the run's settings.
Outcome Expected(std::string_view stream, const Settings& settings) {
  testing_support::FakeDataSocket unused;
  const ReceivingConnection judge(&unused, settings);
  size_t max = settings.max;
  Outcome outcome;
  const auto* data = reinterpret_cast<const uint8_t*>(stream.data());
  size_t at = 0;
  while (at < stream.size()) {
    String command;
    TCommParams params;
    std::unique_ptr<TCommCommand> created;
    bool made = true;
    int64_t n = 0;
    {
      const ReceivingConnection::TFrameBudget budget(judge);
      n = DecodeCommandFrame(data + at, stream.size() - at, command, params, max);
      if (n > 0) {
        try {
          created = CreateCommandFromName(command, params);
        } catch (...) {
          made = false;  // as the connection drops a frame whose command cannot be made
        }
      }
      if (budget.Exceeded()) n = -1;
    }
    if (n < 0 || (n == 0 && stream.size() - at > max)) {
      outcome.closed = true;
      return outcome;
    }
    if (n == 0) break;
    try {
      const size_t newMax = !made    ? 0
                            : created ? Handle(created->CommandName(), created->GetParams(), outcome)
                                      : Handle(command, params, outcome);
      if (newMax > 0) max = newMax;
    } catch (...) {
      // As the connection swallows a handler's exception.
    }
    at += size_t(n);
  }
  outcome.pending = stream.size() - at;
  return outcome;
}

// Each event queues its reads, then fires one data event; events of more reads than one
// event takes leave the rest to the next, and frames beyond one turn wait for the turns
// the connection posts to the loop, which runs after each event. A peer that leaves its
// answers unread reads them after every third event; at the end it reads, and the socket
// is read, until nothing more happens. As the socket layer's, the socket raises no data
// event after one that read nothing while bytes wait, until a read or a resume: a
// connection that leaves its frames waiting must come back for them itself.
using Schedule = std::vector<std::vector<std::string_view>>;

class Receiver {
public:
  explicit Receiver(const Settings& settings) : connection_(std::make_unique<ReceivingConnection>(&socket_, settings)) {
    socket_.keepUnsent = settings.behind;
    socket_.quietUntilRead = true;
  }

  Outcome Run(const Schedule& events) {
    for (size_t i = 0; i < events.size(); ++i) {
      socket_.QueueViews(events[i]);
      Event();
      if (i % 3 == 2) PeerReads();
    }
    for (int still = 0; still < 2 && socket_.closeRequests == 0;) {
      const auto before = Progress();
      PeerReads();
      Event();
      still = Progress() == before ? still + 1 : 0;
    }
    Outcome outcome = connection_->outcome;
    outcome.closed = socket_.closeRequests > 0;
    outcome.pending = outcome.closed ? 0 : size_t(connection_->PendingBytes());
    if (outcome.closed && connection_->PendingBytes() != 0) std::abort();
    const TBytes answer = EncodeCommandFrame(kAnswer, nullptr);
    if (socket_.sent.size() != connection_->answered * answer.size()) {
      std::fprintf(stderr, "%zu bytes of %zu answers left\n", socket_.sent.size(), connection_->answered);
      std::abort();
    }
    return outcome;
  }

private:
  std::tuple<size_t, int, bool, size_t> Progress() const {
    return {connection_->outcome.handled.size(), connection_->PendingBytes(), socket_.Drained(), socket_.unsent};
  }

  void PeerReads() {
    socket_.Written(0);
    Settle();
  }

  void Event() {
    socket_.Fire();
    Settle();
  }

  // Runs the loop until no frame is with the loader and nothing is left to run.
  void Settle() {
    for (int waits = 0;;) {
      while (MessageLoop::Current().ProcessPending()) {
      }
      if (!connection_->LoadingApart()) return;
      if (!MessageLoop::Current().RunOnce(100) && ++waits > 600) {
        std::fprintf(stderr, "a frame loaded apart did not come back in a minute\n");
        std::abort();
      }
    }
  }

  FakeDataSocket socket_;
  std::unique_ptr<ReceivingConnection> connection_;
};

Outcome Run(const Schedule& events, const Settings& settings) { return Receiver(settings).Run(events); }

void Check(const char* schedule, const Schedule& events, const Settings& settings, const Outcome& expected) {
  const Outcome got = Run(events, settings);
  if (got == expected) return;
  std::fprintf(stderr, "%s: %zu frames handled, closed %d, %zu pending; expected %zu, %d, %zu\n", schedule,
               got.handled.size(), got.closed, got.pending, expected.handled.size(), expected.closed,
               expected.pending);
  std::abort();
}

// Reads of 1 to 300 bytes, 1 to 20 of them per event, from a small generator.
Schedule SeededCuts(std::string_view stream, uint8_t seed) {
  uint32_t state = 0x9E3779B9u ^ seed;
  auto next = [&state](uint32_t bound) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % bound;
  };
  Schedule events;
  size_t at = 0;
  while (at < stream.size()) {
    std::vector<std::string_view> reads;
    for (uint32_t r = 1 + next(20); r > 0 && at < stream.size(); --r) {
      const size_t len = std::min(stream.size() - at, size_t(1 + next(300)));
      reads.push_back(stream.substr(at, len));
      at += len;
    }
    events.push_back(std::move(reads));
  }
  return events;
}

void CheckStream(std::string_view stream, const Settings& settings, uint8_t seed) {
  const Outcome expected = Expected(stream, settings);
  Check("one read", {{stream}}, settings, expected);

  if (stream.size() <= kBytePerEventUpTo) {
    Schedule bytes;
    for (size_t i = 0; i < stream.size(); ++i) bytes.push_back({stream.substr(i, 1)});
    Check("a byte per event", bytes, settings, expected);
  }

  if (stream.size() <= kEveryCutUpTo) {
    for (size_t cut = 1; cut < stream.size(); ++cut) {
      Check("cut in two", {{stream.substr(0, cut)}, {stream.substr(cut)}}, settings, expected);
    }
  }
  Check("seeded cuts", SeededCuts(stream, seed), settings, expected);
}

}  // namespace
}  // namespace ostravix

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostravix;
  if (size < 2) return 0;
  RegisterOnce();
  CheckStream(std::string_view(reinterpret_cast<const char*>(data + 2), size - 2), Settings(data[0]), data[1]);
  return 0;
}

// --- seeds too large to keep in the corpus folder -----------------------------------------

namespace ostravix::testing_support {
namespace {

// The settings byte for the maximum kFirstMaxima[Max], the parameter budget kBudgets[Budget]
// and the inflate budget kInflateBudgets[Inflate], loading apart or not, with a peer that
// leaves its answers unread or not.
uint8_t SettingsByte(size_t Max, size_t Budget, size_t Inflate = 0, bool Apart = false, bool Behind = false) {
  const size_t byte = Max + std::size(kFirstMaxima) * (Budget + std::size(kBudgets) * (Inflate + 2 * (Apart + 2 * Behind)));
  if (Settings(uint8_t(byte)).max != kFirstMaxima[Max] || Settings(uint8_t(byte)).apart != Apart) std::abort();
  return uint8_t(byte);
}

std::string FrameOf(std::string_view Name, const TCommParams* Params = nullptr) {
  const TBytes frame = EncodeCommandFrame(Name, Params);
  return std::string(frame.begin(), frame.end());
}

std::string PictureFrame(size_t PictureSize) {
  TCommCommandFuzzPicture frame;
  frame.Camera = int32_t(PictureSize);
  TBytes picture(PictureSize);
  for (size_t i = 0; i < PictureSize; ++i) picture[i] = uint8_t(i * 7 + i / 251);
  frame.Picture = std::move(picture);
  const TBytes bytes = EncodeCommandFrame(frame);
  return std::string(bytes.begin(), bytes.end());
}

// A block of Count parameters that cost the least on the wire (6 bytes): empty Strings
// without names.
TCommParams EmptyParameters(int64_t Count) {
  TCommParams block;
  for (int64_t i = 0; i < Count; ++i) block.AddParam(std::make_unique<TCommParamString>("", ""));
  return block;
}

// A nesting command's frame: Levels blocks, each of PerBlock parameters, the last of which
// is the next block's Bytes "Inner" (names of their own: a name twice hides "Inner").
std::string NestingFrame(int Levels, int PerBlock) {
  const auto named = [](int Count) {
    TCommParams block;
    for (int i = 0; i < Count; ++i) block.CreateIntegerParam(NumberedName("P", i), i);
    return block;
  };
  TCommParams block = named(PerBlock);
  for (int level = 1; level < Levels; ++level) {
    TCommParams outer = named(PerBlock - 1);
    outer.CreateBytesParam("Inner", block.ToBytes());
    block = std::move(outer);
  }
  return FrameOf(CommandNameOf<TCommCommandFuzzNesting>(), &block);
}

// An inflating command's frame: A and B compressed, as given (already packed, or broken).
std::string InflatingFrame(const TBytes& A, const TBytes& B = {}) {
  TCommParams params;
  params.CreateBytesParam("A", A);
  if (!B.empty()) params.CreateBytesParam("B", B);
  return FrameOf(CommandNameOf<TCommCommandFuzzInflating>(), &params);
}

TBytes Packed(size_t Size, uint8_t Byte) { return CompressBytes(TBytes(Size, Byte)); }

TFuzzSeed Seed(std::string Name, uint8_t Settings, uint8_t Cuts, const std::string& Stream) {
  std::vector<uint8_t> bytes{Settings, Cuts};
  bytes.insert(bytes.end(), Stream.begin(), Stream.end());
  return {std::move(Name), std::move(bytes)};
}

}  // namespace

std::vector<TFuzzSeed> FuzzSeeds() {
  using Connection = TCustomQuorvaneProtocolServerClientConnection;
  const std::string ok = FrameOf(CommandNameOf<TCommCommandOK>());
  const auto block = [](int64_t Count) {
    const TCommParams params = EmptyParameters(Count);
    return FrameOf("TUnregisteredCommand", &params);
  };
  FakeDataSocket socket;
  const int64_t defaultBlockLimit = ReceivingConnection(&socket, Settings(0)).MaxBlockParams;
  const size_t inflateLimit = ReceivingConnection(&socket, Settings(0)).MaxFrameInflate;
  const TBytes within = Packed(300000, 'a');
  const TBytes cutShort(within.begin(), within.begin() + within.size() / 2);
  const TBytes notAStream{'n', 'o', 't', ' ', 'z', 'l', 'i', 'b'};
  // Frames for the loader, each followed by one that is not: nesting, inflating, both
  // within the budgets.
  std::string mixed;
  for (int i = 0; i < 40; ++i) mixed += NestingFrame(3, 3) + ok + InflatingFrame(Packed(1000 + i, 'm')) + PictureFrame(i);
  return {
      // Large frames come in large reads, the rest of one past the largest read in several.
      Seed("large_frames", SettingsByte(0, 0), 7,
           PictureFrame(70000) + ok + PictureFrame(Connection::kMaxRead + 40000) + PictureFrame(100) +
               PictureFrame(Connection::kReceiveBlockSize) + ok),
      // The default budget's bound on one block, met and then passed.
      Seed("block_at_the_default_budget", SettingsByte(0, 0), 3, ok + block(defaultBlockLimit) + ok),
      Seed("block_over_the_default_budget", SettingsByte(0, 0), 3, ok + block(defaultBlockLimit + 1) + ok),
      // Under a budget of 16 in all and 4 a block: nesting within it, then past it; a block
      // past its own bound.
      Seed("nesting_over_the_frame_budget", SettingsByte(0, 1), 11, NestingFrame(4, 4) + ok + NestingFrame(5, 4) + ok),
      Seed("block_over_the_block_budget", SettingsByte(3, 1), 5, block(4) + ok + block(5) + ok),
      // Under a budget of 8 in all and 16 a block: one block past the whole frame's bound.
      Seed("block_over_the_frame_budget", SettingsByte(4, 2), 9, block(8) + ok + block(9) + ok),
      // Compressed values: within the default inflate budget, cut short and not a stream
      // (each inflates what it can and fails alone), then two that pass the budget together,
      // and one that passes it alone.
      Seed("compressed_values_within_and_broken", SettingsByte(0, 0), 13,
           InflatingFrame(within) + ok + InflatingFrame(cutShort, within) + ok + InflatingFrame(notAStream) + ok),
      Seed("compressed_values_past_the_inflate_budget_together", SettingsByte(0, 0), 17,
           InflatingFrame(Packed(inflateLimit / 2, 0), Packed(inflateLimit / 2 + 1, 0)) + ok),
      Seed("compressed_value_past_the_inflate_budget", SettingsByte(0, 0), 19,
           ok + InflatingFrame(Packed(inflateLimit + 1, 0)) + ok),
      // Under an inflate budget of 64 bytes: within it, then past it.
      Seed("compressed_values_past_a_small_budget", SettingsByte(0, 0, 1), 23,
           InflatingFrame(Packed(32, 'x'), Packed(32, 'y')) + ok + InflatingFrame(Packed(32, 'x'), Packed(33, 'y')) + ok),
      // On the command loader: frames loaded apart among frames that are not, then over
      // each budget there.
      Seed("loaded_apart", SettingsByte(0, 0, 0, true), 29, mixed),
      Seed("loaded_apart_past_the_inflate_budget", SettingsByte(0, 0, 1, true), 31,
           InflatingFrame(Packed(64, 'x')) + ok + InflatingFrame(Packed(65, 'x')) + ok),
      Seed("loaded_apart_over_the_frame_budget", SettingsByte(0, 1, 0, true), 37,
           NestingFrame(4, 4) + ok + NestingFrame(5, 4) + ok),
      // A peer that leaves its answers unread: frames wait for it to read, then go on.
      Seed("peer_behind", SettingsByte(0, 0, 0, false, true), 41, mixed),
      Seed("peer_behind_loaded_apart", SettingsByte(0, 0, 0, true, true), 43, mixed),
  };
}

}  // namespace ostravix::testing_support
