// What a connection's frames leave behind and what it admits: a receive buffer that one
// large frame grew is given back once the frame is done, frames of ordinary size reuse
// it, and a large frame that needs room the memory budget does not admit, or of a command
// the connection is not served, is dropped as it arrives instead of kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/base/memory_budget.h"
#include "core/protocol/command_frame.h"
#include "core/protocol/protocol_connection.h"
#include "core/protocol/protocol_server.h"
#include "core/tests/fake_data_socket.h"
#include "core/tests/freed_memory_guard.h"
#include "platform/tick_clock.h"

namespace ostravix {
namespace {

using TConnection = TCustomQuorvaneProtocolServerClientConnection;
constexpr size_t kMiB = size_t(1) << 20;

// A frame whose block holds String "Name" and then Bytes "Data" of Payload bytes (before
// them, when Lead is given, Bytes "Lead" of that many).
std::string FrameOf(std::string_view Command, std::string_view Name, size_t Payload, size_t Lead = 0) {
  TCommParams params;
  if (Lead > 0) params.CreateBytesParam("Lead", TBytes(Lead, 1));
  params.CreateStringParam("Name", Name);
  params.CreateBytesParam("Data", TBytes(Payload, 0x5A));
  const TBytes bytes = EncodeCommandFrame(Command, &params);
  return std::string(bytes.begin(), bytes.end());
}

// The frame's bytes with their frame-length field set to Field, whatever they hold.
std::string WithLengthField(std::string Bytes, size_t Field) {
  for (int i = 0; i < 4; ++i) Bytes[size_t(4 + i)] = char(uint8_t(Field >> (24 - 8 * i)));
  return Bytes;
}

// Records the frames it is handed and those it refuses; admits the names listed (all when
// none is).
class BudgetedConnection : public TConnection {
public:
  using TConnection::TConnection;
  using TConnection::ReceiveBuffer;

  std::vector<std::string> seen;
  std::vector<std::string> served;
  std::vector<const uint8_t*> storage;  // where each frame handed over lay
  int givenBack = 0;

protected:
  void CommandReceived(const String& Command, TCommParams& Params) override {
    seen.push_back("frame " + Command + " " + Params.ReadStringParam("Name", true, "-"));
    storage.push_back(ReceiveBuffer().Data());
  }
  void FrameRefusedForMemory(const String& Command, TCommParams& Leading, size_t Size) override {
    seen.push_back("refused " + Command + " " + Leading.ReadStringParam("Name", true, "-") + " " +
                   std::to_string(Size));
  }
  void LargeBufferGivenBack() override { ++givenBack; }
  bool CommandAdmitted(std::string_view Command) const override {
    return served.empty() || std::find(served.begin(), served.end(), Command) != served.end();
  }
};

class ConnectionMemoryTest : public testing::Test {
protected:
  // Delivers Bytes read by read, event after event, as a socket brings them; answers the
  // most the receive buffer held room for meanwhile.
  size_t Feed(const std::string& Bytes) {
    socket_.QueueViews({Bytes});
    size_t largest = 0;
    while (!socket_.Drained()) {
      const int reads = socket_.reads;
      socket_.Fire();
      largest = std::max(largest, size_t(connection_.ReceiveBuffer().GetPhysicalSize()));
      if (socket_.reads == reads) break;  // closed: what is left stays unread
    }
    return largest;
  }

