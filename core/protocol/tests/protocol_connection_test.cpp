#include "core/protocol/protocol_connection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <stdexcept>
#include <thread>
#include <typeinfo>
#include <string>
#include <vector>

#include "core/base/compression.h"
#include "core/base/inflate_budget.h"
#include "core/protocol/command_mapping.h"
#include "core/protocol/protocol_server.h"
#include "core/serialization/param_budget.h"
#include "core/base/line_throttle.h"
#include "core/tests/fake_data_socket.h"
#include "core/tests/freed_memory_guard.h"
#include "core/tests/numbered_name.h"
#include "core/tests/scoped_command_loader.h"
#include "core/tests/scoped_command_registry.h"
#include "platform/message_loop.h"
#include "platform/tick_clock.h"

namespace ostravix {
namespace {

using FakeSocket = testing_support::FakeDataSocket;

std::string Frame(std::string_view name, const TCommParams* params = nullptr) {
  const TBytes bytes = EncodeCommandFrame(name, params);
  return std::string(bytes.begin(), bytes.end());
}

std::string OkFrame(bool ok) {
  TCommCommandOK command(ok);
  const TBytes bytes = EncodeCommandFrame(command);
  return std::string(bytes.begin(), bytes.end());
}

// A connection that records what reaches its handlers, in order.
class RecordingConnection : public TCustomQuorvaneProtocolServerClientConnection {
public:
  using TCustomQuorvaneProtocolServerClientConnection::TCustomQuorvaneProtocolServerClientConnection;
  using TCustomQuorvaneProtocolServerClientConnection::ReceiveBuffer;
  using TCustomQuorvaneProtocolServerClientConnection::SwapFrameBuffer;

  std::vector<std::string> seen;
  std::function<void(const std::string&)> onEach;

protected:
  void CommandReceived(const String& Command, TCommParams& Params) override {
    seen.push_back("raw " + Command + " " + Params.ReadStringParam("Text", true, "-"));
    if (onEach) onEach(Command);
    TCustomQuorvaneProtocolServerClientConnection::CommandReceived(Command, Params);
  }
  void CommCommandReceived(TCommCommand& Command) override {
    auto* ok = dynamic_cast<TCommCommandOK*>(&Command);
    seen.push_back(std::string(Command.CommandName()) + (ok && ok->OK ? " True" : " False"));
    if (onEach) onEach(std::string(Command.CommandName()));
    TCustomQuorvaneProtocolServerClientConnection::CommCommandReceived(Command);
  }
};

class ProtocolConnectionTest : public testing::Test {
protected:
  ProtocolConnectionTest() { RegisterCommCommand<TCommCommandOK>(); }

  static std::string Raw(const std::string& name, const std::string& text) {
    TCommParams params;
    params.CreateStringParam("Text", text);
    return Frame(name, &params);
  }

