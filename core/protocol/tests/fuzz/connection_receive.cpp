// A connection's receive loop over a socket without a network: however the peer's bytes are
// cut into reads and data events, the connection must dispatch exactly the frames that
// decoding the whole stream at once gives, in order, with the same contents, and close on
// the same malformed frame; a frame's payload is read while it still views the receive
// buffer. A frame named TSetMax makes its handler set the maximum frame size to its
// Integer "Max", which must apply from the next frame.
//
// Input: one byte choosing the first maximum, one byte seeding the cuts of the last
// schedule, then the stream.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/protocol/command_frame.h"
#include "core/protocol/command_mapping.h"
#include "core/protocol/protocol_connection.h"
#include "core/serialization/payload_bytes.h"
#include "core/tests/fake_data_socket.h"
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

constexpr size_t kLargestMax = 1 << 20;
constexpr size_t kFirstMaxima[] = {kLargestMax, 14, 64, 256, 4096};
// Streams up to this long are also cut in two at every position.
constexpr size_t kEveryCutUpTo = 512;

void RegisterOnce() {
  static const bool registered = [] {
    RegisterCommCommand<TCommCommandOK>();
    RegisterCommCommand<TCommCommandFuzzPicture>();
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

class ReceivingConnection : public TCustomQuorvaneProtocolServerClientConnection {
public:
  using TCustomQuorvaneProtocolServerClientConnection::TCustomQuorvaneProtocolServerClientConnection;
  Outcome outcome;

protected:
  void CommandReceived(const String& Command, TCommParams& Params) override { Obey(Handle(Command, Params, outcome)); }
  void CommCommandReceived(TCommCommand& Command) override {
    Obey(Handle(Command.CommandName(), Command.GetParams(), outcome));
  }

private:
  void Obey(size_t max) {
    if (max > 0) MaxFrameSize = max;
  }
};

// The stream decoded at once, frame by frame, each under the maximum in force when it starts.
Outcome Expected(std::string_view stream, size_t max) {
  Outcome outcome;
  const auto* data = reinterpret_cast<const uint8_t*>(stream.data());
  size_t at = 0;
  while (at < stream.size()) {
    String command;
    TCommParams params;
    const int64_t n = DecodeCommandFrame(data + at, stream.size() - at, command, params, max);
    if (n < 0 || (n == 0 && stream.size() - at > max)) {
      outcome.closed = true;
      return outcome;
    }
    if (n == 0) break;
    try {
      std::unique_ptr<TCommCommand> created = CreateCommandFromName(command, params);
      const size_t newMax = created ? Handle(created->CommandName(), created->GetParams(), outcome)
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
// the connection posts to the loop, which runs after each event.
using Schedule = std::vector<std::vector<std::string_view>>;

Outcome Run(const Schedule& events, size_t max) {
  FakeDataSocket socket;
  auto connection = std::make_unique<ReceivingConnection>(&socket);
  connection->MaxFrameSize = max;
  const auto event = [&socket] {
    socket.Fire();
    while (MessageLoop::Current().ProcessPending()) {
    }
  };
  for (const auto& reads : events) {
    socket.QueueViews(reads);
    event();
  }
  while (!socket.Drained() && socket.closeRequests == 0) event();
  Outcome outcome = connection->outcome;
  outcome.closed = socket.closeRequests > 0;
  outcome.pending = outcome.closed ? 0 : size_t(connection->PendingBytes());
  if (outcome.closed && connection->PendingBytes() != 0) std::abort();
  return outcome;
}

void Check(const char* schedule, const Schedule& events, size_t max, const Outcome& expected) {
  const Outcome got = Run(events, max);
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

void CheckStream(std::string_view stream, size_t max, uint8_t seed) {
  const Outcome expected = Expected(stream, max);
  Check("one read", {{stream}}, max, expected);

  Schedule bytes;
  for (size_t i = 0; i < stream.size(); ++i) bytes.push_back({stream.substr(i, 1)});
  Check("a byte per event", bytes, max, expected);

  if (stream.size() <= kEveryCutUpTo) {
    for (size_t cut = 1; cut < stream.size(); ++cut) {
      Check("cut in two", {{stream.substr(0, cut)}, {stream.substr(cut)}}, max, expected);
    }
  }
  Check("seeded cuts", SeededCuts(stream, seed), max, expected);
}

}  // namespace
}  // namespace ostravix

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostravix;
  if (size < 2) return 0;
  RegisterOnce();
  const size_t max = kFirstMaxima[data[0] % std::size(kFirstMaxima)];
  CheckStream(std::string_view(reinterpret_cast<const char*>(data + 2), size - 2), max, data[1]);
  return 0;
}