  FakeTickClock clock_;
  ScopedTickClock scopedClock_{clock_};
  testing_support::FakeDataSocket socket_;
  BudgetedConnection connection_{&socket_};
};

// Buffers up to 4 MiB are kept from frame to frame; one that a larger frame grew goes once
// the frame is done, whatever followed it.
TEST_F(ConnectionMemoryTest, AReceiveBufferALargeFrameGrewIsGivenBackAndOrdinaryFramesReuseIt) {
  struct Case {
    const char* label;
    size_t payload;
    bool givenBack;
  };
  const Case cases[] = {
      {"16 MiB", 16 * kMiB, true},
      {"just over 4 MiB", 4 * kMiB, true},  // with the read's room behind the frame
      {"1 MiB", kMiB, false},
      {"a 1080p camera's JPEG", 400 * 1024, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    testing_support::FakeDataSocket socket;
    BudgetedConnection connection(&socket);
    connection.MaxFrameSize = 64 * kMiB;
    const std::string frame = FrameOf("TFrame", "cam", c.payload);
    const std::string twice = frame + frame + FrameOf("TSmall", "next", 10);
    socket.QueueViews({twice});
    while (!socket.Drained()) socket.Fire();
    ASSERT_EQ(connection.seen, (std::vector<std::string>{"frame TFrame cam", "frame TFrame cam", "frame TSmall next"}));
    EXPECT_EQ(connection.givenBack, c.givenBack ? 2 : 0);
    if (c.givenBack) {
      EXPECT_LE(size_t(connection.ReceiveBuffer().GetPhysicalSize()), TConnection::kMaxRead);
    } else {
      EXPECT_GE(size_t(connection.ReceiveBuffer().GetPhysicalSize()), c.payload);
      EXPECT_EQ(connection.storage[1], connection.storage[0]) << "the second frame came into new memory";
    }
  }
}

// Above the budget a frame over 64 KiB that needs room is refused as it arrives: its bytes
// never take memory, its refusal carries the entries its block begins with, and the frames
// behind it are served. Frames up to 64 KiB, and those the buffer has room for, are taken.
TEST_F(ConnectionMemoryTest, ALargeFrameThatNeedsRoomIsRefusedAsItArrivesAboveTheBudget) {
  TMemoryBudget budget(100 * kMiB);
  connection_.MaxFrameSize = 64 * kMiB;
  connection_.MemoryBudget = &budget;
  budget.Sample(10 * kMiB);
  Feed(FrameOf("TOrdinary", "cam", kMiB));  // admitted: the buffer keeps its room
  budget.Sample(100 * kMiB);

  struct Case {
    const char* label;
    std::string frame;
    std::string seen;
    size_t largestRoom;
  };
  const std::string sixteen = FrameOf("TFrame", "cam1", 16 * kMiB);
  const std::string late = FrameOf("TFrame", "cam2", 5 * kMiB, 5000);
  const Case cases[] = {
      {"16 MiB", sixteen, "refused TFrame cam1 " + std::to_string(sixteen.size()), 2 * kMiB},
      {"its name past the first 4 KiB", late, "refused TFrame - " + std::to_string(late.size()), 2 * kMiB},
      {"64 KiB", FrameOf("TFrame", "cam3", 64 * 1024 - 100), "frame TFrame cam3", 2 * kMiB},
      {"room the buffer holds", FrameOf("TFrame", "cam4", kMiB - 1000), "frame TFrame cam4", 2 * kMiB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    connection_.seen.clear();
    const size_t room = Feed(c.frame + FrameOf("TAfter", "-", 0));
    EXPECT_EQ(connection_.seen, (std::vector<std::string>{c.seen, "frame TAfter -"}));
    EXPECT_LE(room, c.largestRoom);
    EXPECT_EQ(budget.Held(), 100 * kMiB);
    EXPECT_EQ(socket_.closeRequests, 0);
  }

  // Below the budget the 16 MiB frame is admitted, claimed until it is dispatched.
  budget.Sample(10 * kMiB);
  connection_.seen.clear();
  Feed(sixteen);
  EXPECT_EQ(connection_.seen, std::vector<std::string>{"frame TFrame cam1"});
  EXPECT_EQ(budget.Held(), int64_t(10 * kMiB + sixteen.size()));  // settled, until the next sample
}

// A large frame of a command the connection is not served is dropped as it arrives, budget
// or not, and its refusal is not answered.
TEST_F(ConnectionMemoryTest, ALargeFrameOfACommandNotServedIsDroppedUnkept) {
  connection_.MaxFrameSize = 64 * kMiB;
  connection_.served = {"TServed"};
  const size_t room = Feed(FrameOf("TOther", "cam", 16 * kMiB) + FrameOf("TServed", "cam", 10));
  EXPECT_EQ(connection_.seen, std::vector<std::string>{"frame TServed cam"});
  EXPECT_LE(room, TConnection::kMaxRead + TConnection::kReceiveBlockSize);
  EXPECT_EQ(socket_.closeRequests, 0);
}

// The frame-length field only tells how long to wait: a frame needs the larger of it + 8
// and N + L + 14 in the buffer, is judged and claimed by that, and when refused drops its
// N + L + 14 bytes, so the frame behind it is read as sent, whichever way the field errs.
TEST_F(ConnectionMemoryTest, AFrameWhoseLengthFieldMisstatesItsSizeIsJudgedByWhatItNeeds) {
  TMemoryBudget budget(100 * kMiB);
  connection_.MaxFrameSize = 64 * kMiB;
  connection_.MemoryBudget = &budget;
  budget.Sample(100 * kMiB);
  const std::string sixteen = FrameOf("TFrame", "cam1", 16 * kMiB);
  const std::string small = FrameOf("TFrame", "cam1", 100);
  const std::string after = FrameOf("TAfter", "-", 0);
  struct Case {
    const char* label;
    std::string frame;
    size_t need;
  };
  const Case cases[] = {
      {"16 MiB whose field says 16 bytes", WithLengthField(sixteen, 8), sixteen.size()},
      {"16 MiB whose field says 30 bytes more", WithLengthField(sixteen, sixteen.size() - 8 + 30), sixteen.size() + 30},
      {"a small frame whose field says 8 MiB", WithLengthField(small, 8 * kMiB - 8), 8 * kMiB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    connection_.seen.clear();
    const size_t room = Feed(c.frame + after);
    EXPECT_EQ(connection_.seen, (std::vector<std::string>{"refused TFrame cam1 " + std::to_string(c.need), "frame TAfter -"}));
    EXPECT_LE(room, 2 * kMiB);
    EXPECT_EQ(budget.Held(), 100 * kMiB);
    EXPECT_EQ(socket_.closeRequests, 0);
  }

  // Below the budget the frame whose field says 16 bytes is claimed for all it holds.
  budget.Sample(10 * kMiB);
  connection_.seen.clear();
  Feed(WithLengthField(sixteen, 8) + after);
  EXPECT_EQ(connection_.seen, (std::vector<std::string>{"frame TFrame cam1", "frame TAfter -"}));
  EXPECT_EQ(budget.Held(), int64_t(10 * kMiB + sixteen.size()));
}

// Its owner keeps the budget and hears of given-back buffers; the connections go before the
// budget when the owner goes.
struct ConnectionOwner {
  TMemoryBudget budget{100 * kMiB};
  int givenBack = 0;
  TClientConnectionManager manager;
};

class OwnedConnection : public BudgetedConnection {
public:
  OwnedConnection(DataSocket* Socket, ConnectionOwner& Owner) : BudgetedConnection(Socket), owner_(Owner) {}
  std::function<void()> onFrame;

protected:
  void CommandReceived(const String& Command, TCommParams& Params) override {
    BudgetedConnection::CommandReceived(Command, Params);
    if (onFrame) onFrame();
  }
  void LargeBufferGivenBack() override { ++owner_.givenBack; }

private:
  ConnectionOwner& owner_;
};

// A handler may end its connection's owner, and with it the connection: the claim of the
// large frame being dispatched is settled while the budget is there, and neither is touched
// once the handler returns (touching either faults).
TEST_F(ConnectionMemoryTest, AConnectionGoneWithItsOwnerDuringALargeFrameTouchesNeitherAfterwards) {
  using GuardedOwner = testing_support::FaultsWhenTouchedAfterFree<ConnectionOwner>;
  auto owner = std::make_unique<GuardedOwner>();
  owner->budget.Sample(10 * kMiB);
  owner->manager.ConnectionClass = [&](DataSocket* s) { return std::make_unique<OwnedConnection>(s, *owner); };
  testing_support::FakeDataSocket socket;
  auto* connection = static_cast<OwnedConnection*>(owner->manager.CreateConnection(&socket));
  connection->MaxFrameSize = 64 * kMiB;
  connection->MemoryBudget = &owner->budget;
  int frames = 0;
  connection->onFrame = [&] {
    ++frames;
    EXPECT_EQ(owner->budget.Held(), int64_t(10 * kMiB + FrameOf("TFrame", "cam", 16 * kMiB).size()));
    owner.reset();
  };
  const std::string frame = FrameOf("TFrame", "cam", 16 * kMiB);
  socket.QueueViews({frame});
  while (!socket.Drained()) socket.Fire();
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(owner, nullptr);
}

}  // namespace
}  // namespace ostravix