  ScopedCommandRegistry registry_;
  // Time stands still: a turn ends by its frame count alone, whatever the machine's speed.
  FakeTickClock clock_;
  ScopedTickClock scopedClock_{clock_};
  FakeSocket socket_;
  RecordingConnection connection_{&socket_};
};

TEST_F(ProtocolConnectionTest, FramesAreCutAndDispatchedInArrivalOrder) {
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> events;  // the chunks of each data event
    std::vector<std::string> seen;
    int closes;
  };
  const std::string ok = OkFrame(true);
  const std::string raw = Raw("TUnknownCommand", "hello");
  const Case cases[] = {
      {"two frames in one read", {{ok + raw}}, {"TCommCommandOK True", "raw TUnknownCommand hello"}, 0},
      {"two frames in two reads of one event", {{ok, raw}}, {"TCommCommandOK True", "raw TUnknownCommand hello"}, 0},
      {"a frame over three reads", {{ok.substr(0, 3)}, {ok.substr(3, 20)}, {ok.substr(23)}}, {"TCommCommandOK True"}, 0},
      {"a frame and the start of the next",
       {{ok + raw.substr(0, 12)}, {raw.substr(12)}},
       {"TCommCommandOK True", "raw TUnknownCommand hello"},
       0},
      {"a class sent alone", {{Frame("TPing")}}, {"raw TPing -"}, 0},
      {"frame, garbage, frame", {{ok + "garbage!!!!" + ok}}, {"TCommCommandOK True"}, 1},
      {"bytes without the magic", {{"GET / HTTP/1.1\r\n\r\n"}}, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSocket socket;
    RecordingConnection connection(&socket);
    for (const auto& chunks : c.events) socket.Deliver(chunks);
    EXPECT_EQ(connection.seen, c.seen);
    EXPECT_EQ(socket.closeRequests, c.closes);
    EXPECT_EQ(connection.PendingBytes(), 0);
  }
}

// Admits only the names it lists; counts the commands it creates' loads through the
// registry's class, so a refused name provably never loads.
class FilteringConnection : public RecordingConnection {
public:
  using RecordingConnection::RecordingConnection;
  std::vector<std::string> admitted;
  mutable std::vector<std::string> asked;

protected:
  bool CommandAdmitted(std::string_view Command) const override {
    asked.emplace_back(Command);
    for (const std::string& a : admitted) {
      if (SameText(a, Command)) return true;
    }
    return false;
  }
};

// Counts its loads, to show that a refused frame's command never loads.
class TCountedCommand : public TCommCommand {
  QRV_OBJECT(TCountedCommand, TCommCommand);
  bool LoadParams(TCommParams& params) override {
    ++Loads();
    return TCommCommand::LoadParams(params);
  }
  static int& Loads() {
    static int loads = 0;
    return loads;
  }
};

TEST_F(ProtocolConnectionTest, ANameTheFilterRefusesIsDroppedBeforeItsCommandIsCreated) {
  RegisterCommCommand<TCountedCommand>();
  TCountedCommand::Loads() = 0;
  FakeSocket socket;
  FilteringConnection connection(&socket);
  connection.admitted = {"TCommCommandOK"};
  socket.Deliver({Frame("TCountedCommand") + OkFrame(true) + Raw("TUnknownCommand", "x") + Frame("tcommcommandok")});
  EXPECT_EQ(connection.seen, (std::vector<std::string>{"TCommCommandOK True", "TCommCommandOK False"}));
  EXPECT_EQ(connection.asked,
            (std::vector<std::string>{"TCountedCommand", "TCommCommandOK", "TUnknownCommand", "tcommcommandok"}));
  EXPECT_EQ(TCountedCommand::Loads(), 0);
  EXPECT_EQ(socket.closeRequests, 0);
  // Admitted later, the same frame loads.
  connection.admitted.push_back("TCountedCommand");
  socket.Deliver({Frame("TCountedCommand")});
  EXPECT_EQ(TCountedCommand::Loads(), 1);
  // A refused name is cut as any frame is: a block over the budget is not a frame.
  connection.MaxBlockParams = 1;
  TCommParams two;
  two.CreateStringParam("A", "a");
  two.CreateStringParam("B", "b");
  socket.Deliver({Frame("TUnknownCommand", &two)});
  EXPECT_EQ(socket.closeRequests, 1);
}

// Looks at each whole frame's block before it is read: refuses the frames whose Text
// says so, answering for them, and raises after answering for those that say that too.
class BlockLookConnection : public RecordingConnection {
public:
  using RecordingConnection::RecordingConnection;

protected:
  bool FrameRefused(std::string_view, std::span<const uint8_t> Block) override {
    const std::string text(reinterpret_cast<const char*>(Block.data()), Block.size());
    if (text.find("refuse") == std::string::npos) return false;
    SendCommand("TRefused", nullptr);
    if (text.find("raise") != std::string::npos) throw std::runtime_error("after answering");
    return true;
  }
};

// A frame the look refuses is answered once, by the look: not loaded and answered again
// when the look raised after answering.
TEST_F(ProtocolConnectionTest, AFrameTheBlockLookRefusesIsAnsweredOnceEvenWhenTheLookRaises) {
  FakeSocket socket;
  BlockLookConnection connection(&socket);
  connection.onEach = [&](const std::string&) { connection.SendCommand("TAnswered", nullptr); };
  socket.Deliver({Raw("TX", "refuse") + Raw("TX", "refuse, then raise") + Raw("TX", "keep")});
  EXPECT_EQ(connection.seen, std::vector<std::string>{"raw TX keep"});
  EXPECT_EQ(socket.sent, Frame("TRefused") + Frame("TRefused") + Frame("TAnswered"));
  EXPECT_EQ(socket.closeRequests, 0);
}

TEST_F(ProtocolConnectionTest, AFrameSplitOverThreeReadsIsDispatchedOnceAfterTheThird) {
  const std::string ok = OkFrame(false);
  socket_.Deliver({ok.substr(0, 2)});
  socket_.Deliver({ok.substr(2, 30)});
  EXPECT_TRUE(connection_.seen.empty());
  EXPECT_EQ(connection_.PendingBytes(), 32);
  socket_.Deliver({ok.substr(32)});
  EXPECT_EQ(connection_.seen, std::vector<std::string>{"TCommCommandOK False"});
  EXPECT_EQ(connection_.PendingBytes(), 0);
}

TEST_F(ProtocolConnectionTest, AfterAMalformedFrameLaterDataIsIgnored) {
  socket_.Deliver({"\xD1\x51\xF0\x28 not a frame"});
  EXPECT_EQ(socket_.closeRequests, 1);
  const int readsBefore = socket_.reads;
  socket_.Deliver({OkFrame(true)});
  EXPECT_TRUE(connection_.seen.empty());
  EXPECT_EQ(socket_.reads, readsBefore);
  EXPECT_EQ(socket_.closeRequests, 1);
  EXPECT_EQ(connection_.PendingBytes(), 0);
}

TEST_F(ProtocolConnectionTest, AFrameAboveTheMaximumClosesBeforeItsBytesArrive) {
  connection_.MaxFrameSize = 1000;
  TCommParams params;
  params.CreateBytesParam("Data", TBytes(1000, 0));
  const std::string big = Frame("TBig", &params);
  socket_.Deliver({big.substr(0, 10)});  // only the header, which announces the size
  EXPECT_EQ(socket_.closeRequests, 1);
  EXPECT_EQ(connection_.PendingBytes(), 0);

  // A frame of exactly the maximum is still a frame.
  FakeSocket socket;
  RecordingConnection connection(&socket);
  connection.MaxFrameSize = big.size();
  socket.Deliver({big});
  EXPECT_EQ(connection.seen, std::vector<std::string>{"raw TBig -"});
  EXPECT_EQ(socket.closeRequests, 0);
}

TEST_F(ProtocolConnectionTest, AChangedMaximumAppliesFromTheNextFrame) {
  // A step is a data event with these chunks, or (without chunks) the owner setting the
  // maximum between events.
  struct Step {
    std::vector<std::string> chunks;
    size_t setMax = 0;
  };
  struct Case {
    const char* name;
    size_t initialMax;
    size_t maxAfterLogin;  // set by the handler of TLogin, unless 0
    std::vector<Step> steps;
    int dispatched;
    int closes;
  };
  const std::string login = Raw("TLogin", "x");
  const std::string big = Raw("TBig", std::string(300, 'b'));
  ASSERT_LT(login.size(), 100u);
  ASSERT_GT(big.size(), 100u);
  const Case cases[] = {
      {"raised by a handler for the next frame of the same read", 100, 1000, {{{login + big}}}, 2, 0},
      {"raised by a handler for a frame of a later read", 100, 1000, {{{login}}, {{big}}}, 2, 0},
      {"lowered by a handler for the next frame of the same read", 1000, 100, {{{login + big}}}, 1, 1},
      {"lowered while a frame is half in: that frame keeps the old maximum",
       1000, 0, {{{big.substr(0, 50)}}, {{}, 100}, {{big.substr(50) + big}}}, 1, 1},
      {"raised while a frame is half in: the next frame has the new maximum",
       100, 0, {{{login.substr(0, 5)}}, {{}, 1000}, {{login.substr(5) + big}}}, 2, 0},
      {"lowered after the last frame ended, before the next began",
       1000, 0, {{{big}}, {{}, 100}, {{big.substr(0, 20)}}}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSocket socket;
    RecordingConnection connection(&socket);
    connection.MaxFrameSize = c.initialMax;
    connection.onEach = [&](const std::string& name) {
      if (name == "TLogin" && c.maxAfterLogin > 0) connection.MaxFrameSize = c.maxAfterLogin;
    };
    for (const Step& step : c.steps) {
      if (step.chunks.empty()) {
        connection.MaxFrameSize = step.setMax;
      } else {
        socket.Deliver(step.chunks);
      }
    }
    EXPECT_EQ(int(connection.seen.size()), c.dispatched);
    EXPECT_EQ(socket.closeRequests, c.closes);
  }
}

// Reads its Bytes "Inner" as a block of its own while it loads, as a record reads the
// nested block of a field.
class TNestingCommand : public TCommCommand {
  QRV_OBJECT(TNestingCommand, TCommCommand);
  bool LoadParams(TCommParams& params) override {
    const std::span<const uint8_t> bytes = params.ReadBytesView("Inner", true);
    TCommParams inner;
    return inner.DeserializeBorrowed(bytes.data(), bytes.size());
  }
};

// A block of Count Integer parameters, with Inner (when given) as one more, a Bytes.
TCommParams Parameters(int Count, const TCommParams* Inner = nullptr) {
  TCommParams params;
  for (int i = 0; i < Count; ++i) params.CreateIntegerParam(NumberedName("P", i), i);
  if (Inner) params.CreateBytesParam("Inner", Inner->ToBytes());
  return params;
}

std::string FrameOf(std::string_view name, int count, int nested = -1) {
  const TCommParams inner = Parameters(std::max(nested, 0));
  const TCommParams params = Parameters(count, nested >= 0 ? &inner : nullptr);
  return Frame(name, &params);
}

TEST_F(ProtocolConnectionTest, AFrameWhoseBlocksHoldMoreParametersThanTheBoundIsMalformed) {
  RegisterCommCommand<TNestingCommand>();
  struct Case {
    const char* name;
    std::string bytes;
    int64_t blockLimit;
    std::vector<std::string> seen;
  };
  const Case cases[] = {
      {"ten in the block", FrameOf("TPlain", 10), 10, {"raw TPlain -"}},
      {"eleven in the block", FrameOf("TPlain", 11), 20, {}},
      {"two in the block, eight nested", FrameOf("TNestingCommand", 1, 8), 8, {"TNestingCommand False"}},
      {"two in the block, nine nested", FrameOf("TNestingCommand", 1, 9), 10, {}},
      {"two in the block, eight nested over a block limit of seven", FrameOf("TNestingCommand", 1, 8), 7, {}},
      {"eleven nested under a name that is not registered", FrameOf("TPlain", 1, 11), 10, {"raw TPlain -"}},
      {"each of two frames in one read has a budget of its own",
       FrameOf("TNestingCommand", 1, 8) + FrameOf("TPlain", 10),
       10,
       {"TNestingCommand False", "raw TPlain -"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSocket socket;
    RecordingConnection connection(&socket);
    connection.MaxFrameParams = 10;
    connection.MaxBlockParams = c.blockLimit;
    socket.Deliver({c.bytes});
    EXPECT_EQ(connection.seen, c.seen);
    EXPECT_EQ(socket.closeRequests, c.seen.empty() ? 1 : 0);
    EXPECT_EQ(connection.PendingBytes(), 0);
  }
}

TEST_F(ProtocolConnectionTest, HandlersReadOutsideTheFramesParameterBudget) {
  connection_.MaxFrameParams = 10;
  connection_.MaxBlockParams = 10;
  const TBytes large = Parameters(100).ToBytes();
  bool read = false;
  connection_.onEach = [&](const std::string&) {
    TCommParams params;
    read = params.Deserialize(large);
  };
  socket_.Deliver({FrameOf("TPlain", 10)});
  EXPECT_TRUE(read);
  EXPECT_EQ(socket_.closeRequests, 0);
}

// Inflates its values "A" and "B" as it loads, as the list commands do, and notes what the
// frame's inflate budget has seen afterwards.
class TInflatingCommand : public TCommCommand {
  QRV_OBJECT(TInflatingCommand, TCommCommand);
  bool LoadParams(TCommParams& params) override {
    for (const char* key : {"A", "B"}) DecompressBytes(params.ReadBytesView(key, true));
    Inflated() = OpenInflateBudget() ? OpenInflateBudget()->Used() : 0;
    return true;
  }
  static size_t& Inflated() {
    static size_t inflated = 0;
    return inflated;
  }
};

std::string InflatingFrame(std::string_view name, const TBytes& a, const TBytes& b = {}) {
  TCommParams params;
  params.CreateBytesParam("A", CompressBytes(a));
  if (!b.empty()) params.CreateBytesParam("B", CompressBytes(b));
  return Frame(name, &params);
}

TEST_F(ProtocolConnectionTest, WhatAFramesValuesInflateToTogetherIsBoundedAsTheyInflate) {
  RegisterCommCommand<TInflatingCommand>();
  constexpr size_t kLimit = 1 << 20;
  const TBytes within(600'000, 'w');
  const TBytes bomb(16 << 20, 0);  // 16 KiB on the wire
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> seen;
    size_t inflated;  // by the last command that loaded
  };
  const Case cases[] = {
      {"one value within", InflatingFrame("TInflatingCommand", within), {"TInflatingCommand False"}, within.size()},
      {"two values that pass it together", InflatingFrame("TInflatingCommand", within, within), {}, kLimit + 1},
      {"a bomb stops one byte past it", InflatingFrame("TInflatingCommand", bomb), {}, kLimit + 1},
      {"each frame has a budget of its own",
       InflatingFrame("TInflatingCommand", within) + InflatingFrame("TInflatingCommand", within),
       {"TInflatingCommand False", "TInflatingCommand False"},
       within.size()},
      {"a name no class is registered for inflates nothing", InflatingFrame("TPlain", bomb), {"raw TPlain -"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TInflatingCommand::Inflated() = 0;
    FakeSocket socket;
    RecordingConnection connection(&socket);
    connection.MaxFrameInflate = kLimit;
    socket.Deliver({c.bytes});
    EXPECT_EQ(connection.seen, c.seen);
    EXPECT_EQ(socket.closeRequests, c.seen.empty() ? 1 : 0);
    EXPECT_EQ(TInflatingCommand::Inflated(), c.inflated);
  }
}

// Opens budgets of its own, far looser than the frame's, around reading its Bytes "Inner"
// as a block and inflating its "A", as a loader bounding a part of its frame would.
class TOwnBudgetCommand : public TCommCommand {
  QRV_OBJECT(TOwnBudgetCommand, TCommCommand);
  bool LoadParams(TCommParams& params) override {
    const TParamBudget blocks(int64_t(1) << 40, int64_t(1) << 40);
    const TInflateBudget inflate(size_t(1) << 40);
    const std::span<const uint8_t> bytes = params.ReadBytesView("Inner", true);
    TCommParams inner;
    return inner.DeserializeBorrowed(bytes.data(), bytes.size()) &&
           !DecompressBytes(params.ReadBytesView("A", true)).empty();
  }
};

TEST_F(ProtocolConnectionTest, ABudgetOpenedAsACommandLoadsCannotLiftTheFramesBounds) {
  RegisterCommCommand<TOwnBudgetCommand>();
  constexpr size_t kLimit = 1 << 20;
  const auto frame = [](int nested, const TBytes& a) {
    TCommParams params;
    params.CreateBytesParam("Inner", Parameters(nested).ToBytes());
    params.CreateBytesParam("A", CompressBytes(a));
    return Frame("TOwnBudgetCommand", &params);
  };
  const TBytes within(600'000, 'w');
  struct Case {
    const char* name;
    std::string bytes;
    bool dispatched;
  };
  const Case cases[] = {
      {"within both", frame(8, within), true},
      {"a parameter over the frame's ten", frame(9, within), false},
      {"a value inflating past the frame's MiB", frame(8, TBytes(16 << 20, 0)), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSocket socket;
    RecordingConnection connection(&socket);
    connection.MaxFrameParams = 10;
    connection.MaxBlockParams = 10;
    connection.MaxFrameInflate = kLimit;
    socket.Deliver({c.bytes});
    EXPECT_EQ(connection.seen.size(), c.dispatched ? 1u : 0u);
    EXPECT_EQ(socket.closeRequests, c.dispatched ? 0 : 1);
  }
}

TEST_F(ProtocolConnectionTest, ALargeFrameIsNotCopiedAgainAtEveryRead) {
  // Once the head is in, the whole announced length is reserved: the buffer moves when the
  // first read arrives and when the head is read, and not again.
  TCommParams params;
  params.CreateBytesParam("Data", TBytes(4 << 20, 7));
  const std::string frame = Frame("TBig", &params);
  size_t payload = 0;
  connection_.OnCommand = [&](auto*, const String&, TCommParams& p) { payload = p.ReadBytesView("Data").size(); };
  const uint8_t* last = nullptr;
  int moves = 0;
  for (size_t at = 0; at < frame.size(); at += TCustomQuorvaneProtocolServerClientConnection::kReceiveBlockSize) {
    socket_.Deliver({frame.substr(at, TCustomQuorvaneProtocolServerClientConnection::kReceiveBlockSize)});
    if (connection_.PendingBytes() == 0) break;
    if (connection_.ReceiveBuffer().Data() != last) ++moves;
    last = connection_.ReceiveBuffer().Data();
  }
  EXPECT_LE(moves, 2);
  EXPECT_EQ(payload, size_t(4 << 20));
  EXPECT_EQ(socket_.closeRequests, 0);
}

TEST_F(ProtocolConnectionTest, ALargeFrameComesInReadsOfAtMostTheReadLimitOverSeveralEvents) {
  using TConnection = TCustomQuorvaneProtocolServerClientConnection;
  TCommParams params;
  params.CreateBytesParam("Data", TBytes(TConnection::kMaxRead * TConnection::kMaxReadsPerEvent * 2, 7));
  const std::string frame = Frame("TBig", &params);
  socket_.Deliver({frame});
  int events = 1;
  for (; !socket_.Drained() && events < 10; ++events) socket_.Fire();
  EXPECT_EQ(connection_.seen, std::vector<std::string>{"raw TBig -"});
  EXPECT_EQ(socket_.largestRead, TConnection::kMaxRead);
  EXPECT_EQ(events, 3);
}

TEST_F(ProtocolConnectionTest, AThrowingHandlerDoesNotStopTheNextFrame) {
  connection_.onEach = [](const std::string& name) {
    if (name == "TBoom") throw std::runtime_error("handler failed");
    if (name == "TOdd") throw 42;
  };
  socket_.Deliver({Frame("TBoom") + Frame("TOdd") + OkFrame(true)});
  EXPECT_EQ(connection_.seen, (std::vector<std::string>{"raw TBoom -", "raw TOdd -", "TCommCommandOK True"}));
  EXPECT_EQ(socket_.closeRequests, 0);
}

TEST_F(ProtocolConnectionTest, TheEventsFireForRegisteredAndUnregisteredNames) {
  std::vector<std::string> events;
  connection_.OnCommand = [&](auto* sender, const String& command, TCommParams& params) {
    EXPECT_EQ(sender, &connection_);
    events.push_back(command + "=" + params.ReadStringParam("Text"));
  };
  connection_.OnCommCommand = [&](auto*, TCommCommand& command) { events.emplace_back(command.CommandName()); };
  socket_.Deliver({Raw("TNotRegistered", "payload") + OkFrame(true) + Raw("tcommcommandok", "x")});
  // Registered names are found in any letter case.
  EXPECT_EQ(events, (std::vector<std::string>{"TNotRegistered=payload", "TCommCommandOK", "TCommCommandOK"}));
}

TEST_F(ProtocolConnectionTest, AReadPassTakesAtMostSixteenReads) {
  const std::string ok = OkFrame(true);
  std::vector<std::string> chunks(20, ok);
  socket_.Deliver(chunks);
  EXPECT_EQ(connection_.seen.size(), 16u);
  socket_.Deliver({});
  EXPECT_EQ(connection_.seen.size(), 20u);
}

TEST_F(ProtocolConnectionTest, CloseFromAHandlerIsDelayedAndThePassGoesOn) {
  connection_.onEach = [&](const std::string&) { connection_.Close(); };
  socket_.Deliver({OkFrame(true) + OkFrame(false)});
  EXPECT_EQ(connection_.seen.size(), 2u);
  EXPECT_EQ(socket_.closeRequests, 2);
}

TEST_F(ProtocolConnectionTest, SendsExactFramesOnlyWhileConnected) {
  TCommCommandOK ok(true);
  EXPECT_TRUE(connection_.SendCommCommand(ok));
  EXPECT_TRUE(connection_.SendCommCommand<TCommCommandOK>());
  TCommParams params;
  params.CreateStringParam("Text", "hi");
  EXPECT_TRUE(connection_.SendCommand("TNamed", &params));
  EXPECT_TRUE(connection_.SendData("raw", 3));
  EXPECT_EQ(socket_.sent, OkFrame(true) + Frame("TCommCommandOK") + Raw("TNamed", "hi") + "raw");

  socket_.sent.clear();
  socket_.refuseSends = true;  // a full send queue
  EXPECT_FALSE(connection_.SendCommCommand(ok));
  socket_.refuseSends = false;
  socket_.state = ssClosed;
  EXPECT_FALSE(connection_.SendCommCommand(ok));
  EXPECT_FALSE(connection_.SendCommand("TNamed", nullptr));
  EXPECT_FALSE(connection_.SendData("raw", 3));
  EXPECT_FALSE(connection_.IsConnected());
  EXPECT_EQ(socket_.sent, "");
}

TEST_F(ProtocolConnectionTest, TheAnswersOfOneDataEventLeaveInOneSendInTheirOrder) {
  connection_.onEach = [&](const std::string& name) {
    TCommParams params;
    params.CreateStringParam("Text", "to " + name);
    EXPECT_TRUE(connection_.SendCommand("TAnswer", &params));
  };
  // Three frames over two reads of one event, the second cut across the reads.
  const std::string second = Raw("TSecond", "2");
  socket_.Deliver({Raw("TFirst", "1") + second.substr(0, 9), second.substr(9) + Raw("TThird", "3")});
  EXPECT_EQ(socket_.sends, 1);
  EXPECT_EQ(socket_.sent, Raw("TAnswer", "to TFirst") + Raw("TAnswer", "to TSecond") + Raw("TAnswer", "to TThird"));

  // Outside a data event a send goes at once.
  EXPECT_TRUE(connection_.SendCommand("TAlone", nullptr));
  EXPECT_EQ(socket_.sends, 2);
  EXPECT_EQ(socket_.sent.substr(socket_.sent.size() - Frame("TAlone").size()), Frame("TAlone"));
}

TEST_F(ProtocolConnectionTest, ABatchTooLargeToHoldGoesOutEarlyInOrder) {
  const std::string big(100 * 1024, 'x');
  connection_.onEach = [&](const std::string& name) {
    TCommParams params;
    params.CreateStringParam("Text", name + big);
    connection_.SendCommand("TAnswer", &params);
  };
  socket_.Deliver({Frame("T1") + Frame("T2") + Frame("T3") + Frame("T4")});
  // Two answers fit a batch: the third sends them and then goes alone; the fourth starts
  // the next batch.
  EXPECT_EQ(socket_.sends, 3);
  EXPECT_EQ(socket_.sent, Raw("TAnswer", "T1" + big) + Raw("TAnswer", "T2" + big) + Raw("TAnswer", "T3" + big) +
                              Raw("TAnswer", "T4" + big));
}

TEST_F(ProtocolConnectionTest, AThreadsBatchLeavesAsOneWriteInOrderAtItsOutermostEnd) {
  connection_.BeginThreadBatch();
  connection_.BeginThreadBatch();
  EXPECT_TRUE(connection_.SendCommand("TA", nullptr));
  EXPECT_TRUE(connection_.SendCommand("TB", nullptr));
  connection_.EndThreadBatch();
  EXPECT_TRUE(connection_.SendCommand("TC", nullptr));
  EXPECT_EQ(socket_.sends, 0);
  connection_.EndThreadBatch();
  EXPECT_EQ(socket_.sends, 1);
  EXPECT_EQ(socket_.sent, Frame("TA") + Frame("TB") + Frame("TC"));

  // Closed: the next send goes at once, and an end without a beginning does nothing.
  connection_.EndThreadBatch();
  EXPECT_TRUE(connection_.SendCommand("TD", nullptr));
  EXPECT_EQ(socket_.sends, 2);
}

TEST_F(ProtocolConnectionTest, WhileAThreadHoldsOneConnectionsBatchItsSendsOnAnotherGoAtOnce) {
  FakeSocket otherSocket;
  RecordingConnection other{&otherSocket};
  connection_.BeginThreadBatch();
  other.BeginThreadBatch();
  EXPECT_TRUE(other.SendCommand("TOther", nullptr));
  EXPECT_EQ(otherSocket.sends, 1);
  other.EndThreadBatch();
  EXPECT_TRUE(connection_.SendCommand("THeld", nullptr));
  EXPECT_EQ(socket_.sends, 0);
  connection_.EndThreadBatch();
  EXPECT_EQ(socket_.sent, Frame("THeld"));
  EXPECT_EQ(otherSocket.sent, Frame("TOther"));
}

TEST_F(ProtocolConnectionTest, AThreadsBatchTooLargeToHoldGoesOutEarlyInOrder) {
  const std::string big(100 * 1024, 'x');
  connection_.BeginThreadBatch();
  for (const char* name : {"T1", "T2", "T3", "T4"}) {
    TCommParams params;
    params.CreateStringParam("Text", name + big);
    EXPECT_TRUE(connection_.SendCommand("TAnswer", &params));
  }
  // Two fit: the third sends them and then goes alone; the fourth waits for the end.
  EXPECT_EQ(socket_.sends, 2);
  connection_.EndThreadBatch();
  EXPECT_EQ(socket_.sends, 3);
  EXPECT_EQ(socket_.sent, Raw("TAnswer", "T1" + big) + Raw("TAnswer", "T2" + big) + Raw("TAnswer", "T3" + big) +
                              Raw("TAnswer", "T4" + big));
}

TEST_F(ProtocolConnectionTest, AThreadsBatchEndedInADataEventJoinsTheEventsBatch) {
  connection_.onEach = [&](const std::string& name) {
    connection_.BeginThreadBatch();
    connection_.SendCommand("TNote" + name, nullptr);
    connection_.SendCommand("TAnswer" + name, nullptr);
    connection_.EndThreadBatch();
  };
  socket_.Deliver({Frame("TA") + Frame("TB")});
  EXPECT_EQ(socket_.sends, 1);
  EXPECT_EQ(socket_.sent, Frame("TNoteTA") + Frame("TAnswerTA") + Frame("TNoteTB") + Frame("TAnswerTB"));
}

TEST_F(ProtocolConnectionTest, ABatchTheSocketRefusesIsDroppedWhole) {
  connection_.onEach = [&](const std::string& name) { connection_.SendCommand("TAnswer" + name, nullptr); };
  socket_.refuseSends = true;  // a full send queue
  socket_.Deliver({Frame("TA") + Frame("TB")});
  EXPECT_EQ(socket_.sends, 1);
  socket_.refuseSends = false;
  socket_.Deliver({Frame("TC")});
  EXPECT_EQ(socket_.sent, Frame("TAnswerTC"));
}

TEST_F(ProtocolConnectionTest, ALargeFrameIsReadUpToItsEndAndItsBufferMayBeTaken) {
  TCommParams params;
  params.CreateBytesParam("Data", TBytes(100000, 0x42));
  const std::string big = Frame("TBig", &params);
  const std::string small = Frame("TSmall");
  std::unique_ptr<TBuffer> spare;
  std::vector<std::string> swaps;
  connection_.OnCommand = [&](auto*, const String& name, TCommParams& p) {
    const bool swapped = connection_.SwapFrameBuffer(spare);
    swaps.push_back(name + (swapped ? " taken" : " kept"));
    if (!swapped) return;
    // The taken buffer holds the frame alone, unmoved: the block's views lie in it.
    const std::string& frame = name == "TBig" ? big : small;
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(spare->Data()), size_t(spare->GetSize())), frame);
    if (name != "TBig") return;
    const std::span<const uint8_t> data = p.ReadBytesView("Data");
    EXPECT_EQ(data.data(), spare->Data() + big.size() - data.size());
    EXPECT_EQ(data.size(), 100000u);
  };
  struct Step {
    std::vector<std::string> chunks;  // one data event
    std::vector<std::string> swaps;
    int reads = 0;  // when not 0: the reads the event takes, the last finding nothing
  };
  const Step steps[] = {
      // The big frame's first bytes, then its rest with two frames behind it in one chunk:
      // the read stops at the big frame's end. The next read takes both small frames; the
      // first has a few bytes behind it, which move to the new buffer.
      {{big.substr(0, 1000), big.substr(1000) + small + small}, {"TBig taken", "TSmall taken", "TSmall taken"}},
      // A read as large as the last big frame brings a small frame with most of a big one
      // behind it: too much to move. The big frame's rest then ends the buffer again.
      {{small + big}, {"TSmall kept", "TBig taken"}},
      // Like frames: each comes whole in one read.
      {{big + big}, {"TBig taken", "TBig taken"}, 3},
  };
  for (const Step& step : steps) {
    swaps.clear();
    const int readsBefore = socket_.reads;
    socket_.Deliver(step.chunks);
    EXPECT_EQ(swaps, step.swaps);
    if (step.reads != 0) {
      EXPECT_EQ(socket_.reads - readsBefore, step.reads);
    }
    EXPECT_EQ(connection_.PendingBytes(), 0);
  }
  // Outside a dispatch there is no frame to take.
  std::unique_ptr<TBuffer> other;
  EXPECT_FALSE(connection_.SwapFrameBuffer(other));
  EXPECT_EQ(other, nullptr);
}

// --- turns ------------------------------------------------------------------------------

std::string Frames(std::string_view prefix, int count) {
  std::string frames;
  for (int i = 0; i < count; ++i) frames += Frame(std::string(prefix) + std::to_string(i));
  return frames;
}

std::vector<std::string> Seen(std::string_view prefix, int from, int to) {
  std::vector<std::string> seen;
  for (int i = from; i < to; ++i) seen.push_back("raw " + std::string(prefix) + std::to_string(i) + " -");
  return seen;
}

// Runs what is posted to the test thread's loop: the connections' next turns.
void RunPostedTurns() {
  while (MessageLoop::Current().ProcessPending()) {
  }
}

TEST_F(ProtocolConnectionTest, FramesBeyondATurnWaitWhileAnotherConnectionIsServed) {
  constexpr int kTurn = TCustomQuorvaneProtocolServerClientConnection::kMaxFramesPerTurn;
  connection_.onEach = [&](const std::string& name) { connection_.SendCommand("TTo" + name, nullptr); };
  socket_.Deliver({Frames("TA", kTurn + 10)});
  EXPECT_EQ(connection_.seen, Seen("TA", 0, kTurn));
  EXPECT_TRUE(socket_.paused) << "nothing is read while frames wait";
  EXPECT_GT(connection_.PendingBytes(), 0);
  EXPECT_EQ(socket_.sends, 1);

  // Another connection's event comes before the first one's next turn.
  FakeSocket other;
  RecordingConnection second(&other);
  other.Deliver({Frame("TB0")});
  EXPECT_EQ(second.seen, Seen("TB", 0, 1));
  EXPECT_EQ(connection_.seen.size(), size_t(kTurn));

  // Bytes that come meanwhile wait behind the frames held back.
  socket_.Deliver({Frame("TC0")});
  RunPostedTurns();
  EXPECT_EQ(connection_.seen, Seen("TA", 0, kTurn + 10));
  EXPECT_FALSE(socket_.paused);
  EXPECT_EQ(socket_.sends, 2) << "each turn sends its own batch";
  socket_.Fire();
  EXPECT_EQ(connection_.seen.back(), "raw TC0 -");
  EXPECT_EQ(socket_.sent, Frames("TToTA", kTurn + 10) + Frame("TToTC0"));
  EXPECT_EQ(socket_.closeRequests, 0);
}

TEST_F(ProtocolConnectionTest, ATurnEndsAfterItsTimeWithAtLeastOneFrame) {
  struct Case {
    const char* name;
    uint32_t msPerFrame;
    size_t firstTurn;
  };
  constexpr uint32_t kTurnMs = TCustomQuorvaneProtocolServerClientConnection::kMaxTurnMs;
  const Case cases[] = {
      {"a frame that takes the whole turn", kTurnMs, 1},
      {"frames of a third of the turn", kTurnMs / 3 + 1, 3},
      {"frames that take no time", 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSocket socket;
    RecordingConnection connection(&socket);
    connection.onEach = [&](const std::string&) { clock_.Advance(c.msPerFrame); };
    socket.Deliver({Frames("TA", 10)});
    EXPECT_EQ(connection.seen.size(), c.firstTurn);
    RunPostedTurns();
    EXPECT_EQ(connection.seen, Seen("TA", 0, 10));
  }
}

// A peer that does not read its answers gets no more of its frames read until it does:
// what it pipelines costs it the wait, not the server a growing send queue. The socket is
// not paused for it (a paused socket keeps a hang-up to itself): its data events read
// nothing.
TEST_F(ProtocolConnectionTest, FramesWaitWhileThePeerLeavesMoreThanTheLimitUnread) {
  connection_.MaxUnsentBytes = 1000;
  // Each answer stays unread in the socket; the third one takes it past the limit.
  connection_.onEach = [&](const std::string&) { socket_.unsent += 400; };
  socket_.Deliver({Frames("TA", 6)});
  EXPECT_EQ(connection_.seen, Seen("TA", 0, 3));
  EXPECT_FALSE(socket_.paused);
  RunPostedTurns();
  EXPECT_EQ(connection_.seen.size(), 3u) << "no turn runs while the peer is behind";
  const int reads = socket_.reads;
  socket_.Deliver({Frame("TB0")});
  EXPECT_EQ(socket_.reads, reads) << "a data event read while the peer is behind";
  EXPECT_EQ(connection_.seen.size(), 3u);

  // Reading down to above half the limit is not enough; to half of it is.
  socket_.Written(501);
  RunPostedTurns();
  EXPECT_EQ(connection_.seen.size(), 3u);
  socket_.Written(500);
  EXPECT_EQ(connection_.seen.size(), 3u) << "the frames wait for their turn, not the send event";
  EXPECT_TRUE(socket_.paused) << "waiting for their turn, nothing is read";
  RunPostedTurns();
  // 900 is within the limit, 1300 is not: two more frames, then the wait again.
  EXPECT_EQ(connection_.seen, Seen("TA", 0, 5));
  EXPECT_FALSE(socket_.paused);
  socket_.unsent = 0;
  socket_.OnDataSent(&socket_, 0);  // the queue ran empty
  RunPostedTurns();
  EXPECT_EQ(connection_.seen, Seen("TA", 0, 6));
  EXPECT_FALSE(socket_.paused);
  socket_.Fire();
  EXPECT_EQ(connection_.seen.back(), "raw TB0 -");
  EXPECT_EQ(socket_.closeRequests, 0);
}

// The bounds of a connection as it comes, at the figures the documentation gives: a frame's
// values may inflate to 4 MiB (4,194,304 bytes) in all, and the peer's frames wait once more
// than 4 MiB of answers wait unread.
TEST_F(ProtocolConnectionTest, AsItComesAConnectionBoundsInflatingAndUnreadAnswersAtFourMebibytes) {
  constexpr size_t kFourMiB = 4'194'304;
  RegisterCommCommand<TInflatingCommand>();
  const TBytes half(kFourMiB / 2, 'h'), halfAndOne(kFourMiB / 2 + 1, 'h');
  const struct {
    const char* name;
    std::string bytes;
    bool served;
    size_t inflated;
  } cases[] = {
      {"values that come to the bound", InflatingFrame("TInflatingCommand", half, half), true, kFourMiB},
      {"one byte more", InflatingFrame("TInflatingCommand", half, halfAndOne), false, kFourMiB + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TInflatingCommand::Inflated() = 0;
    FakeSocket socket;
    RecordingConnection connection(&socket);
    socket.Deliver({c.bytes});
    EXPECT_EQ(connection.seen.size(), c.served ? 1u : 0u);
    EXPECT_EQ(socket.closeRequests, c.served ? 0 : 1);
    EXPECT_EQ(TInflatingCommand::Inflated(), c.inflated);
  }

  // Each answer stays unread: 4 MiB after the fourth frame is not more than the bound, the
  // fifth's 5 MiB is.
  connection_.onEach = [&](const std::string&) { socket_.unsent += kFourMiB / 4; };
  socket_.Deliver({Frames("TA", 8)});
  RunPostedTurns();
  EXPECT_EQ(connection_.seen, Seen("TA", 0, 5));
}

TEST_F(ProtocolConnectionTest, ALaterTurnMeetsMalformedFramesAndLargeFramesAsTheFirstWould) {
  constexpr int kTurn = TCustomQuorvaneProtocolServerClientConnection::kMaxFramesPerTurn;
  // A frame that is not a frame, behind the turn: the frames before it are dispatched.
  socket_.Deliver({Frames("TA", kTurn + 2) + "not a frame at all"});
  RunPostedTurns();
  EXPECT_EQ(connection_.seen, Seen("TA", 0, kTurn + 2));
  EXPECT_EQ(socket_.closeRequests, 1);
  EXPECT_EQ(connection_.PendingBytes(), 0);

  // A large frame behind the turn may still hand its buffer over.
  FakeSocket socket;
  RecordingConnection connection(&socket);
  TCommParams params;
  params.CreateBytesParam("Data", TBytes(100000, 0x42));
  const std::string big = Frame("TBig", &params);
  std::unique_ptr<TBuffer> spare;
  bool taken = false;
  connection.OnCommand = [&](auto*, const String& name, TCommParams&) {
    if (name == "TBig") taken = connection.SwapFrameBuffer(spare);
  };
  socket.Deliver({Frames("TA", kTurn) + big});
  EXPECT_FALSE(taken);
  RunPostedTurns();
  EXPECT_TRUE(taken);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(spare->Data()), size_t(spare->GetSize())), big);
}

TEST_F(ProtocolConnectionTest, AConnectionGoneBeforeItsNextTurnIsNotTouched) {
  constexpr int kTurn = TCustomQuorvaneProtocolServerClientConnection::kMaxFramesPerTurn;
  TClientConnectionManager manager;
  manager.SetConnectionClass<testing_support::FaultsWhenTouchedAfterFree<RecordingConnection>>();
  FakeSocket socket;
  auto* connection = static_cast<RecordingConnection*>(manager.CreateConnection(&socket));
  socket.Deliver({Frames("TA", kTurn + 1)});
  manager.ReleaseConnection(&socket);
  RunPostedTurns();  // a turn run on the freed connection faults here

  // Released by its own handler during a later turn: freed once that turn ends.
  int handled = 0;
  FakeSocket second;
  connection = static_cast<RecordingConnection*>(manager.CreateConnection(&second));
  connection->onEach = [&](const std::string&) {
    if (++handled == kTurn + 1) manager.ReleaseConnection(&second);
  };
  second.Deliver({Frames("TA", kTurn + 5)});
  RunPostedTurns();
  EXPECT_EQ(handled, kTurn + 1);
  EXPECT_EQ(manager.GetCount(), 0);
}

TEST_F(ProtocolConnectionTest, SendEventsAreForwarded) {
  std::vector<int> events;
  connection_.OnSendData = [&](auto*, int n) { events.push_back(n); };
  connection_.OnDataSent = [&](auto*, uint16_t e) { events.push_back(-1 - e); };
  socket_.OnSendData(&socket_, 45);
  socket_.OnDataSent(&socket_, 0);
  EXPECT_EQ(events, (std::vector<int>{45, -1}));
  // An exception inside a socket event never closes the socket.
  bool canClose = true;
  socket_.OnBgException(&socket_, std::runtime_error("x"), canClose);
  EXPECT_FALSE(canClose);
}

TEST_F(ProtocolConnectionTest, ASocketIsRequired) {
  try {
    TCustomQuorvaneProtocolServerClientConnection c(nullptr);
    FAIL() << "no exception";
  } catch (const EClientSocketNotProvided& e) {
    EXPECT_STREQ(e.what(), "Client socket not provided");
  }
}

TEST_F(ProtocolConnectionTest, EventsOfASocketThatOutlivesItsConnectionAreIgnored) {
  FakeSocket socket;
  auto connection = std::make_unique<RecordingConnection>(&socket);
  connection.reset();
  socket.Deliver({OkFrame(true)});
  socket.OnSendData(&socket, 1);
  EXPECT_EQ(socket.reads, 0);
}

// --- loading apart ----------------------------------------------------------------------

using testing_support::LoadGate;
using testing_support::ScopedCommandLoader;

LoadGate& Gate() {
  static LoadGate gate;
  return gate;
}

// Loaded apart in these tests: passes the gate as it loads, reports a line, reads its Bytes
// "Inner" as a nested block when it has one, and notes the thread it loaded on.
class TGatedCommand : public TCommCommand {
  QRV_OBJECT(TGatedCommand, TCommCommand);
  bool LoadParams(TCommParams& params) override {
    Gate().Pass();
    LoadedOn = std::this_thread::get_id();
    Label = params.ReadStringParam("Text", true, "-");
    ReportLine("gated load", "a gated command loaded");
    const std::span<const uint8_t> inner = params.ReadBytesView("Inner", true);
    TCommParams nested;
    return inner.empty() || nested.DeserializeBorrowed(inner.data(), inner.size());
  }

public:
  std::thread::id LoadedOn;
  String Label;
};

std::string Gated(const std::string& label, const TCommParams* inner = nullptr) {
  TCommParams params;
  params.CreateStringParam("Text", label);
  if (inner) params.CreateBytesParam("Inner", inner->ToBytes());
  return Frame("TGatedCommand", &params);
}

// Loads the names in `apart` apart, admits those in `admitted`; a gated command is seen as
// "gated <label>", and may have its buffer taken (into `spare`) when `take` is set.
class ApartConnection : public FilteringConnection {
public:
  explicit ApartConnection(DataSocket* socket) : FilteringConnection(socket) {
    admitted = {"TCommCommandOK", "TGatedCommand", "TNestingCommand", "TInflatingCommand"};
  }
  std::vector<std::string> apart = {"TGatedCommand", "TNestingCommand", "TInflatingCommand", "TCountedCommand"};
  std::vector<std::thread::id> loadedOn;
  bool take = false;
  std::unique_ptr<TBuffer> spare;

protected:
  bool CommandLoadedApart(std::string_view Command) const override {
    return std::any_of(apart.begin(), apart.end(), [&](const std::string& a) { return SameText(a, Command); });
  }
  void CommCommandReceived(TCommCommand& Command) override {
    auto* gated = dynamic_cast<TGatedCommand*>(&Command);
    if (!gated) return RecordingConnection::CommCommandReceived(Command);
    seen.push_back("gated " + gated->Label);
    loadedOn.push_back(gated->LoadedOn);
    if (take) SwapFrameBuffer(spare);
    if (onEach) onEach("gated");
  }
};

// Runs the test thread's loop until Done holds (false after a generous time).
template <class TDone>
bool PumpUntil(TDone&& Done) {
  for (int i = 0; i < 12000 && !Done(); ++i) MessageLoop::Current().RunOnce(5);
  return Done();
}

class LoadingApartTest : public ProtocolConnectionTest {
protected:
  LoadingApartTest() {
    RegisterCommCommand<TGatedCommand>();
    RegisterCommCommand<TNestingCommand>();
    RegisterCommCommand<TInflatingCommand>();
    RegisterCommCommand<TCountedCommand>();
    Gate().Open();
  }
  ~LoadingApartTest() override { Gate().Open(); }

  // Freed before the registry the loads make commands from.
  std::unique_ptr<ScopedCommandLoader> loader_ = std::make_unique<ScopedCommandLoader>(2);
};

TEST_F(LoadingApartTest, FramesAndAnswersKeepTheirOrderAcrossFramesLoadedApart) {
  TCountedCommand::Loads() = 0;
  ApartConnection connection(&socket_);
  connection.admitted.push_back("TUnknown");
  connection.onEach = [&](const std::string& name) { connection.SendCommand("TTo" + name, nullptr); };
  connection.take = true;
  Gate().Shut();
  socket_.Deliver({OkFrame(true) + Gated("first") + Raw("TUnknown", "behind") + Frame("TCountedCommand") +
                   Gated("second") + OkFrame(false)});
  // The first frame is dispatched and answered in its turn; the rest waits for the load.
  EXPECT_EQ(connection.seen, std::vector<std::string>{"TCommCommandOK True"});
  EXPECT_TRUE(connection.LoadingApart());
  EXPECT_TRUE(socket_.paused);
  EXPECT_EQ(socket_.sent, Frame("TToTCommCommandOK"));
  EXPECT_EQ(connection.PendingBytes(), 0) << "the bytes behind the frame are with it";
  socket_.Deliver({OkFrame(true)});  // held back by the pause
  EXPECT_EQ(connection.seen.size(), 1u);

  Gate().Open();
  ASSERT_TRUE(PumpUntil([&] { return connection.seen.size() == 5; }));
  EXPECT_EQ(connection.seen, (std::vector<std::string>{"TCommCommandOK True", "gated first", "raw TUnknown behind",
                                                       "gated second", "TCommCommandOK False"}));
  EXPECT_FALSE(socket_.paused);
  socket_.Fire();
  EXPECT_EQ(connection.seen.back(), "TCommCommandOK True");
  EXPECT_EQ(socket_.sent, Frame("TToTCommCommandOK") + Frame("TTogated") + Frame("TToTUnknown") + Frame("TTogated") +
                              Frame("TToTCommCommandOK") + Frame("TToTCommCommandOK"));
  for (const std::thread::id& thread : connection.loadedOn) EXPECT_NE(thread, std::this_thread::get_id());
  // A frame loaded apart hands its buffer over as any frame does.
  ASSERT_NE(connection.spare, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(connection.spare->Data()), size_t(connection.spare->GetSize())),
            Gated("second"));
  // A name refused is asked once and never loaded; the loads' lines went through the
  // connection's throttle, on the loader's thread.
  EXPECT_EQ(std::count(connection.asked.begin(), connection.asked.end(), "TCountedCommand"), 1);
  EXPECT_EQ(TCountedCommand::Loads(), 0);
  EXPECT_EQ(connection.LineThrottle().Held("gated load"), 1);
  EXPECT_EQ(socket_.closeRequests, 0);
}

TEST_F(LoadingApartTest, OtherConnectionsAreServedWhileOneLoadsApart) {
  ApartConnection first(&socket_);
  FakeSocket otherSocket;
  ApartConnection second(&otherSocket);
  Gate().Shut();
  socket_.Deliver({Gated("a1") + Gated("a2") + OkFrame(true)});
  ASSERT_TRUE(Gate().AwaitWaiting(1));
  // The other connection's frames are dispatched at once, and its own load takes the other
  // loader thread: the first client's frames behind its load hold none.
  otherSocket.Deliver({OkFrame(false) + Gated("b") + OkFrame(true)});
  EXPECT_EQ(second.seen, std::vector<std::string>{"TCommCommandOK False"});
  ASSERT_TRUE(Gate().AwaitWaiting(2));
  EXPECT_TRUE(first.seen.empty());
  Gate().Open();
  ASSERT_TRUE(PumpUntil([&] { return first.seen.size() == 3 && second.seen.size() == 3; }));
  EXPECT_EQ(first.seen, (std::vector<std::string>{"gated a1", "gated a2", "TCommCommandOK True"}));
  EXPECT_EQ(second.seen, (std::vector<std::string>{"TCommCommandOK False", "gated b", "TCommCommandOK True"}));
}

TEST_F(LoadingApartTest, AFrameOverABoundOrNotAFrameOnTheLoaderCloses) {
  constexpr size_t kInflateLimit = 1 << 16;
  const TCommParams eleven = Parameters(11);
  // Count 2 with one entry: the frame is whole, its block does not read.
  const std::string badBlock = std::string("\xD1\x51\xF0\x27\x00\x00\x00\x23\x01\x0D", 10) + "TGatedCommand" +
                               std::string("\x00\x00\x00\x10\x01\x02\x00\x00\x00\x01V\x01\x04\x00\x00\x00\x05\x00\x00\x00", 20);
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"a nested block over the parameter bound", Gated("x", &eleven)},
      {"values that inflate past the bound", InflatingFrame("TInflatingCommand", TBytes(kInflateLimit + 1, 0))},
      {"a block that does not read", badBlock},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSocket socket;
    ApartConnection connection(&socket);
    connection.MaxFrameParams = 10;
    connection.MaxFrameInflate = kInflateLimit;
    socket.Deliver({OkFrame(true) + c.bytes + OkFrame(false)});
    ASSERT_TRUE(PumpUntil([&] { return !connection.LoadingApart(); }));
    EXPECT_EQ(connection.seen, std::vector<std::string>{"TCommCommandOK True"});
    EXPECT_EQ(socket.closeRequests, 1);
    EXPECT_EQ(connection.PendingBytes(), 0);
    socket.Deliver({OkFrame(true)});
    EXPECT_EQ(connection.seen.size(), 1u);
  }
}

TEST_F(LoadingApartTest, AConnectionReleasedWhileItsFrameLoadsIsFreedWithoutWaiting) {
  TClientConnectionManager manager;
  int live = 0;
  std::vector<std::string> seen;
  manager.ConnectionClass = [&](DataSocket* s) {
    struct Counted : testing_support::FaultsWhenTouchedAfterFree<ApartConnection> {
      Counted(DataSocket* s, int* live) : FaultsWhenTouchedAfterFree(s), live_(live) { ++*live_; }
      ~Counted() override { --*live_; }
      int* live_;
    };
    return std::make_unique<Counted>(s, &live);
  };
  FakeSocket socket;
  auto* connection = static_cast<ApartConnection*>(manager.CreateConnection(&socket));
  connection->onEach = [&](const std::string& name) { seen.push_back(name); };
  Gate().Shut();
  socket.Deliver({Gated("lost") + OkFrame(true)});
  ASSERT_TRUE(Gate().AwaitWaiting(1));
  manager.ReleaseConnection(&socket);  // with the load held at the gate: no waiting for it
  EXPECT_EQ(live, 0);
  EXPECT_EQ(RetiredCommandLoaderWorkers(), 1);
  Gate().Open();
  // Once its run has ended, the worker is freed at the next release; the result it posted
  // finds the connection gone (a result handed to it faults here).
  ASSERT_TRUE(PumpUntil([&] {
    ReleaseCommandLoaderWorker(nullptr);
    return RetiredCommandLoaderWorkers() == 0;
  }));
  RunPostedTurns();
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(socket.sent, "");
}

TEST_F(LoadingApartTest, AFrameWaitingForALoaderThreadWhenItsConnectionGoesIsNeverLoaded) {
  loader_.reset();
  loader_ = std::make_unique<ScopedCommandLoader>(1);
  TClientConnectionManager manager;
  manager.SetConnectionClass<ApartConnection>();
  FakeSocket busy, leaving;
  auto* first = static_cast<ApartConnection*>(manager.CreateConnection(&busy));
  manager.CreateConnection(&leaving);
  const int passed = Gate().Passed();
  Gate().Shut();
  busy.Deliver({Gated("1")});
  ASSERT_TRUE(Gate().AwaitWaiting(1));
  leaving.Deliver({Gated("never")});  // queued behind the load at the gate, on the one thread
  manager.ReleaseConnection(&leaving);
  EXPECT_EQ(RetiredCommandLoaderWorkers(), 0);
  Gate().Open();
  ASSERT_TRUE(PumpUntil([&] { return first->seen.size() == 1; }));
  // The one thread takes its work in order: a load left queued would come before this one.
  busy.Deliver({Gated("2")});
  ASSERT_TRUE(PumpUntil([&] { return first->seen.size() == 2; }));
  EXPECT_EQ(Gate().Passed() - passed, 2);
}

// A worker made on a loader that was freed since never runs: a connection whose loader was
// made anew loads its frames there, and does not stall.
TEST_F(LoadingApartTest, AConnectionLoadsOnALoaderMadeAnewAfterItsWorkerWasMade) {
  ApartConnection connection(&socket_);
  socket_.Deliver({Gated("before")});
  ASSERT_TRUE(PumpUntil([&] { return connection.seen.size() == 1; }));
  loader_.reset();
  loader_ = std::make_unique<ScopedCommandLoader>(2);
  socket_.Deliver({Gated("after") + OkFrame(true)});
  ASSERT_TRUE(PumpUntil([&] { return connection.seen.size() == 3; })) << "the connection stalled";
  EXPECT_EQ(connection.seen, (std::vector<std::string>{"gated before", "gated after", "TCommCommandOK True"}));
  EXPECT_NE(connection.loadedOn.back(), std::this_thread::get_id()) << "loaded in place, not apart";
}

TEST_F(LoadingApartTest, WithoutTheCommandLoaderEveryFrameLoadsInPlace) {
  loader_.reset();
  ApartConnection connection(&socket_);
  socket_.Deliver({Gated("here") + OkFrame(true)});
  EXPECT_EQ(connection.seen, (std::vector<std::string>{"gated here", "TCommCommandOK True"}));
  EXPECT_EQ(connection.loadedOn, std::vector<std::thread::id>{std::this_thread::get_id()});
  EXPECT_FALSE(socket_.paused);
}

// --- the manager ---------------------------------------------------------------------------

class CountedConnection : public RecordingConnection {
public:
  CountedConnection(DataSocket* socket, int* live) : RecordingConnection(socket), live_(live) { ++*live_; }
  ~CountedConnection() override { --*live_; }

private:
  int* live_;
};

TEST(ClientConnectionManagerTest, CreatesOneConnectionPerSocketAndFreesThem) {
  TClientConnectionManager manager;
  int live = 0;
  manager.ConnectionClass = [&](DataSocket* s) { return std::make_unique<CountedConnection>(s, &live); };
  FakeSocket a, b;
  auto* ca = manager.CreateConnection(&a);
  ASSERT_NE(ca, nullptr);
  EXPECT_NE(dynamic_cast<CountedConnection*>(ca), nullptr);
  EXPECT_EQ(manager.CreateConnection(&a), nullptr);
  auto* cb = manager.CreateConnection(&b);
  EXPECT_EQ(manager.GetCount(), 2);
  EXPECT_EQ(live, 2);
  EXPECT_EQ(manager.LocateConnection(&b), cb);
  EXPECT_EQ(manager.GetConnection(0), ca);
  EXPECT_EQ(manager.GetConnection(2), nullptr);
  EXPECT_EQ(manager.GetConnection(-1), nullptr);

  manager.ReleaseConnection(&a);
  EXPECT_EQ(live, 1);
  EXPECT_EQ(manager.LocateConnection(&a), nullptr);
  manager.ReleaseConnection(&a);  // already gone
  manager.ClearConnections();
  EXPECT_EQ(live, 0);
  EXPECT_EQ(manager.GetCount(), 0);
}

TEST(ClientConnectionManagerTest, TheBaseConnectionByDefault) {
  TClientConnectionManager manager;
  FakeSocket socket;
  auto* connection = manager.CreateConnection(&socket);
  ASSERT_NE(connection, nullptr);
  EXPECT_EQ(typeid(*connection), typeid(TCustomQuorvaneProtocolServerClientConnection));
}

TEST(ClientConnectionManagerTest, AConnectionReleasedByItsOwnHandlerLivesUntilTheHandlerReturns) {
  ScopedCommandRegistry registry;
  int live = 0;
  TClientConnectionManager manager;
  manager.ConnectionClass = [&](DataSocket* s) { return std::make_unique<CountedConnection>(s, &live); };
  FakeSocket socket;
  auto* connection = static_cast<CountedConnection*>(manager.CreateConnection(&socket));
  int handled = 0;
  connection->onEach = [&](const std::string&) {
    ++handled;
    connection->SendCommand("TAnswer", nullptr);  // its socket is going: never sent
    manager.ReleaseConnection(&socket);  // what a synchronous close of the socket leads to
    EXPECT_EQ(live, 1);
    EXPECT_EQ(connection->seen.size(), 1u);  // still usable
    EXPECT_EQ(manager.GetCount(), 0);
  };
  socket.Deliver({Frame("TFirst") + Frame("TSecond")});
  EXPECT_EQ(handled, 1);  // the rest of the pass belongs to a released connection
  EXPECT_EQ(live, 0);
  EXPECT_EQ(socket.sent, "");
}

}  // namespace
}  // namespace ostravix
